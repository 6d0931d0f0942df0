#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QVariant>

// Locks the default collection of the Secret Service on the session bus, as the
// desktop does when the screen locks (locking asks nothing of the user; unlocking would).
// True when it is locked.
inline bool lockSecretService()
{
    const QString service = QStringLiteral("org.freedesktop.secrets");
    const QString root = QStringLiteral("/org/freedesktop/secrets");
    const QString api = QStringLiteral("org.freedesktop.Secret.Service");
    QDBusMessage alias = QDBusMessage::createMethodCall(service, root, api, QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage found = QDBusConnection::sessionBus().call(alias, QDBus::Block, 5000);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return false;
    const QDBusObjectPath collection = found.arguments().first().value<QDBusObjectPath>();
    QDBusMessage lock = QDBusMessage::createMethodCall(service, root, api, QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{collection});
    return QDBusConnection::sessionBus().call(lock, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
