/*
 * Checks an Ed25519 signature over the downloaded bytes with OpenSSL's EVP interface.
 */
#include "platform/linux/updates/UpdateSignature.h"

#include "platform/StrictBase64.h"

#include <memory>
#include <openssl/evp.h>

namespace platform::linux_ {

bool verifyUpdateSignature(const QByteArray& publicKey, const QByteArray& signatureBase64, const QByteArray& message)
{
    const auto signature = platform::decodeStrictBase64(signatureBase64);
    // The strict decode and the size checks reject malformed input before OpenSSL is called.
    if (publicKey.size() != 32 || !signature || signature->size() != 64)
        return false;
    // The unique_ptr deleters free the key and context on every return path.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest argument is null and the message is verified
    // in one EVP_DigestVerify call.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a result of exactly 1 counts as valid; 0 and negative error codes both return false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
                            size_t(signature->size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace platform::linux_
