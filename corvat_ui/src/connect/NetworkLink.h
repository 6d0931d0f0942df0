#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A server base address the point may use: any "https" address with a host, or
// "http" only to "localhost", "127.0.0.1" or "10.0.2.2" (a developer machine or the
// emulator's host).
bool isCorvatServerUrl(const QString &text);

// A six-symbol network code in its one form: upper case, without blanks or hyphens,
// Cyrillic look-alikes turned into Latin letters; digits 2-9 and Latin capitals
// except I, L and O. None for anything else.
std::optional<QString> normalizeNetworkCode(const QString &text);

// The network the point has joined, as stored under "corvat.networkLink".
struct NetworkLink {
    std::optional<QString> code;      // normalised network code; none in every link made here
    std::optional<QString> networkId; // the network's identifier on its server
    QString name;                     // display name, may be empty
    QString serverUrl;                // base address of the network's server
    std::optional<QString> logoUrl;
    std::optional<QByteArray> logo; // the downloaded image

    // The stored JSON text back; none (never an exception) when it is missing, not
    // of this shape, or names a server address that is no longer acceptable.
    static std::optional<NetworkLink> fromJsonText(const std::optional<QString> &text);
    // {"code","networkId","name","serverUrl","logoUrl","logo"} in this order, null for
    // what is missing, the logo as padded standard Base64.
    QString toJsonText() const;

    friend bool operator==(const NetworkLink &, const NetworkLink &) = default;
};
