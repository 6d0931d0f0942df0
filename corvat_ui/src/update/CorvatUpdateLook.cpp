/*
 * Turns a controller's state, install source, build number and flags into plain strings, booleans
 * and lists. The functions keep nothing between calls; CorvatUpdateViewModel::refresh calls most
 * of them again on a change and compares the results with the last ones. On the required screen
 * both the parts and the buttons start from wayOf, so the explanation and the actions belong to
 * the same way. The version line reaches the about card by two routes: aboutLines adds it when it
 * gets a controller, while about appends the map that QML passes in.
 */
#include "CorvatUpdateLook.h"

#include "i18n/CorvatStrings.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdateScope.h"
#include "widgets/CorvatSharedTexts.h"

#include <QQmlEngine>
#include <QVariantMap>

CorvatUpdateLook::CorvatUpdateLook(QObject *parent) : QObject(parent) {}

// Launching is tested first, so a controller that is both launching and blocked gets the launch
// cover, and "required" only once launching has ended. Null gives the same empty string as no
// cover, so refresh can call this without a controller.
QString CorvatUpdateLook::coverOf(const CorvatUpdate *update)
{
    if (!update)
        return {};
    if (update->launching())
        return QStringLiteral("launch");
    if (update->blocked())
        return QStringLiteral("required");
    return {};
}

// --- The update bar -------------------------------------------------------------------

bool CorvatUpdateLook::barShown(const CorvatUpdate &update)
{
    using State = CorvatUpdate::State;
    // These two flags outrank the state: even a failed update stays off the bar while dismissed()
    // holds.
    if (update.dismissed() || update.launching())
        return false;
    return update.state() == State::ready || update.state() == State::available || update.state() == State::installing
        || update.state() == State::failed;
}

QString CorvatUpdateLook::barMessageKey(const CorvatUpdate &update)
{
    if (update.state() == CorvatUpdate::State::installing)
        return QStringLiteral("updating");
    if (update.state() == CorvatUpdate::State::failed)
        return QStringLiteral("updateFailed");
    // This also answers for the states none and downloading. The view model asks for the key
    // whether or not the bar is shown, and barShown is false for both.
    return QStringLiteral("updateAvailable");
}

QString CorvatUpdateLook::barAction(const CorvatUpdate &update)
{
    switch (update.state()) {
    case CorvatUpdate::State::failed: return QStringLiteral("retry");
    case CorvatUpdate::State::available: return QStringLiteral("download");
    case CorvatUpdate::State::ready: return QStringLiteral("now");
    // Listing these states instead of writing a default lets the compiler warn when a new state is
    // added without an action. An empty string means the bar has no action button.
    case CorvatUpdate::State::none:
    case CorvatUpdate::State::downloading:
    case CorvatUpdate::State::installing: break;
    }
    return {};
}

bool CorvatUpdateLook::barLater(const CorvatUpdate &update)
{
    return update.state() != CorvatUpdate::State::installing;
}

bool CorvatUpdateLook::barIsRow(double width, double textScale)
{
    // The limit itself still counts as a row: at text scale 1.5 it is 780, so a width of 780 gives
    // one row and 779 gives two lines.
    return width >= 520 * textScale;
}

// --- The required screen ------------------------------------------------------------

UpdateWay CorvatUpdateLook::wayOf(const CorvatUpdate &update)
{
    // The order of the tests decides. The sources with a way of their own come before the build
    // tests, so a TestFlight install keeps its way even with build 0. Google Play also needs
    // opensStore(), which is false without a package id; such an install falls through and ends as
    // ask, install or package.
    if (update.source() == CorvatInstallSource::googlePlay && update.opensStore())
        return UpdateWay::play;
    if (update.source() == CorvatInstallSource::appStore)
        return UpdateWay::appStore;
    if (update.source() == CorvatInstallSource::testFlight)
        return UpdateWay::testFlight;
    if (update.source() == CorvatInstallSource::appTester)
        return UpdateWay::android;
    // With the source server, build 7 gives server, while build 0 falls to the next test and gives
    // ask. That next test also catches the remaining sources when their build is below 1, whatever
    // enabled() says.
    if (update.source() == CorvatInstallSource::server && update.build() > 0)
        return UpdateWay::server;
    if (update.source() == CorvatInstallSource::server || update.build() < 1)
        return UpdateWay::ask;
    // Reached only with a build of at least 1. The choice matters to the screen: install gets a
    // button that starts the update, package gets an explanation and just the check button.
    return update.enabled() ? UpdateWay::install : UpdateWay::package;
}

std::optional<QString> CorvatUpdateLook::storeName(UpdateWay way)
{
    switch (way) {
    case UpdateWay::play: return QStringLiteral("Google Play");
    case UpdateWay::appStore: return QStringLiteral("App Store");
    case UpdateWay::testFlight: return QStringLiteral("TestFlight");
    default: return std::nullopt;
    }
}

// The parts are appended in the order they are listed on the screen: the reason, the versions, how
// to update, what failed, and progress last. The keys stay the same in every language; only the
// texts come from the strings.
QList<CorvatUpdateLook::Part> CorvatUpdateLook::requiredParts(const CorvatUpdate &update, const CorvatStrings &s)
{
    using State = CorvatUpdate::State;
    const UpdateWay way = wayOf(update);
    const bool busy = update.state() == State::downloading || update.state() == State::installing;
    QList<Part> parts{{QStringLiteral("update-required-text"), s.updateRequiredText()}};
    if (const std::optional<QString> required = update.requiredVersion())
        parts.append({QStringLiteral("update-versions"), s.updateVersions(update.version(), *required)});
    std::optional<QString> how;
    switch (way) {
    // No explanation for this way: requiredActions gives it a button that calls "install"
    // directly.
    case UpdateWay::install: break;
    case UpdateWay::apple:
    case UpdateWay::testFlight: how = s.updateHowApple(); break;
    case UpdateWay::android: how = s.updateHowAndroid(); break;
    case UpdateWay::web: how = s.updateHowWeb(); break;
    case UpdateWay::ask: how = s.updateHowAsk(); break;
    case UpdateWay::package: how = s.updateHowPackage(); break;
    case UpdateWay::play: how = s.updateHowPlay(); break;
    case UpdateWay::appStore: how = s.updateHowAppStore(); break;
    case UpdateWay::server: how = s.updateHowServer(); break;
    }
    if (how)
        parts.append({QStringLiteral("update-how"), *how});
    // Only these two ways have a button that calls "install", so only they report a failed
    // download. The store ways report through storeFailed() below.
    if ((way == UpdateWay::install || way == UpdateWay::server) && update.state() == State::failed)
        parts.append({QStringLiteral("update-download-failed"), s.updateDownloadFailed()});
    // The store's name is both the condition and the text: a way without a store shows no such
    // line even if storeFailed() is set.
    if (const std::optional<QString> store = storeName(way); store && update.storeFailed())
        parts.append({QStringLiteral("update-store-failed"), s.updateOpenFailed(*store)});
    if (busy)
        parts.append({QStringLiteral("update-progress"),
                      update.state() == State::installing ? s.updating() : s.updateDownloading(), true});
    return parts;
}

// Adds at most one button for the way, then the check button. A new way that needs its own button
// must get a case here; otherwise the user can only check again.
QList<CorvatUpdateLook::Action> CorvatUpdateLook::requiredActions(const CorvatUpdate &update, const CorvatStrings &s)
{
    using State = CorvatUpdate::State;
    const UpdateWay way = wayOf(update);
    const bool busy = update.state() == State::downloading || update.state() == State::installing;
    QList<Action> actions;
    const QString main = QStringLiteral("main");
    switch (way) {
    case UpdateWay::install:
        // Disabled while downloading or installing, so a second press cannot ask for an install on
        // top of a running one. The server and store buttons stay enabled in every state.
        actions.append({QStringLiteral("update-install"), s.updateNow(), main, !busy, QStringLiteral("install")});
        break;
    case UpdateWay::server:
        actions.append({QStringLiteral("update-download"), s.updateDownload(), main, true, QStringLiteral("install")});
        break;
    case UpdateWay::play:
        actions.append({QStringLiteral("update-store"), s.updateOpenPlay(), main, true, QStringLiteral("openStore")});
        break;
    case UpdateWay::appStore:
        actions.append(
            {QStringLiteral("update-store"), s.updateOpenAppStore(), main, true, QStringLiteral("openStore")});
        break;
    case UpdateWay::testFlight:
        actions.append(
            {QStringLiteral("update-store"), s.updateOpenTestFlight(), main, true, QStringLiteral("openStore")});
        break;
    case UpdateWay::apple:
    case UpdateWay::android:
    case UpdateWay::web:
    case UpdateWay::ask:
    case UpdateWay::package: break;
    }
    // With no button for the way, checking again becomes the main action and is disabled only
    // during a check. Beside another button it is secondary and also disabled while busy. So in
    // the state downloading, the way ask keeps it enabled and install does not.
    if (actions.isEmpty())
        actions.append(
            {QStringLiteral("update-check"), s.checkAgain(), main, !update.checking(), QStringLiteral("checkAgain")});
    else
        actions.append({QStringLiteral("update-check"), s.checkAgain(), QStringLiteral("secondary"),
                        !update.checking() && !busy, QStringLiteral("checkAgain")});
    return actions;
}

// --- The about card -------------------------------------------------------------------

QList<QPair<QString, QString>> CorvatUpdateLook::aboutLines(const QList<Row> &rows, const CorvatUpdate *update,
                                                            const CorvatStrings &s)
{
    QList<QPair<QString, QString>> lines;
    for (const auto &[label, value] : rows) {
        // A missing value and one of spaces alone both drop the whole row, label included; "  2.1
        // " is kept as "2.1".
        if (!value || value->trimmed().isEmpty())
            continue;
        lines.append({label, value->trimmed()});
    }
    if (const auto line = versionLine(update, s))
        lines.append(*line);
    return lines;
}

std::optional<QPair<QString, QString>> CorvatUpdateLook::versionLine(const CorvatUpdate *update, const CorvatStrings &s)
{
    if (!update)
        return std::nullopt;
    const CorvatAppInfo info = update->info();
    if (info.version.isEmpty())
        return std::nullopt;
    // A build below 1 counts as unknown: version 2.4.0 with build 0 is shown as 2.4.0 alone, and
    // with build 17 both go through versionAndBuild.
    return QPair<QString, QString>{s.aboutVersion(),
                                   info.build < 1 ? info.version : s.versionAndBuild(info.version, info.build)};
}

bool CorvatUpdateLook::aboutStacked(double width, double textScale)
{
    // Here the limit itself is not stacked: at text scale 1.25 it is 425, so 425 stays side by
    // side and 424 stacks.
    return width < 340 * textScale;
}

// --- For QML ----------------------------------------------------------------------------

CorvatUpdate *CorvatUpdateLook::maybeOf(QQuickItem *item)
{
    // QML may take ownership of a parentless object returned by an invokable method and delete it
    // on garbage collection, so the ownership must be set before the pointer is returned.
    CorvatUpdate *update = CorvatUpdateScopeBase::maybeOf(item);
    // Handed to QML, but never the engine's to delete.
    if (update)
        QQmlEngine::setObjectOwnership(update, QQmlEngine::CppOwnership);
    return update;
}

bool CorvatUpdateLook::barRow(double width, double textScale)
{
    return barIsRow(width, textScale);
}

QVariantList CorvatUpdateLook::about(const QVariantList &rows, const QVariantMap &versionLine)
{
    QList<Row> given;
    for (const QVariant &row : rows) {
        const QVariantList pair = row.toList();
        if (pair.isEmpty())
            continue;
        // value(1) gives an invalid QVariant when the row holds only a label. That becomes an
        // empty optional, and aboutLines then drops the row.
        const QVariant value = pair.value(1);
        given.append({pair.at(0).toString(),
                      value.isNull() || !value.isValid() ? std::nullopt : std::optional<QString>(value.toString())});
    }
    QVariantList lines;
    // The null controller keeps aboutLines from adding a version line of its own, so the one in
    // the map appears just once.
    for (const auto &[label, value] : aboutLines(given, nullptr, CorvatSharedTexts::instance()->strings()))
        lines.append(QVariantMap{{"label", label}, {"value", value}});
    if (!versionLine.isEmpty())
        lines.append(versionLine);
    return lines;
}

bool CorvatUpdateLook::aboutStack(double width, double textScale)
{
    return aboutStacked(width, textScale);
}
