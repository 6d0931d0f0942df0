#pragma once

#include "connect/NetworkLink.h"
#include "net/JsonRequest.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

class CorvatStrings;
struct HttpResponse;
class NetworkDirectory;

// A network offered at sign-in: its id on its server, its name (trimmed, never blank)
// and its logo.
struct CorvatLoginNetwork {
    QString id;
    QString name;
    std::optional<QString> logoUrl;
    std::optional<QByteArray> logo;

    // {"id": text, "name": text not blank, "logoUrl": text}; a "logoUrl" of another type
    // is dropped. None for anything else.
    static std::optional<CorvatLoginNetwork> fromJson(const QJsonValue &value);
    CorvatLoginNetwork withLogo(std::optional<QByteArray> bytes) const;
    // The joined network link for this network at that server (no network code).
    NetworkLink linkAt(const QString &serverUrl) const;

    friend bool operator==(const CorvatLoginNetwork &, const CorvatLoginNetwork &) = default;
};

// A member of an answer that is missing or of the wrong type.
class CorvatTypeError : public MalformedAnswer {
public:
    using MalformedAnswer::MalformedAnswer;
};

// What an administrator needs to set up an authenticator.
struct CorvatTotpSetup {
    QString otpauthUri; // shown as a QR code
    QString key;        // typed by hand
    QString account;    // the name the authenticator shows

    // "otpauthUri", "key" and "account", each text; otherwise CorvatTypeError.
    static CorvatTotpSetup fromJson(const QJsonObject &object);
};

// Why a phone sign-in failed, in this order.
enum class CorvatPhoneProblem { wrong, notPhone, limited, offline, unreachable, other };

// Signed in at serverUrl: `body` is the whole login answer, with a text "accessToken".
struct CorvatPhoneSigned {
    QString serverUrl;
    QJsonObject body;
    std::optional<CorvatLoginNetwork> network;
};

// The password was accepted and a second factor is due; with `enrol` the
// administrator must first set up an authenticator.
struct CorvatPhoneCode {
    QString serverUrl;
    QString challenge;
    bool enrol = false;
    std::optional<CorvatLoginNetwork> network;
};

// What one server already gave for the administrator.
using CorvatPhoneFit = std::variant<CorvatPhoneSigned, CorvatPhoneCode>;

// One network to choose, at its server; `step` is what that server already answered,
// none when the network came from a server's list of networks.
struct CorvatNetworkOption {
    QString serverUrl;
    CorvatLoginNetwork network;
    std::optional<CorvatPhoneFit> step;
};

// The phone and password fit several networks (or a server asked to choose): at least one.
struct CorvatPhoneChoice {
    QList<CorvatNetworkOption> options;
};

struct CorvatPhoneFailed {
    CorvatPhoneProblem problem = CorvatPhoneProblem::other;
    std::optional<QString> message; // the server's or directory's own text

    // The server's message for `limited` and `other` when it gave one; otherwise the
    // catalogue's text for the problem.
    QString messageIn(const CorvatStrings &strings) const;
};

using CorvatPhoneStep = std::variant<CorvatPhoneSigned, CorvatPhoneCode, CorvatPhoneChoice, CorvatPhoneFailed>;

// Signs an administrator in by phone number and password where the point does not yet
// know its server: asks the directory which servers know the phone, tries the login on
// all of them at once and reduces their answers to one step. A known server is tried
// first, and the directory asked only when it stays silent.
//
// Every request has an HTTP client of its own (no connection is shared), follows no
// redirect, and waits `timeout` for the response head and `timeout` more for the body.
class CorvatPhoneSignIn {
public:
    using Headers = std::function<QList<QPair<QByteArray, QByteArray>>()>;

    // `headers`: extra headers of every request, asked for each one.
    CorvatPhoneSignIn(const NetworkDirectory *directory, Headers headers);

    QCoro::Task<CorvatPhoneStep> signIn(QString login, QString password, std::optional<QString> networkId,
                                        std::optional<QString> serverUrl) const;
    // Goes on with the option at `index` of `choice`; the sign-ins of the other options
    // are logged out in the background.
    QCoro::Task<CorvatPhoneStep> choose(CorvatPhoneChoice choice, qsizetype index, QString login,
                                        QString password) const;

    const NetworkDirectory *const directory;
    const Headers headers;
    std::chrono::milliseconds timeout{std::chrono::seconds(15)};

    // One server's answer to one login attempt.
    struct Answer {
        enum class Kind { fit, choose, refused, silent };
        Kind kind = Kind::silent;
        QString serverUrl;
        std::optional<CorvatPhoneFit> fit;  // with fit
        QList<CorvatLoginNetwork> networks; // with choose: at least one
        std::optional<QString> message;     // with refused
        bool limited = false;               // with refused
        bool wrong = false;                 // with refused
    };

    QCoro::Task<Answer> _attempt(QString serverUrl, QString login, QString password,
                                 std::optional<QString> networkId) const;
    // What one server's response to a login attempt is (steps 2-5 of an attempt).
    static Answer _classify(const QString &serverUrl, const HttpResponse &response);
    QCoro::Task<CorvatPhoneStep> _step(QList<Answer> answers) const;
    QCoro::Task<CorvatPhoneFit> _withLogo(CorvatPhoneFit step) const;
    // Logs a sign-in out without waiting; its failure is ignored.
    void _logout(const CorvatPhoneSigned &step) const;
};

// The server and network of a step that has them.
const QString &serverOf(const CorvatPhoneFit &step);
const std::optional<CorvatLoginNetwork> &networkOf(const CorvatPhoneFit &step);
