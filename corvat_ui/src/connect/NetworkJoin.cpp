/*
 * Keeps the joined network in memory and mirrors it to the preferences store through the functions
 * it is given. joined and manual go through setLink before they await the write, so a linkChanged
 * handler runs while the store still holds the old text.
 */
#include "NetworkJoin.h"

#include "platform/CorvatLog.h"

NetworkJoin::NetworkJoin(NetworkDirectory *directory, Write write, std::optional<NetworkLink> link, QObject *parent)
    : QObject(parent)
    , m_directory(directory)
    , m_write(std::move(write))
    , m_link(std::move(link))
{
}

QCoro::Task<std::optional<NetworkLink>> NetworkJoin::restore(Read read)
{
    std::optional<QString> text;
    bool unreadable = false;
    try {
        text = co_await read(storageKey);
    } catch (const std::exception &error) {
        // A failed read counts as nothing stored.
        qCWarning(corvatConnect) << "the joined network is not read:" << error.what();
        unreadable = true;
    }
    if (unreadable)
        co_return std::nullopt;
    co_return NetworkLink::fromJsonText(text);
}

QCoro::Task<> NetworkJoin::joined(NetworkLink link)
{
    // Taken first, because the next line moves the link away.
    const QString text = link.toJsonText();
    setLink(std::move(link));
    co_await m_write(storageKey, text);
}

QCoro::Task<> NetworkJoin::manual()
{
    setLink(std::nullopt);
    co_await m_write(storageKey, std::nullopt);
}

void NetworkJoin::clear()
{
    setLink(std::nullopt);
}

void NetworkJoin::setLink(std::optional<NetworkLink> link)
{
    // Compared before the move. Joining the same network again emits nothing, though joined still
    // writes it.
    const bool changed = link != m_link;
    m_link = std::move(link);
    if (changed)
        emit linkChanged();
}
