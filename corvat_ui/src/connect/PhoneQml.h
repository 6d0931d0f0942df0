#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The phone rules for QML: a phone field calls formatEditUpdate on every edit
// (onTextEdited) and takes over the text and caret it gives back.
class CorvatPhoneFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // {"text": ..., "caret": ...}
    Q_INVOKABLE QVariantMap formatEditUpdate(const QString &oldText, const QString &newText, int newCaret) const;
    Q_INVOKABLE QString shownPhone(const QString &text) const;
    // The normalised number, "" when the text is not one.
    Q_INVOKABLE QString normalizePhone(const QString &text) const;
};
