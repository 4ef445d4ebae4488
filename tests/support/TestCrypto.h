#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <memory>

// Keys and certificates made fresh for a test with OpenSSL.

// A certificate authority and a server certificate it signed for 127.0.0.1: the server
// side serves `server`, the client trusts `authority` and nothing else is turned off.
struct LoopbackTls {
    QSslCertificate authority;
    QSslConfiguration server;
};
LoopbackTls makeLoopbackTls();

// An Ed25519 key pair that signs like a release does.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    QByteArray publicKey() const;                     // the raw 32 bytes
    QByteArray sign(const QByteArray& message) const; // the raw 64 bytes

private:
    struct Key;
    std::unique_ptr<Key> key_;
};
