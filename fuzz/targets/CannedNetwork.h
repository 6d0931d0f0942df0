#pragma once

// A network for a fuzz target: every request gets at once the status and body given for
// its address (404 and nothing for any other), and the addresses asked for are kept in
// order. The replies are finished when they are made and still announce themselves with
// the usual signals on the event loop, so a client reads them whichever way it waits.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <algorithm>
#include <cstring>

class CannedReply : public QNetworkReply {
public:
    CannedReply(const QNetworkRequest &request, int status, QByteArray body, QObject *parent)
        : QNetworkReply(parent)
        , m_body(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
        if (status >= 400)
            setError(status == 404 ? ContentNotFoundError : UnknownContentError, QStringLiteral("HTTP %1").arg(status));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit metaDataChanged();
                emit downloadProgress(m_body.size(), m_body.size());
                emit readyRead();
                emit finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_body.size() - m_read);
        if (n <= 0)
            return -1;
        std::memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

class CannedNetwork : public QNetworkAccessManager {
public:
    QHash<QUrl, QPair<int, QByteArray>> answers;
    QList<QUrl> asked;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        asked.append(request.url());
        const QPair<int, QByteArray> answer = answers.value(request.url(), {404, QByteArray()});
        return new CannedReply(request, answer.first, answer.second, this);
    }
};
