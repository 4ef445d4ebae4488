#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// The bytes of strict standard Base64: padded to a multiple of four, nothing outside the
// alphabet (no line breaks or spaces); nothing when the text is not that.
inline std::optional<QByteArray> decodeStrictBase64(const QByteArray& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace platform
