#pragma once

#include <QString>

#include <stdexcept>

// A text that is not in the form it should be in. Callers that treat such errors
// alike catch this; ServerAddressError is one kind.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ServerAddressProblem { empty, malformed, cleartext };

class ServerAddressError : public FormatError {
public:
    explicit ServerAddressError(ServerAddressProblem kind) : FormatError("bad server address"), problem(kind) {}
    QString message() const { return QStringLiteral("bad server address"); }
    ServerAddressProblem problem;
};

// Turns a typed server address into the canonical base address of the point API:
// plain http only to hosts on the local network (port 3000 when none is typed),
// https for everything else, "/api/v1" when no path is given.
QString normalizeServerUrl(const QString &text);

// Whether the host (a name, or an address literal, IPv6 with or without brackets)
// is on the local network.
bool isLocalHost(const QString &host);
