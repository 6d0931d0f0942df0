#include "app/CheckinFrame.h"

#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/CorvatThemeInForce.h"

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

CheckinFrame::CheckinFrame(CorvatLanguage *language, CorvatThemeChoice *themeChoice, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_themeChoice(themeChoice)
    , m_palette(BrandPalette::corvat())
{
    if (language)
        connect(language, &CorvatLanguage::valueChanged, this, &CheckinFrame::titleChanged);
    if (themeChoice)
        connect(themeChoice, &CorvatThemeChoice::valueChanged, this, &CheckinFrame::lookChanged);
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

void CheckinFrame::setPalette(const BrandPalette &palette)
{
    if (m_palette == palette)
        return;
    m_palette = palette;
    applyTheme();
}

void CheckinFrame::applyTheme()
{
    CorvatThemeInForce::instance()->setTheme(
        _themeOf(m_palette, dark() ? CorvatTheme::Brightness::dark : CorvatTheme::Brightness::light));
}
