// The update paths of the install sources other than this program's own: the download
// by hand of the mobile builds (`server`) and the stores (`googlePlay`, `appStore`,
// `testFlight`; `appTester` has none). The point never takes them; CorvatUpdate reaches
// them only through its install source.

#include "CorvatUpdate_p.h"
#include "net/JsonText.h"
#include "platform/CorvatLog.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QScopeGuard>
#include <QUrlQuery>

#include <stdexcept>

// Looks up the latest Android release in the manifest and offers it if it is newer than the
// running version and build. With loud false, a failed or fruitless search leaves the state
// untouched; with loud true, both end in failed.
QCoro::Task<> CorvatUpdatePrivate::findFile(bool loud)
{
    // The object may be destroyed while a request is pending. This handle outlives it in the
    // coroutine's frame, so it must be checked after each co_await before a member is touched.
    const Life alive = life;
    try {
        const QUrl manifestAddress(manifestUrl);
        // The throw lands in the catch below, so a refused address is logged and handled like a
        // failed request, and nothing is fetched from it.
        if (!isUpdateAddress(manifestAddress))
            throw std::runtime_error("the manifest's address is not one updates come from");
        const HttpResponse manifest = co_await get(manifestAddress, queryTimeout);
        if (alive.expired())
            co_return;
        const std::optional<AppVersion> release = manifest.status == 200
            ? AppVersion::latestOf(manifest.body, appKey + QStringLiteral("-android"))
            : std::nullopt;
        if (release && release->isNewerThan(version, build)) {
            latestRelease = release;
            setState(State::available);
        } else if (loud) {
            setState(State::failed);
        }
    } catch (...) {
        qCWarning(corvatUpdate).noquote() << "the release to download by hand was not found:" << caught();
        if (!alive.expired() && loud)
            setState(State::failed);
    }
}

// Reuses a release found earlier and searches only without one. That search is loud, so when it
// finds nothing the state is already failed and this can simply return. A link that opens leaves
// the state as it is.
QCoro::Task<> CorvatUpdatePrivate::downloadInBrowser()
{
    const Life alive = life;
    if (!latestRelease)
        co_await findFile(true);
    if (alive.expired() || !latestRelease)
        co_return;
    const QList<QUrl> links{latestRelease->url};
    const bool opened = co_await tryOpen(links);
    if (alive.expired())
        co_return;
    if (!opened)
        setState(State::failed);
}

bool CorvatUpdate::opensStore() const
{
    switch (d->source) {
    // The Play links are built from the package id, so without one there is nothing to open. The
    // App Store needs no id here, because storeLinks falls back to a link without an app page.
    case CorvatInstallSource::googlePlay: return !d->packageId.isEmpty();
    case CorvatInstallSource::appStore:
    case CorvatInstallSource::testFlight: return true;
    case CorvatInstallSource::unknown:
    case CorvatInstallSource::server:
    case CorvatInstallSource::appTester: break;
    }
    return false;
}

QCoro::Task<> CorvatUpdatePrivate::openStore()
{
    if (!q->opensStore() || openingStore)
        co_return;
    // Set before the first suspension, so a second call made while the links are looked up or
    // opened returns at once.
    openingStore = true;
    const Life alive = life;
    // Clears the flag on every way out, exceptions included. It runs when the coroutine ends,
    // possibly after the object is gone, hence its own check of the handle.
    auto clear = qScopeGuard([this, alive] {
        if (!alive.expired())
            openingStore = false;
    });
    const QList<QUrl> links = co_await storeLinks();
    if (alive.expired())
        co_return;
    const bool failed = !(co_await tryOpen(links));
    if (alive.expired())
        co_return;
    // Written on success too, which clears the failure of an earlier try. An empty list of links
    // counts as a failure, since tryOpen then returns false.
    setStoreFailed(failed);
}

// Tries the links in order and stops at the first that opens. The list is taken by value so that
// it lives in the coroutine's frame across suspensions.
QCoro::Task<bool> CorvatUpdatePrivate::tryOpen(QList<QUrl> links)
{
    const Life alive = life;
    for (const QUrl &link : links) {
        // Checked on each round because the previous link may have suspended, and openUrl is a
        // member.
        if (alive.expired())
            co_return false;
        try {
            const bool opened = openUrl ? co_await openUrl(link) : QDesktopServices::openUrl(link);
            if (opened)
                co_return true;
        } catch (...) {
            // The next link, then.
            qCWarning(corvatUpdate).noquote() << "could not open" << link << caught();
        }
    }
    co_return false;
}

// The app's own scheme comes first and the web page second, since tryOpen takes the first link
// that opens.
QCoro::Task<QList<QUrl>> CorvatUpdatePrivate::storeLinks()
{
    switch (source) {
    case CorvatInstallSource::testFlight:
        co_return QList<QUrl>{QUrl(QStringLiteral("itms-beta://")), QUrl(testFlightWeb)};
    case CorvatInstallSource::googlePlay: {
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(packageId));
        QUrl web(playWeb);
        web.setPath(QStringLiteral("/store/apps/details"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(packageId)));
        web.setQuery(query);
        co_return QList<QUrl>{QUrl(QStringLiteral("market://details?id=") + id), web};
    }
    case CorvatInstallSource::appStore: {
        const Life alive = life;
        const std::optional<qint64> id = co_await appStoreId();
        if (alive.expired())
            co_return QList<QUrl>{};
        // Without an id no app page can be named, so the only link is the bare scheme, with no web
        // page to fall back on.
        if (!id)
            co_return QList<QUrl>{QUrl(QStringLiteral("itms-apps://"))};
        const QString path = QStringLiteral("/app/id") + QString::number(*id);
        // Both links share host and path and differ in scheme: id 42 gives the path /app/id42 in
        // each.
        QUrl native(appStoreWeb);
        native.setScheme(QStringLiteral("itms-apps"));
        native.setPath(path);
        QUrl web(appStoreWeb);
        web.setPath(path);
        co_return QList<QUrl>{native, web};
    }
    case CorvatInstallSource::unknown:
    case CorvatInstallSource::server:
    case CorvatInstallSource::appTester: break;
    }
    co_return QList<QUrl>{};
}

QCoro::Task<std::optional<qint64>> CorvatUpdatePrivate::appStoreId()
{
    if (packageId.isEmpty())
        co_return std::nullopt;
    QString country = countryCode ? *countryCode : QLocale::territoryToCode(QLocale::system().territory());
    country = country.toLower();
    // The lookup runs first for the user's country, then without one. A country of "FR" gives the
    // attempts "fr" and none; an empty country leaves only the second.
    QList<std::optional<QString>> attempts;
    if (!country.isEmpty())
        attempts.append(country);
    attempts.append(std::nullopt);
    const Life alive = life;
    for (const std::optional<QString> &inCountry : attempts) {
        if (alive.expired())
            co_return std::nullopt;
        QUrl url(storeLookupUrl);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("bundleId"), packageId);
        if (inCountry)
            query.addQueryItem(QStringLiteral("country"), *inCountry);
        url.setQuery(query);
        try {
            const HttpResponse response = co_await get(url, queryTimeout);
            // Any unusable answer, whether another status, broken JSON or an empty result list,
            // moves on to the next attempt instead of ending the search.
            if (response.status != 200)
                continue;
            const std::optional<QJsonValue> answer = decodeJson(response.body);
            if (!answer || !answer->isObject())
                continue;
            const QJsonArray results = answer->toObject().value(QStringLiteral("results")).toArray();
            if (results.isEmpty())
                continue;
            const QJsonValue trackId = results.first().toObject().value(QStringLiteral("trackId"));
            // Accepts whole numbers only. For 12.5 toInteger() gives 0, which differs from 12.5,
            // so the value is refused and the next attempt runs.
            if (trackId.isDouble() && trackId.toDouble() == static_cast<double>(trackId.toInteger()))
                co_return trackId.toInteger();
        } catch (...) {
            // The next attempt.
            qCWarning(corvatUpdate).noquote() << "the store lookup failed:" << caught();
        }
    }
    co_return std::nullopt;
}
