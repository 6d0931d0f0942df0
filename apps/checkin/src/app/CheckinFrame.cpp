/*
 * Turns the language, theme choice, network palette, platform dark flag and text scale into the
 * process's default locale and the theme held by CorvatTheme, and creates the QML window. Changes
 * reach CheckinFrame as signals or calls; it stores the palette and dark flag, then applies a
 * theme or emits a signal. Built themes sit in one process-wide cache shared by all frames. The
 * constructor applies the first theme, and start() sets the network scope going later.
 */
#include "app/CheckinFrame.h"
#include "app/CheckinFrame_p.h"

#include "update/CorvatUpdate.h"

#include "app/PointThemeSession.h"

#include "i18n/CorvatLanguage.h"
#include "i18n/PointTexts.h"
#include "i18n/Strings.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/CorvatTheme.h"
#include "theme/NetworkTheme.h"
#include "theme/NetworkThemeBuilder.h"
#include "widgets/CorvatSystemBars.h"
#include "widgets/CorvatTextScale.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QMap>

namespace {

// Holds themes of one palette only, keyed by brightness. `built` is never reset: light and dark of
// one palette, then light of another, leave one theme held and a count of 3.
struct CachedThemes {
    std::optional<BrandPalette> palette;
    QMap<CorvatColors::Brightness, CorvatThemeData> themes;
    int built = 0;
};

CachedThemes &cachedThemes()
{
    static CachedThemes cache;
    return cache;
}

} // namespace

CorvatThemeData CheckinThemes::themeOf(const BrandPalette &palette, CorvatColors::Brightness brightness)
{
    CachedThemes &cache = cachedThemes();
    // 1. Another palette: forget both themes.
    if (!cache.palette || *cache.palette != palette) {
        // The keys do not name the palette, so without this clearing a lookup would return the
        // former palette's theme.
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

int CheckinThemes::cachedCount()
{
    return int(cachedThemes().themes.size());
}

int CheckinThemes::builtCount()
{
    return cachedThemes().built;
}

// `controller` must not be null, as the initialisers already call it; `theme` may be, which means
// the Corvat palette and no network scope.
CheckinFrame::CheckinFrame(PointController *controller, NetworkThemeController *theme, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_language(controller->language())
    , m_themeChoice(controller->themeChoice())
    , m_theme(theme)
    , m_palette(theme ? theme->palette() : BrandPalette::corvat())
{
    // The locale follows the language: Russian or Kazakh, nothing else.
    if (m_language) {
        // Only QLocale objects default-constructed after this call see the new default, so on a
        // change it is set before titleChanged goes out.
        QLocale::setDefault(m_language->locale());
        connect(m_language, &CorvatLanguage::valueChanged, this, [this] {
            QLocale::setDefault(m_language->locale());
            emit titleChanged();
        });
    }
    if (m_themeChoice)
        connect(m_themeChoice, &CorvatThemeChoice::valueChanged, this, &CheckinFrame::lookChanged);
    if (theme) {
        // The network-theme scope: signed in, the theme fetch and the company, all
        // asked of the point controller, which it listens to.
        m_scope = new NetworkThemeBuilder(theme, controller, pointThemeSession(controller), this);
        connect(m_scope, &NetworkThemeBuilder::rebuild, this, &CheckinFrame::rebuild);
    }
    // The labels of text fields follow the user's text scale.
    connect(CorvatTextScale::instance(), &CorvatTextScale::valueChanged, this, &CheckinFrame::applyTheme);
    // Needed here because m_palette already equals the controller's palette, so a first rebuild()
    // would return without setting a theme.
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
    // The scope may ask for a rebuild when the palette is still the same; the theme is then left
    // alone.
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
    // Stored before the signal, so a listener that calls dark() gets the new value.
    m_platformDark = dark;
    emit lookChanged();
}

// The text scale is put on after the cache lookup, so a new scale reuses the cached theme.
void CheckinFrame::applyTheme()
{
    const CorvatThemeData theme =
        CheckinThemes::themeOf(m_palette, dark() ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light);
    // Every page runs under the system bars' wrapping of the theme: text-field labels
    // capped for a large text scale. A desktop has no system bars to style.
    CorvatTheme::instance()->setTheme(corvatSystemBars(theme, CorvatTextScale::instance()->value()).theme);
}

// The caller owns the returned window. On failure the result is null and `error`, when given,
// holds the reason.
QQuickWindow *createCheckinApp(QQmlEngine &engine, PointController *controller, CheckinFrame *frame, PointTexts *texts,
                               QString *error, CorvatUpdate *update)
{
    QQmlComponent root(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Checkin/CheckinApp.qml")));
    QObject *made = root.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                                      {QStringLiteral("frame"), QVariant::fromValue(frame)},
                                                      {QStringLiteral("texts"), QVariant::fromValue(texts)},
                                                      {QStringLiteral("update"), QVariant::fromValue(update)}});
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        // An object that was made but is no window has no component error to report, hence the two
        // texts.
        if (error)
            *error = made ? QStringLiteral("CheckinApp is not a window") : root.errorString();
        delete made;
    }
    return window;
}
