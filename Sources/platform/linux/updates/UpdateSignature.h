#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QByteArray>

namespace platform::linux_ {

// True when `signatureBase64` (strict standard Base64 of 64 bytes) is a valid Ed25519
// signature of `message` by the 32-byte `publicKey`.
bool verifyUpdateSignature(const QByteArray& publicKey, const QByteArray& signatureBase64, const QByteArray& message);

} // namespace platform::linux_
