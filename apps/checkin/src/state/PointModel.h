#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// How the point reached its server on the last attempt. QML reads an enumeration's keys
// only when they begin with a capital, so each value has a second, capitalised name
// there: PointLink.Online, PointLink.ByEdge, PointLink.Offline.
namespace PointLinkState {
Q_NAMESPACE
QML_NAMED_ELEMENT(PointLink)
enum class PointLink {
    online, // a route answered, and not from a branch cut off from the internet
    byEdge, // the branch edge server answered while the branch has no internet
    offline, // no route answered
    Online = online,
    ByEdge = byEdge,
    Offline = offline,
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
    std::chrono::milliseconds offset{0}; // server time minus local time

    // Reads the answer of "/shift-qr/current"; none when "qr" or "refreshAt" is
    // missing, not text, "refreshAt" is not an ISO 8601 date-time, or "qr" is a text
    // no QR code can hold (empty, or too long for the largest symbol).
    static std::optional<PointCode> fromJson(const QJsonObject &json, std::chrono::milliseconds offset);

    // Whole seconds until renewal on the server's clock, 0..30.
    int secondsLeft(const QDateTime &now) const;
    // Whether the server's "now" is past renewal plus the grace period.
    bool expiredBy(const QDateTime &now, std::chrono::milliseconds grace) const;
};

// When the next refresh should run: a static code every 60 s; a rotating one
// 300 ms after the server renews it (on the server's clock), and never sooner
// than shortestRefreshDelay.
inline constexpr std::chrono::milliseconds shortestRefreshDelay{1000};
std::chrono::milliseconds nextRefreshDelay(const PointCode &code, const QDateTime &now);
