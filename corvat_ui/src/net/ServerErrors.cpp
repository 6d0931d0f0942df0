/*
 * Each exception renders its text once, in its constructor, and keeps the bytes, so that what()
 * can return a pointer that lives as long as the exception.
 */
#include "ServerErrors.h"

// m_what is declared last, so the members that toString() reads are already set.
ApiException::ApiException(int httpStatus, QString errorCode, QString errorMessage, QJsonObject errorDetails)
    : status(httpStatus)
    , code(std::move(errorCode))
    , message(std::move(errorMessage))
    , details(std::move(errorDetails))
    , m_what(toString().toUtf8())
{
}

std::optional<QString> ApiException::rule() const
{
    const QJsonValue value = details.value(QStringLiteral("rule"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString ApiException::toString() const
{
    return QStringLiteral("ApiException(%1 %2: %3)").arg(status).arg(code, message);
}

OfflineException::OfflineException(QString why) : cause(std::move(why)), m_what(toString().toUtf8()) {}

QString OfflineException::toString() const
{
    return QStringLiteral("OfflineException(") + cause + u')';
}
