#include "app/CheckinFrame.h"

#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/CorvatThemeInForce.h"
#include "theme/NetworkTheme.h"
#include "theme/NetworkThemeBuilder.h"

#include <QMap>

namespace {

struct CachedThemes {
    std::optional<BrandPalette> palette;
    QMap<CorvatTheme::Brightness, CorvatThemeData> themes;
    int built = 0;
};

CachedThemes &_cachedThemes()
{
    static CachedThemes cache;
    return cache;
}

} // namespace

CorvatThemeData _themeOf(const BrandPalette &palette, CorvatTheme::Brightness brightness)
{
    CachedThemes &cache = _cachedThemes();
    // 1. Another palette: forget both themes.
    if (!cache.palette || *cache.palette != palette) {
        cache.themes.clear();
        cache.palette = palette;
    }
    // 2. The theme of this brightness when held.
    const auto held = cache.themes.constFind(brightness);
    if (held != cache.themes.constEnd())
        return *held;
    // 3. Otherwise built and kept.
    const CorvatThemeData theme = corvatTheme(palette, brightness);
    cache.themes.insert(brightness, theme);
    ++cache.built;
    return theme;
}

int _cachedThemeCount()
{
    return int(_cachedThemes().themes.size());
}

int _builtThemeCount()
{
    return _cachedThemes().built;
}

bool pointSignedIn(const PointController &controller)
{
    return controller.bound() && controller.device();
}

QCoro::Task<QJsonValue> pointNetworkTheme(const PointController &controller)
{
    const auto api = controller.api();
    if (!api)
        throw OfflineException(QStringLiteral("the point is not bound"));
    const Answer answer = co_await api->get(QStringLiteral("/network-theme"));
    co_return answer.body.value_or(QJsonValue());
}

std::optional<QString> pointCompanyId(const PointController &controller)
{
    if (!controller.device())
        return std::nullopt;
    return controller.device()->companyId;
}

CheckinFrame::CheckinFrame(PointController *controller, NetworkThemeController *theme, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_language(controller->language())
    , m_themeChoice(controller->themeChoice())
    , m_theme(theme)
    , m_palette(theme ? theme->palette() : BrandPalette::corvat())
{
    if (m_language)
        connect(m_language, &CorvatLanguage::valueChanged, this, &CheckinFrame::titleChanged);
    if (m_themeChoice)
        connect(m_themeChoice, &CorvatThemeChoice::valueChanged, this, &CheckinFrame::lookChanged);
    if (theme) {
        // The network-theme scope: signed in, the theme fetch and the company, all
        // asked of the point controller, which it listens to.
        m_scope = new NetworkThemeBuilder(
            theme, controller,
            NetworkThemeSession{
                [controller] { return pointSignedIn(*controller); },
                [controller] { return pointNetworkTheme(*controller); },
                [controller] { return pointCompanyId(*controller); },
            },
            this);
        connect(m_scope, &NetworkThemeBuilder::rebuild, this, &CheckinFrame::rebuild);
    }
    applyTheme();
}

CheckinFrame::~CheckinFrame() = default;

void CheckinFrame::start()
{
    if (m_scope)
        m_scope->start();
}

void CheckinFrame::rebuild()
{
    const NetworkThemeController *theme = m_theme.data();
    const BrandPalette palette = theme ? theme->palette() : BrandPalette::corvat();
    if (m_palette == palette)
        return;
    m_palette = palette;
    applyTheme();
}

bool CheckinFrame::dark() const
{
    return m_themeChoice ? m_themeChoice->isDark(m_platformDark) : CorvatThemeChoice::fallback == CorvatThemeMode::dark;
}

QString CheckinFrame::title() const
{
    return stringsFor(m_language ? m_language->value() : QString()).appTitle();
}

void CheckinFrame::setPlatformDark(bool dark)
{
    if (m_platformDark == dark)
        return;
    m_platformDark = dark;
    emit lookChanged();
}

void CheckinFrame::applyTheme()
{
    CorvatThemeInForce::instance()->setTheme(
        _themeOf(m_palette, dark() ? CorvatTheme::Brightness::dark : CorvatTheme::Brightness::light));
}
