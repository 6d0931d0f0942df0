/*
 * Builds X.509 certificates and EC keys with OpenSSL and hands them out as Qt objects. Authorities
 * and leaves both start in newCertificate, then get an issuer and extensions, are signed last, and
 * cross into Qt as PEM text through toIdentity; makeSigned and load go the other way, from PEM to
 * OpenSSL objects. Failed build steps go through check and fail, which turn OpenSSL's error queue
 * into an exception, whereas the PEM readers return null and leave the decision to their caller.
 */
#include "TlsCert.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace TlsCert {
namespace {

template<auto Free>
struct Deleter {
    template<typename T>
    void operator()(T *p) const
    {
        Free(p);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using Names = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES_free>>;

// Takes the oldest entry of OpenSSL's error queue as the reason and drops the rest, so that they
// cannot turn up in the message of a later, unrelated failure. With an empty queue the text ends
// after `what`.
[[noreturn]] void fail(const char *what)
{
    std::string text = std::string("TlsCert: ") + what;
    if (const unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += ": ";
        text += reason;
    }
    ERR_clear_error();
    throw std::runtime_error(text);
}

void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "cannot make an EC key");
    return key;
}

QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied here, while it is still alive.
    return QByteArray(data, static_cast<qsizetype>(size));
}

QByteArray certificatePem(X509 *cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "cannot write a certificate");
    return drain(bio.get());
}

QByteArray keyPem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write a key");
    return drain(bio.get());
}

Cert readCertificate(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    Cert cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A failed parse leaves entries in the error queue; without this, a later fail() would report
    // them as its own reason.
    ERR_clear_error();
    return cert;
}

Key readKey(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return key;
}

Identity toIdentity(X509 *cert, EVP_PKEY *key)
{
    Identity identity{QSslCertificate(certificatePem(cert), QSsl::Pem),
                      QSslKey(keyPem(key), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    // Qt's PEM constructors do not report a failure, they just leave a null object, so it has to
    // be noticed here.
    check(!identity.certificate.isNull() && !identity.key.isNull(), "Qt does not read the made identity");
    return identity;
}

// The context tells OpenSSL which certificates a value refers to: "hash" is computed from the
// public key of `cert`, "keyid" is taken from `issuer`. So `cert` needs its key set before this is
// called.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    Extension extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
    check(extension && X509_add_ext(cert, extension.get(), -1) == 1, "cannot add an extension");
}

void addHosts(X509 *cert, const QStringList &hosts)
{
    Names names(sk_GENERAL_NAME_new_null());
    check(names != nullptr, "out of memory");
    for (const QString &host : hosts) {
        const QByteArray text = host.toUtf8();
        GENERAL_NAME *name = nullptr;
        if (QHostAddress(host).isNull()) {
            ASN1_IA5STRING *dns = ASN1_IA5STRING_new();
            check(dns && ASN1_STRING_set(dns, text.constData(), static_cast<int>(text.size())) == 1,
                  "cannot write a host name");
            name = GENERAL_NAME_new();
            check(name != nullptr, "out of memory");
            // From here `name` owns `dns`, and after the push below `names` owns `name`, so
            // neither is freed by hand.
            GENERAL_NAME_set0_value(name, GEN_DNS, dns);
        } else {
            ASN1_OCTET_STRING *ip = a2i_IPADDRESS(text.constData());
            check(ip != nullptr, "cannot write an IP address");
            name = GENERAL_NAME_new();
            check(name != nullptr, "out of memory");
            GENERAL_NAME_set0_value(name, GEN_IPADD, ip);
        }
        check(sk_GENERAL_NAME_push(names.get(), name) > 0, "out of memory");
    }
    check(X509_add1_ext_i2d(cert, NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) == 1,
          "cannot add the host names");
}

// A certificate for `key` named `commonName`, valid from an hour ago (clock slack)
// for `days`, with a random positive 128-bit serial.
Cert newCertificate(EVP_PKEY *key, const QString &commonName, int days)
{
    Cert cert(X509_new());
    check(cert != nullptr, "out of memory");
    check(X509_set_version(cert.get(), X509_VERSION_3) == 1, "cannot set the version");

    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "no random bytes");
    // Clearing the top bit keeps the number positive in DER, and setting the next one keeps the
    // first byte from being zero, so the serial is always 16 bytes long: 0xff becomes 0x7f, 0x80
    // becomes 0x40.
    serial[0] &= 0x7f;
    serial[0] |= 0x40;
    Number number(BN_bin2bn(serial, sizeof serial, nullptr));
    check(number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())) != nullptr,
          "cannot set the serial");

    // Both times count from now, so a 10-day certificate spans 10 days and one hour.
    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr
              && X509_time_adj_ex(X509_getm_notAfter(cert.get()), days, 0, nullptr) != nullptr,
          "cannot set the validity");

    const QByteArray name = commonName.toUtf8();
    // This is the certificate's own name object, edited in place. OpenSSL wants 1 to 64 characters
    // in a CN, so an empty or longer first host ends in an exception here.
    X509_NAME *subject = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char *>(name.constData()),
                                     static_cast<int>(name.size()), -1, 0)
              == 1,
          "cannot set the name");
    check(X509_set_pubkey(cert.get(), key) == 1, "cannot set the key");
    return cert;
}

// Has to be the last change to a certificate, since the signature covers its names, key and
// extensions. X509_sign returns the signature's size, hence the test for more than zero.
void sign(X509 *cert, EVP_PKEY *issuerKey)
{
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "cannot sign");
}

// A null `issuer` and `issuerKey` mean self-signed: the new certificate and its own key step in.
// Pass both or neither, or the issuer name and the signature would not belong together.
Identity makeLeaf(X509 *issuer, EVP_PKEY *issuerKey, const QStringList &hosts, int days)
{
    if (hosts.isEmpty())
        throw std::invalid_argument("TlsCert: a server certificate needs at least one host");
    Key key = newKey();
    Cert cert = newCertificate(key.get(), hosts.first(), days);
    if (!issuer)
        issuer = cert.get();
    if (!issuerKey)
        issuerKey = key.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) == 1, "cannot set the issuer");
    addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature,keyAgreement");
    addExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
    // Copies the issuer's subject key identifier. When self-signed, `issuer` is this same
    // certificate, so the "hash" line must come first; "always" turns a missing identifier into an
    // error.
    addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    addHosts(cert.get(), hosts);
    sign(cert.get(), issuerKey);
    return toIdentity(cert.get(), key.get());
}

} // namespace

Identity makeAuthority(const QString &commonName, int days)
{
    Key key = newKey();
    Cert cert = newCertificate(key.get(), commonName, days);
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1, "cannot set the issuer");
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    addExtension(cert.get(), cert.get(), NID_authority_key_identifier, "keyid:always");
    sign(cert.get(), key.get());
    return toIdentity(cert.get(), key.get());
}

Identity makeSelfSigned(const QStringList &hosts, int days)
{
    return makeLeaf(nullptr, nullptr, hosts, days);
}

Identity makeSigned(const Identity &authority, const QStringList &hosts, int days)
{
    // PEM text is the bridge from Qt to OpenSSL objects. An empty Identity parses to null and ends
    // in std::invalid_argument, which a handler for std::runtime_error does not catch.
    Cert issuer = readCertificate(authority.certificate.toPem());
    Key issuerKey = readKey(authority.key.toPem());
    if (!issuer || !issuerKey)
        throw std::invalid_argument("TlsCert: the authority has no certificate or key");
    return makeLeaf(issuer.get(), issuerKey.get(), hosts, days);
}

QString fingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

namespace {

// QSaveFile writes to a temporary file and renames it over `path` in commit, so an exception
// before that leaves an existing file untouched.
void writeFile(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("TlsCert: cannot write " + path.toStdString());
    // Restrict before the content goes in, so the key is never readable by others.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("TlsCert: cannot restrict " + path.toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("TlsCert: cannot write " + path.toStdString());
}

} // namespace

// Each file is replaced as a whole, but not the pair: if the second write throws, the new key
// stands beside the old certificate or none, and load then gives none.
void save(const Identity &identity, const QString &certPath, const QString &keyPath)
{
    writeFile(keyPath, identity.key.toPem(), true);
    writeFile(certPath, identity.certificate.toPem(), false);
}

std::optional<Identity> load(const QString &certPath, const QString &keyPath)
{
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    Cert cert = readCertificate(certFile.readAll());
    Key key = readKey(keyFile.readAll());
    // The null tests come first because the type query needs a real key. Curves other than P-256
    // pass too; other key types are refused because toIdentity builds the QSslKey as EC.
    if (!cert || !key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC)
        return std::nullopt;
    const bool matches = X509_check_private_key(cert.get(), key.get()) == 1;
    ERR_clear_error();
    if (!matches)
        return std::nullopt;
    try {
        return toIdentity(cert.get(), key.get());
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}

} // namespace TlsCert
