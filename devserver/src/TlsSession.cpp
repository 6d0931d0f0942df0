#include "TlsSession.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace devserver {

namespace {

// A memory BIO over a copy of the bytes, for reading PEM.
struct PemSource {
    explicit PemSource(const QByteArray &pem) : bytes(pem), bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())))
    {
    }
    ~PemSource() { BIO_free(bio); }
    PemSource(const PemSource &) = delete;
    PemSource &operator=(const PemSource &) = delete;
    QByteArray bytes;
    BIO *bio;
};

} // namespace

TlsContext::TlsContext(const QSslCertificate &certificate, const QSslKey &key)
{
    // The error queue is per thread and shared with Qt's own TLS sockets on it: each
    // step here starts clean and leaves nothing behind.
    ERR_clear_error();
    PemSource certificatePem(certificate.toPem());
    PemSource keyPem(key.toPem());
    X509 *x509 = certificatePem.bio ? PEM_read_bio_X509(certificatePem.bio, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY *privateKey = keyPem.bio ? PEM_read_bio_PrivateKey(keyPem.bio, nullptr, nullptr, nullptr) : nullptr;
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    const bool ready = x509 != nullptr && privateKey != nullptr && context != nullptr
        && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 && SSL_CTX_use_certificate(context, x509) == 1
        && SSL_CTX_use_PrivateKey(context, privateKey) == 1 && SSL_CTX_check_private_key(context) == 1;
    X509_free(x509);
    EVP_PKEY_free(privateKey);
    if (ready) {
        // No client certificates are asked for. Sessions are not kept on the server: a
        // burst of connections leaves nothing in a cache (a client may still resume with
        // a ticket, which the server does not store).
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
        SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
        m_context = context;
    } else {
        SSL_CTX_free(context);
    }
    ERR_clear_error();
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_context);
}

TlsSession::TlsSession(const TlsContext &context)
{
    ERR_clear_error();
    if (context.m_context != nullptr)
        m_session = SSL_new(context.m_context); // holds its own reference to the context
    m_in = BIO_new(BIO_s_mem());
    m_out = BIO_new(BIO_s_mem());
    if (m_session == nullptr || m_in == nullptr || m_out == nullptr) {
        BIO_free(m_in);
        BIO_free(m_out);
        m_in = m_out = nullptr;
        fail();
        return;
    }
    // An empty input means "more to come", not the end of the stream.
    BIO_set_mem_eof_return(m_in, -1);
    BIO_set_mem_eof_return(m_out, -1);
    SSL_set_bio(m_session, m_in, m_out);
    SSL_set_accept_state(m_session);
    ERR_clear_error();
}

TlsSession::~TlsSession()
{
    SSL_free(m_session); // and its two BIOs
}

void TlsSession::receive(const QByteArray &records)
{
    if (m_state == State::failed || m_state == State::peerClosed || records.isEmpty())
        return;
    if (BIO_write(m_in, records.constData(), int(records.size())) != int(records.size()))
        return fail();
    proceed();
}

void TlsSession::proceed()
{
    ERR_clear_error();
    if (m_state == State::handshaking) {
        const int done = SSL_do_handshake(m_session);
        if (done != 1) {
            if (SSL_get_error(m_session, done) != SSL_ERROR_WANT_READ)
                fail();
            ERR_clear_error();
            return;
        }
        m_state = State::open;
    }
    // Whatever arrived with the end of the handshake, or after it.
    char chunk[16 * 1024];
    while (m_state == State::open) {
        const int n = SSL_read(m_session, chunk, int(sizeof chunk));
        if (n > 0) {
            m_plain.append(chunk, n);
            continue;
        }
        const int error = SSL_get_error(m_session, n);
        if (error == SSL_ERROR_ZERO_RETURN)
            m_state = State::peerClosed;
        else if (error != SSL_ERROR_WANT_READ)
            fail();
        break;
    }
    ERR_clear_error();
}

QByteArray TlsSession::read(qsizetype max)
{
    const QByteArray out = m_plain.left(max);
    m_plain.remove(0, out.size());
    return out;
}

void TlsSession::write(const QByteArray &plain)
{
    if (m_shutDown || m_state != State::open || plain.isEmpty())
        return;
    ERR_clear_error();
    // A memory output takes every record: the whole plaintext is written at once.
    if (SSL_write(m_session, plain.constData(), int(plain.size())) != int(plain.size()))
        fail();
    ERR_clear_error();
}

void TlsSession::shutdown()
{
    if (m_shutDown || m_session == nullptr || (m_state != State::open && m_state != State::peerClosed))
        return;
    m_shutDown = true;
    ERR_clear_error();
    if (SSL_shutdown(m_session) < 0)
        fail();
    ERR_clear_error();
}

QByteArray TlsSession::takeRecords()
{
    QByteArray out;
    if (m_out == nullptr)
        return out;
    const size_t pending = BIO_ctrl_pending(m_out);
    if (pending == 0)
        return out;
    out.resize(qsizetype(pending));
    const int n = BIO_read(m_out, out.data(), int(pending));
    out.resize(n > 0 ? n : 0);
    return out;
}

void TlsSession::fail()
{
    m_state = State::failed;
}

} // namespace devserver
