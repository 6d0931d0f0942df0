#pragma once

#include "connect/NetworkLink.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class NetworkDirectory;

// The network this point has joined, kept under "corvat.networkLink" so that the
// point finds its network again after a restart. The value in memory changes before
// the write starts: readers see the new state even when the write then fails (and
// that failure reaches the caller).
class NetworkJoin : public QObject {
    Q_OBJECT

public:
    // The preferences store's writer (none removes the key) and reader.
    using Write = std::function<QCoro::Task<>(QString, std::optional<QString>)>;
    using Read = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    static inline const QString storageKey = QStringLiteral("corvat.networkLink");

    NetworkJoin(NetworkDirectory *directory, Write write, std::optional<NetworkLink> link, QObject *parent = nullptr);

    // The stored link; none when absent, unreadable or no longer valid (a stored
    // text that does not pass is left in place until the next joined or manual).
    static QCoro::Task<std::optional<NetworkLink>> restore(Read read);

    // Joined through an administrator's sign-in: keeps and stores the link.
    QCoro::Task<> joined(NetworkLink link);
    // Connected by a hand-typed address: no network, and the stored link removed.
    QCoro::Task<> manual();
    // Forgets the link in memory only (the caller removes the stored one itself).
    void clear();

    NetworkDirectory *directory() const { return m_directory; }
    const std::optional<NetworkLink> &link() const { return m_link; }

signals:
    void linkChanged();

private:
    void setLink(std::optional<NetworkLink> link);

    NetworkDirectory *const m_directory;
    const Write m_write;
    std::optional<NetworkLink> m_link;
};
