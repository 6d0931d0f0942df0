#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

#include <memory>

struct ssl_ctx_st;
struct ssl_st;
struct bio_st;

namespace devserver {

// The server's TLS settings for one identity (certificate and private key): made once,
// shared by the sessions it starts. A session holds on to the settings it began with, so
// the identity can be replaced while connections of the old one are open.
class TlsContext {
public:
    TlsContext(const QSslCertificate &certificate, const QSslKey &key);
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    // False when the certificate or key could not be taken (then every session fails).
    bool isValid() const { return m_context != nullptr; }

private:
    friend class TlsSession;
    ssl_ctx_st *m_context = nullptr;
};

// The server's side of one TLS connection, on memory only: the records the peer sent go
// in (`receive`), the plaintext comes out (`read`); the plaintext to send goes in
// (`write`, `shutdown`) and the records for the peer come out (`takeRecords`). The
// socket itself stays with the caller, which moves the bytes both ways.
class TlsSession {
public:
    enum class State {
        handshaking, // until the handshake is done
        open,        // plaintext flows both ways
        peerClosed,  // the peer's close_notify came; nothing more is read
        failed,      // the handshake or a record failed; the connection is to be dropped
    };

    explicit TlsSession(const TlsContext &context);
    ~TlsSession();
    TlsSession(const TlsSession &) = delete;
    TlsSession &operator=(const TlsSession &) = delete;

    State state() const { return m_state; }

    // Records from the peer: the handshake goes on with them, or they are decrypted.
    void receive(const QByteArray &records);
    // Up to `max` bytes of the plaintext received so far.
    QByteArray read(qsizetype max);
    // The plaintext received and not read yet.
    qsizetype pending() const { return m_plain.size(); }
    // Plaintext for the peer (dropped once this side has sent its close_notify).
    void write(const QByteArray &plain);
    // This side's close_notify, once; nothing is written after it.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }
    // The records made so far, for the socket, in order.
    QByteArray takeRecords();

private:
    void proceed();
    void fail();

    ssl_st *m_session = nullptr;
    bio_st *m_in = nullptr;  // owned by the session
    bio_st *m_out = nullptr; // owned by the session
    State m_state = State::handshaking;
    bool m_shutDown = false;
    QByteArray m_plain;
};

} // namespace devserver
