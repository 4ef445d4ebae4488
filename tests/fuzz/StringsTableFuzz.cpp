// Translation tables are read at start; a broken one must be refused, never crash.
#include "store/LocalizableStrings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto table = LocalizableStrings::parse(text, &error);
    // A refusal says why.
    if (!table && error.isEmpty())
        std::abort();
    return 0;
}
