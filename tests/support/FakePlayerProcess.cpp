// A media player of its own process, for runs of the whole application: it owns
// org.mpris.MediaPlayer2.<name> on the session bus and plays one track until it is
// ended by a signal. Player calls it receives are printed, one a line, and the number of
// property reads so far whenever it grows ("reads 3").
//   velk_fake_player [name] [title]
#include "support/FakeMprisPlayer.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString name = args.value(1, QStringLiteral("velkfake"));
    const QString title = args.value(2, QStringLiteral("Blue in Green"));
    FakeMprisPlayer player(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
    if (!player.isRegistered()) {
        std::fprintf(stderr, "velk_fake_player: cannot own %s on the session bus\n", qPrintable(player.busName()));
        return 1;
    }
    player.setMetadata(QVariantMap{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/velk/track/1"))},
        {QStringLiteral("xesam:title"), title},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Miles Davis")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Kind of Blue")},
    });
    player.setStatus(QStringLiteral("Playing"));
    player.announceChange();
    std::printf("playing %s\n", qPrintable(player.busName()));
    std::fflush(stdout);
    // Calls arrive on the player's own thread; report them from here.
    qsizetype reported = 0;
    int reads = 0;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const QStringList calls = player.calls();
        for (; reported < calls.size(); ++reported)
            std::printf("call %s\n", qPrintable(calls.at(reported)));
        if (player.reads() != reads)
            std::printf("reads %d\n", reads = player.reads());
        std::fflush(stdout);
    });
    report.start(100);
    return app.exec();
}
