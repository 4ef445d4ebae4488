/*
 * Makes fresh keys and certificates with OpenSSL for tests. makeLoopbackTls makes two EC P-256
 * keys through ecKey and builds a self-signed authority and a server certificate it signs through
 * makeCertificate, which adds extensions through addExtension. pem turns each result into PEM text
 * so Qt's QSslCertificate and QSslKey can load it. TestSigningKey keeps its Ed25519 key behind the
 * private Key struct, so its header needs no OpenSSL types. A failed key generation, extension or
 * signature throws std::runtime_error through require.
 */
#include "support/TestCrypto.h"

#include <QSslKey>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Stops the test with a message as soon as an OpenSSL step fails, so later steps never run on null
// objects.
void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

Pkey ecKey()
{
    // The Pkey deleter frees the key on every path, including when require throws.
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    require(key != nullptr, "EC key");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names issuer and subject so that extensions which refer to them can be built; no
    // configuration database is used.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

Cert makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long serial,
                     bool authority)
{
    Cert cert(X509_new(), &X509_free);
    // OpenSSL counts versions from zero, so 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour before now until 24 hours after, so the certificate is already valid when
    // a test checks it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate signs itself: its issuer name is its own subject.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // A self-signed certificate passes its own key as issuerKey.
    require(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "sign certificate");
    return cert;
}

QByteArray pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The pointer refers into the BIO's buffer, so the bytes are copied into the QByteArray before
    // BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    BIO_free(bio);
    return out;
}

QByteArray pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // Written unencrypted: no cipher and no passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    BIO_free(bio);
    return out;
}

} // namespace

LoopbackTls makeLoopbackTls()
{
    const Pkey authorityKey = ecKey();
    const Cert authority =
        makeCertificate("Velk test authority", authorityKey.get(), nullptr, authorityKey.get(), 1, true);
    const Pkey serverKey = ecKey();
    // Serial 2 under the authority's name and key; the authority holds serial 1.
    const Cert server = makeCertificate("127.0.0.1", serverKey.get(), authority.get(), authorityKey.get(), 2, false);

    LoopbackTls tls;
    tls.authority = QSslCertificate(pem(authority.get()));
    // Starts from Qt's defaults and changes only the certificate, key and peer check.
    tls.server = QSslConfiguration::defaultConfiguration();
    tls.server.setLocalCertificate(QSslCertificate(pem(server.get())));
    tls.server.setPrivateKey(QSslKey(pem(serverKey.get()), QSsl::Ec));
    tls.server.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    return tls;
}

struct TestSigningKey::Key {
    Pkey pkey{nullptr, &EVP_PKEY_free};
};

TestSigningKey::TestSigningKey() : key_(std::make_unique<Key>())
{
    key_->pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    require(key_->pkey != nullptr, "Ed25519 key");
}

TestSigningKey::~TestSigningKey() = default;

QByteArray TestSigningKey::publicKey() const
{
    // An Ed25519 public key is 32 raw bytes; `size` holds the room available.
    QByteArray out(32, '\0');
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(key_->pkey.get(), reinterpret_cast<unsigned char*>(out.data()), &size);
    return out;
}

QByteArray TestSigningKey::sign(const QByteArray& message) const
{
    QByteArray out(64, '\0');
    size_t size = 64;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 signs the whole message in one call, so no digest is named.
    const bool ok =
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey.get()) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(out.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) == 1;
    // Freed before require so a throw does not leak the context.
    EVP_MD_CTX_free(context);
    require(ok && size == 64, "Ed25519 signature");
    return out;
}
