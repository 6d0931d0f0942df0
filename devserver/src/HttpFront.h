#pragma once

#include "Http.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QString>

#include <functional>

namespace devserver {

// The thin HTTP layer: turns each request into a DevRequest, hands it to one service
// and writes back its DevReply with a "date" header of the server's clock (or drops
// the connection, or never answers, as the reply says).
class HttpFront : public QAbstractHttpServer {
    Q_OBJECT

public:
    using Handler = std::function<DevReply(const DevRequest &)>;

    HttpFront(QString name, Handler handler, std::function<QDateTime()> now, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    void setLogging(bool on) { m_logging = on; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QString m_name;
    Handler m_handler;
    std::function<QDateTime()> m_now;
    bool m_logging = true;
};

} // namespace devserver
