// A player's answer is whatever the player sends: any D-Bus types, nested any way.
#include "platform/linux/nowplaying/MprisPlayers.h"

#include <QDBusVariant>
#include <QVariantList>
#include <QVariantMap>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// MPRIS property and metadata names, plus an empty key, which key() picks instead of random text
// half the time, so nested maps also carry names a reply's reader may look for.
const char* const kKeys[] = {"PlaybackStatus", "Metadata",     "xesam:title", "xesam:artist",
                             "xesam:album",    "mpris:artUrl", "Playing",     ""};

QString text(FuzzedDataProvider& in)
{
    // At most 64 bytes; QString::fromUtf8 replaces any invalid sequence rather than refusing it,
    // so every byte string becomes some text.
    const std::string bytes = in.ConsumeRandomLengthString(64);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString key(FuzzedDataProvider& in)
{
    if (in.ConsumeBool())
        return QString::fromLatin1(in.PickValueInArray(kKeys));
    return text(in);
}

// A value as QtDBus hands it over once demarshalled.
QVariant value(FuzzedDataProvider& in, int depth)
{
    // Once the input is spent, an invalid QVariant, a case of its own beside the empty string that
    // an exhausted provider would otherwise yield.
    if (in.remaining_bytes() == 0)
        return {};
    // At depth 4 or more only the leaf cases 0 to 5 can be picked, so containers nest at most four
    // deep: value(in, 0) can wrap down to depth 4, where no variant, map or list is made.
    switch (in.ConsumeIntegralInRange(0, depth >= 4 ? 5 : 8)) {
    case 0: return text(in);
    case 1: {
        QStringList list;
        for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
            list << text(in);
        return list;
    }
    case 2: return in.ConsumeIntegral<qint64>();
    case 3: return in.ConsumeFloatingPoint<double>();
    case 4: return in.ConsumeBool();
    case 5: {
        const std::string bytes = in.ConsumeRandomLengthString(32);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    // A variant inside a variant, as a D-Bus "v" value arrives.
    case 6: return QVariant::fromValue(QDBusVariant(value(in, depth + 1)));
    case 7: {
        QVariantMap map;
        for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n)
            map.insert(key(in), value(in, depth + 1));
        return map;
    }
    default: {
        QVariantList list;
        for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
            list << value(in, depth + 1);
        return list;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QVariantList arguments;
    // None, one or two top-level arguments, so the reply can lack the expected map or hold
    // something else in its place.
    for (int n = in.ConsumeIntegralInRange(0, 2); n > 0; --n)
        arguments << value(in, 0);
    // A signal here serves only as a message carrying the arguments handed to stateFromReply as a
    // GetAll answer.
    QDBusMessage reply =
        QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                   QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    reply.setArguments(arguments);
    const auto state = platform::linux_::mpris::stateFromReply(QStringLiteral("org.mpris.MediaPlayer2.fuzz"), reply);
    (void)state.isPlaying();
    return 0;
}
