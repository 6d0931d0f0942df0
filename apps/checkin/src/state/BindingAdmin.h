#pragma once

#include "connect/PhoneSignIn.h"

#include <QList>
#include <QString>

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
