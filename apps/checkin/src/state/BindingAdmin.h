#pragma once

#include "connect/PhoneSignIn.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

// A branch the signed-in administrator may bind the point to.
struct CorvatBindBranch {
    QString id;
    QString name;
    friend bool operator==(const CorvatBindBranch &, const CorvatBindBranch &) = default;
};

// The administrator signed in on the point while binding it. The access token lives
// only here, in memory, and is logged out once the binding is done or abandoned.
struct BindingAdmin {
    QString server; // the base address signed in at
    QString accessToken;
    QString displayName; // "" when the server gave none
    std::optional<CorvatLoginNetwork> network;
    QList<CorvatBindBranch> branches; // in the server's order
};

// The administrator may not manage devices.
class BindNotAllowed : public std::runtime_error {
public:
    BindNotAllowed() : std::runtime_error("the account may not manage devices") {}
};

// A binding whose server address or network link the preferences would not keep: the
// point has undone it (the token deleted, the new device deactivated as far as it could).
class PreferencesUnavailable : public std::runtime_error {
public:
    PreferencesUnavailable() : std::runtime_error("the preferences cannot keep the server address") {}
};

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
