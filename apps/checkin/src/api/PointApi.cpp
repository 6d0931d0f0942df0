#include "PointApi.h"

#include "net/JsonText.h"
#include "net/JsonRequest.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatStrings.h"
#include "CorvatVersion.h"

#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

bool gatewayDown(int status, const QByteArray &body)
{
    if (status != 502 && status != 503 && status != 504)
        return false;
    const std::optional<QJsonObject> object = jsonObjectIn(body);
    return !(object && object->value(QStringLiteral("error")).isObject());
}

PointApi::PointApi(QString base, std::optional<QString> token, QString apiRoute, CorvatLanguage *lang,
                   QNetworkAccessManager *httpClient)
    : baseUrl(std::move(base))
    , deviceToken(std::move(token))
    , route(std::move(apiRoute))
    , language(lang)
    , client(httpClient)
{
}

QString PointApi::_key()
{
    // One process-wide strong source, shared by every PointApi.
    static QRandomGenerator *const _random = QRandomGenerator::system();
    QString key;
    key.reserve(16);
    for (int i = 0; i < 8; ++i)
        key += QStringLiteral("%1").arg(_random->bounded(256), 2, 16, QChar(u'0'));
    return key;
}

namespace {

const QStringList &monthNames()
{
    static const QStringList names{u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs,
                                   u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs};
    return names;
}

std::optional<QDateTime> utcOf(int year, const QString &month, int day, int hour, int minute, int second)
{
    const int monthNumber = int(monthNames().indexOf(month)) + 1;
    if (monthNumber == 0 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDate date(year, monthNumber, day);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

} // namespace

std::optional<QDateTime> PointApi::_date(const std::optional<QString> &text)
{
    return _date(text, QDateTime::currentDateTimeUtc());
}

std::optional<QDateTime> PointApi::_date(const std::optional<QString> &text, const QDateTime &now)
{
    if (!text)
        return std::nullopt;
    // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
    static const QRegularExpression imf(
        QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([0-9]{2}) ([A-Z][a-z]{2}) ([0-9]{4}) "
                       "([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    // Obsolete RFC 850 form: Sunday, 06-Nov-94 08:49:37 GMT
    static const QRegularExpression rfc850(QStringLiteral(
        "^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), ([0-9]{2})-([A-Z][a-z]{2})-([0-9]{2}) "
        "([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    // asctime form: Sun Nov  6 08:49:37 1994
    static const QRegularExpression asctime(
        QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) ([A-Z][a-z]{2}) ([ 0-9][0-9]) "
                       "([0-9]{2}):([0-9]{2}):([0-9]{2}) ([0-9]{4})$"));

    auto number = [](const QRegularExpressionMatch &m, int i) { return m.captured(i).trimmed().toInt(); };
    if (const auto m = imf.match(*text); m.hasMatch())
        return utcOf(number(m, 4), m.captured(3), number(m, 2), number(m, 5), number(m, 6), number(m, 7));
    if (const auto m = rfc850.match(*text); m.hasMatch()) {
        // A two-digit year that would lie more than 50 years ahead of now is the latest
        // past year with those digits; one more than 50 years back is in the next century.
        const int thisYear = now.toUTC().date().year();
        int year = thisYear - thisYear % 100 + number(m, 4);
        if (year > thisYear + 50)
            year -= 100;
        else if (year < thisYear - 50)
            year += 100;
        return utcOf(year, m.captured(3), number(m, 2), number(m, 5), number(m, 6), number(m, 7));
    }
    if (const auto m = asctime.match(*text); m.hasMatch())
        return utcOf(number(m, 7), m.captured(2), number(m, 3), number(m, 4), number(m, 5), number(m, 6));
    return std::nullopt;
}

QCoro::Task<Answer> PointApi::send(QString method, QString path, Options options) const
{
    // 1-2. The address is the base with the path appended as it is; the client talks to
    // exactly the server it was given.
    JsonRequest request(method.toLatin1(), baseUrl + path);

    // 3-4. Headers, in this order; the body is its JSON text.
    request.header("X-Client", "corvat-checkin/" CORVAT_APP_VERSION)
        .header("X-Corvat-Route", route.toUtf8())
        .header("Accept-Language", (language ? language->acceptLanguage() : QStringLiteral("ru")).toUtf8());
    if (options.body)
        request.body(*options.body, "application/json; charset=utf-8");
    if (options.bearer)
        request.authorization("Bearer", *options.bearer);
    else if (options.auth && deviceToken)
        request.authorization("Device", *deviceToken);
    if (method != u"GET")
        request.header("Idempotency-Key", _key().toLatin1());

    // 5-6. Head, then body, each within the time-out; not reaching the server is offline.
    if (!client)
        throw OfflineException(QStringLiteral("the HTTP client is gone"));
    HttpResponse response;
    try {
        response = co_await request.send(client, timeout, timeout);
    } catch (const HttpTimeout &timedOut) {
        throw OfflineException(QString::fromUtf8(timedOut.what()));
    } catch (const HttpNetworkError &failed) {
        // A failed TLS handshake, also a certificate the pin refused, is not
        // reaching the server either: the caller moves on to its next route.
        throw OfflineException(failed.text);
    } catch (const HttpBodyTooLarge &tooLarge) {
        // No answer of this server is that large: a faulty server is not reached.
        throw OfflineException(QString::fromUtf8(tooLarge.what()));
    } catch (const std::runtime_error &refused) {
        // The client could not make the request at all (an address it cannot use):
        // this route is not reached either.
        throw OfflineException(QString::fromUtf8(refused.what()));
    }

    // 7-10. What the response means.
    co_return pointAnswerOf(response, language ? language->value() : QStringLiteral("ru"));
}

QJsonObject objectOf(const Answer &answer)
{
    return requireJsonObject(answer.body);
}

QCoro::Task<QJsonObject> deviceRecordOf(std::shared_ptr<const PointApi> api)
{
    const Answer answer = co_await api->get(QStringLiteral("/devices/me"));
    co_return objectOf(answer);
}

Answer pointAnswerOf(const HttpResponse &response, const QString &languageValue)
{
    // 7. A gateway answered for a server that is down.
    if (gatewayDown(response.status, response.body))
        throw OfflineException(QStringLiteral("HTTP %1").arg(response.status));

    // 8. An empty or undecodable body is no body.
    const std::optional<QJsonValue> decoded = response.body.isEmpty() ? std::nullopt : decodeJson(response.body);

    // 9. Success.
    if (response.status < 400) {
        const auto date = response.header("date");
        return Answer{decoded,
                      PointApi::_date(date ? std::optional<QString>(QString::fromLatin1(*date)) : std::nullopt)};
    }

    // 10. The server's error.
    QString code = QStringLiteral("INTERNAL_ERROR");
    std::optional<QString> message;
    QJsonObject details;
    const QJsonValue error =
        decoded && decoded->isObject() ? decoded->toObject().value(QStringLiteral("error")) : QJsonValue();
    if (error.isObject()) {
        const QJsonObject e = error.toObject();
        const auto member = [&e](const char *name) { return e.value(QLatin1String(name)); };
        // Present with any value, null included: null is not text nor an object.
        const auto present = [&member](const char *name) { return !member(name).isUndefined(); };
        if (present("code")) {
            if (!member("code").isString())
                throw ApiProtocolError("error.code is not text");
            code = member("code").toString();
        }
        if (present("message")) {
            if (!member("message").isString())
                throw ApiProtocolError("error.message is not text");
            message = member("message").toString();
        }
        if (present("details")) {
            if (!member("details").isObject())
                throw ApiProtocolError("error.details is not an object");
            details = member("details").toObject();
        }
    }
    if (!message)
        message = corvatStringsFor(languageValue).serverError();
    ApiException refused(response.status, code, *message, details);
    const auto date = response.header("date");
    refused.date = PointApi::_date(date ? std::optional<QString>(QString::fromLatin1(*date)) : std::nullopt);
    throw refused;
}
