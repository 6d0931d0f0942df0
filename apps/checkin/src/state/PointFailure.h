#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>

// How an operation started from QML ended, for the screens to map to their texts: the
// kind of error and what it carried. Kind none: it succeeded.
struct PointFailure {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(int status MEMBER status)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString rule MEMBER rule)
    Q_PROPERTY(int addressProblem MEMBER addressProblem)

public:
    // QML reads only capitalised keys.
    enum Kind {
        None,
        BindNotAllowed,
        SecureStoreUnavailable,
        Api,
        Offline,
        ServerAddress,
        Other,
        PreferencesUnavailable
    };
    Q_ENUM(Kind)

    Kind kind = None;
    int status = 0;          // Api: the HTTP status
    QString code;            // Api: the server's error code
    QString message;         // Api: the server's message; Other: the error's text
    QString rule;            // Api: details' "rule", "" when none
    int addressProblem = -1; // ServerAddress: ServerAddressProblem (empty 0, malformed 1, cleartext 2)

    static PointFailure of(std::exception_ptr error);
};
