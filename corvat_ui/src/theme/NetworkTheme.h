#pragma once

#include "theme/BrandPalette.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SharedPreferencesThemeStore;

// A network's branding as its server publishes it, and as it is stored.
struct NetworkTheme {
    std::optional<QString> companyId;  // none only in the built-in theme
    std::optional<QString> brandColor; // as the server gave it; kept, not read
    BrandPalette palette;
    std::optional<QString> logoUrl;
    QString version; // compared only for equality

    // The built-in theme: no company, no brand colour, the built-in palette, no logo,
    // version "corvat|no-logo".
    static const NetworkTheme &corvat();
    // The server's answer or the stored text: none when it is not an object, the
    // palette is not one, or "version" is not text. An empty "companyId" or "logoUrl"
    // counts as none; an empty "brandColor" counts as text.
    static std::optional<NetworkTheme> fromJson(const QJsonValue &value);
    // {"companyId","brandColor","palette","logoUrl","version"} in this order, compact,
    // null for what is absent, the palette as its own object in its own order.
    QString toJson() const;

    friend bool operator==(const NetworkTheme &, const NetworkTheme &) = default;
};

// The network theme in force and its logo, kept across restarts under
// "corvat.networkTheme.v2" and "corvat.networkTheme.logo.v2". Notifies with changed()
// when something visible changed (version, palette or logo bytes).
class NetworkThemeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The network theme controller is made at start-up")
    Q_PROPERTY(BrandPalette palette READ palette NOTIFY changed)
    Q_PROPERTY(QByteArray logoBytes READ logoBytes NOTIFY changed)
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY changed)

public:
    // The downloaded logo: compared by identity, so a fresh download is always new.
    using Logo = std::shared_ptr<const QByteArray>;
    // Gets the network theme from the point's server: the decoded answer body.
    using Fetch = std::function<QCoro::Task<QJsonValue>()>;

    explicit NetworkThemeController(SharedPreferencesThemeStore *store, QObject *parent = nullptr);

    // Puts the stored theme in force (called once before the first frame).
    QCoro::Task<> restore();
    // Fetches and applies a fresh theme; a theme of another company than `companyId`
    // is never applied. Every failure leaves the theme in force.
    QCoro::Task<> refresh(Fetch fetch, std::optional<QString> companyId);
    // Puts a theme in force, downloading its logo when needed, and stores both.
    QCoro::Task<> apply(NetworkTheme theme);
    // Back to the built-in theme; the stored values are removed.
    QCoro::Task<> reset();
    // The logo bytes of a plain GET answered 200 with a body of 1 to maxLogoBytes bytes
    // within the time-out; none for anything else (a larger body is not read on).
    QCoro::Task<Logo> _download(QString url);

    const NetworkTheme &theme() const { return m_theme; }
    const Logo &logo() const { return m_logo; }
    BrandPalette palette() const { return m_theme.palette; }
    QByteArray logoBytes() const { return m_logo ? *m_logo : QByteArray(); }
    bool hasLogo() const { return bool(m_logo); }

    // The wait for the whole logo answer.
    std::chrono::milliseconds downloadTimeout{std::chrono::seconds(15)};

signals:
    void changed();

private:
    SharedPreferencesThemeStore *m_store;
    NetworkTheme m_theme = NetworkTheme::corvat();
    Logo m_logo;
};
