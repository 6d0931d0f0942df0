#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

// The outcomes of a call to a network's server other than an answer, shared by every
// client of those servers.

// The server answered with status 400 or above.
class ApiException : public std::exception {
public:
    ApiException(int status, QString code, QString message, QJsonObject details);
    // details["rule"] when that is text.
    std::optional<QString> rule() const;
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    int status;
    QString code;
    QString message;
    QJsonObject details;
    // The server's clock as the answer's "date" header gave it; none when it gave none.
    std::optional<QDateTime> date;

private:
    QByteArray m_what;
};

// The server cannot be reached: time-out, connection or TLS failure, or a gateway
// in front of it answered instead.
class OfflineException : public std::exception {
public:
    explicit OfflineException(QString cause);
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    QString cause;

private:
    QByteArray m_what;
};
