#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// How the point reached its server on the last attempt (capitalised, as QML reads an
// enumeration's keys: PointLink.Online, PointLink.ByEdge, PointLink.Offline).
namespace PointLinkState {
Q_NAMESPACE
QML_NAMED_ELEMENT(PointLink)
enum class PointLink {
    Online,  // a route answered, and not from a branch cut off from the internet
    ByEdge,  // the branch edge server answered while the branch has no internet
    Offline, // no route answered
};
Q_ENUM_NS(PointLink)
} // namespace PointLinkState
using PointLinkState::PointLink;

// The device record of "/devices/me".
struct PointDevice {
    QString id;
    QString companyId;
    QString restaurantName;
    QString name;
    std::optional<QString> branchEdgeUrl;
    std::optional<QString> branchEdgeFingerprint;

    // None when "id" is missing or not text, or a present member is not text.
    static std::optional<PointDevice> fromJson(const QJsonObject &json);
    bool operator==(const PointDevice &) const = default;
};

// The current shift code, with the server's clock offset measured when it came.
struct PointCode {
    QString qr;
    QDateTime refreshAt;
    bool isStatic = false;
    // Server time minus local (wall-clock) time when it came, for the record: every
    // timing reads the server's time itself (ServerClock), not the wall clock plus this.
    std::chrono::milliseconds offset{0};

    // Reads the answer of "/shift-qr/current"; none when "qr" or "refreshAt" is
    // missing, not text, "refreshAt" is not an ISO 8601 date-time, or "qr" is a text
    // no QR code can hold (empty, or too long for the largest symbol).
    static std::optional<PointCode> fromJson(const QJsonObject &json, std::chrono::milliseconds offset);

    // Whole seconds until renewal at the server's time `serverNow`, 0..30.
    int secondsLeft(const QDateTime &serverNow) const;
    // Whether the server's time is past renewal plus the grace period.
    bool expiredBy(const QDateTime &serverNow, std::chrono::milliseconds grace) const;
};

// The renewal lag: a refresh asks this long after the server renews its code.
inline constexpr std::chrono::milliseconds renewalLag{300};
// A refresh never runs sooner than this, whatever a server's times give: a "refreshAt"
// just before its own date would otherwise be asked for again every 0.3 s.
inline constexpr std::chrono::milliseconds shortestRefreshDelay{1000};

// When the next refresh should run, from the server's time `serverNow`: a static code
// every 60 s; a rotating one `lag` after the server renews it, and never sooner than
// shortestRefreshDelay.
std::chrono::milliseconds nextRefreshDelay(const PointCode &code, const QDateTime &serverNow,
                                           std::chrono::milliseconds lag = renewalLag);
