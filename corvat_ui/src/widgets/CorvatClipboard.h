/*
 * Gives QML one shared object for writing and reading clipboard text; it keeps no text of its own.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The system clipboard for QML: CorvatClipboard.setText(text).
class CorvatClipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void setText(const QString &text) const;
    Q_INVOKABLE QString text() const;
};
