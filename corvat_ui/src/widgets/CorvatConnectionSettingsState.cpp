/*
 * Shortens server addresses for display and runs the saving of a typed one. corvatShortAddress()
 * relies on corvatLocalLooking() to tell which scheme a host implies, and leaves out what that
 * scheme makes redundant. The state object fills its field with the short form at the first
 * setCurrentAddress(), then startSave() passes the field's text to the callback, one save at a
 * time.
 */
#include "CorvatConnectionSettingsState.h"

#include "platform/CorvatLog.h"
#include "platform/Detached.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

bool corvatLocalLooking(const QString &host)
{
    QString name = host.toLower();
    // One final dot ends a fully qualified name and changes nothing, as for the point.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // Checked after the final dot is cut, so "printer." counts as a single label. A colon can only
    // mean IPv6 here, as the host carries no port.
    if (name == QLatin1String("localhost") || !name.contains(QLatin1Char('.')) || name.contains(QLatin1Char(':')))
        return true;
    for (const char *suffix : {".local", ".lan", ".home.arpa", ".internal"}) {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.\\d{1,3}\\.\\d{1,3}$"));
    const QRegularExpressionMatch match = dotted.match(name);
    if (!match.hasMatch())
        return false;
    const int first = match.captured(1).toInt();
    const int second = match.captured(2).toInt();
    return first == 10 || first == 127 || (first == 172 && second >= 16 && second <= 31)
        || (first == 192 && second == 168) || (first == 169 && second == 254)
        || (first == 100 && second >= 64 && second <= 127);
}

QString corvatShortAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    const QString host = url.host();
    const QString scheme = url.scheme().toLower();
    const QString expected = corvatLocalLooking(host) ? QStringLiteral("http") : QStringLiteral("https");

    // QUrl gives an IPv6 host without its brackets; without them a port could not be told from the
    // address.
    const QString hostPart = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    int port = url.port();
    if ((scheme == QLatin1String("http") && port == 80) || (scheme == QLatin1String("https") && port == 443))
        port = -1;
    // Without a scheme the point puts back its own and, for http, port 3000: plain http
    // on its default port keeps its scheme.
    // (So does an address whose path holds "://", which would read as a scheme.)
    const QString path = url.path();
    const QString pathPart =
        path == QLatin1String("/api/v1") || path == QLatin1String("/") || path.isEmpty() ? QString() : path;
    const bool schemeKept = scheme != expected || (scheme == QLatin1String("http") && port == -1)
        || pathPart.contains(QLatin1String("://"));
    const QString schemePart = schemeKept ? scheme + QLatin1String("://") : QString();
    if (scheme == QLatin1String("http") && port == 3000 && !schemeKept)
        port = -1;
    const QString portPart = port < 0 ? QString() : QLatin1Char(':') + QString::number(port);
    return schemePart + hostPart + portPart + pathPart;
}

CorvatConnectionSettingsState::CorvatConnectionSettingsState(QObject *parent) : QObject(parent) {}

void CorvatConnectionSettingsState::setCurrentAddress(const QString &address)
{
    m_current = address;
    // The first call counts even with an empty address; later calls change only m_current and
    // never overwrite the field.
    if (!m_filled) {
        m_filled = true;
        m_address = address.isEmpty() ? QString() : corvatShortAddress(address);
    }
    emit changed();
}

void CorvatConnectionSettingsState::setAddress(const QString &text)
{
    m_filled = true;
    if (m_address == text)
        return;
    m_address = text;
    emit changed();
}

QCoro::Task<> CorvatConnectionSettingsState::_save()
{
    if (m_saving || !m_onSave)
        co_return;
    m_saving = true;
    m_problem.reset();
    emit changed();
    const QPointer<CorvatConnectionSettingsState> self(this);
    const Save save = m_onSave;
    const QString typed = m_address;
    std::optional<QString> result;
    std::exception_ptr error;
    try {
        result = co_await save(typed);
    } catch (...) {
        error = recordCaught(corvatWidgets, "saving the connection settings");
    }
    // After the wait the object may be gone, and then no member may be touched.
    if (!self)
        co_return;
    m_saving = false;
    m_problem = result;
    emit changed();
    // This must come before the check below: an exception leaves result empty, which would
    // otherwise read as an accepted address and close the screen.
    if (error)
        std::rethrow_exception(error);
    if (!result)
        emit closed(true);
}

void CorvatConnectionSettingsState::startSave()
{
    runDetached(_save());
}
