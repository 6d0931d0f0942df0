#include "ScreenSaverInhibit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>

namespace {
const auto service = QStringLiteral("org.freedesktop.ScreenSaver");
const auto path = QStringLiteral("/org/freedesktop/ScreenSaver");
const auto interface = QStringLiteral("org.freedesktop.ScreenSaver");
// A desktop answers at once; a bus that hangs must not hold up the window.
constexpr int callTimeoutMs = 3000;
} // namespace

ScreenSaverInhibit::ScreenSaverInhibit(const QString &application, const QString &reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString why;
    if (!bus.isConnected()) {
        why = QStringLiteral("no session bus");
    } else if (!bus.interface()->isServiceRegistered(service)) {
        why = QStringLiteral("the session offers no ") + service;
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
        call << application << reason;
        const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            m_cookie = reply.arguments().constFirst().toUInt();
        else
            why = reply.errorMessage().isEmpty() ? QStringLiteral("unexpected answer") : reply.errorMessage();
    }
    if (!m_cookie)
        std::fprintf(stderr, "tarvo_checkin: cannot keep the display awake (%s); it may sleep\n", qPrintable(why));
}

ScreenSaverInhibit::~ScreenSaverInhibit()
{
    if (!m_cookie)
        return;
    // The service also lifts the inhibition when our bus connection closes; say so
    // ourselves so it ends with the window, not with the process.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << *m_cookie;
    QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeoutMs);
}
