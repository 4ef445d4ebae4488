#include "platform/Services.h"
#include "platform/linux/JsonFileDefaults.h"
#include "store/StoredNote.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Usage: velk_defaults_writer <settings file> <note> [before-loop | exit]
// Types the note (an edit the settings have not been handed yet) into settings with a
// write delay far longer than any test, says "ready" and runs until it is told to quit:
// only saving on the way out can bring the note to the file.
// With "before-loop" it says "ready" and then never reaches its event loop, like a
// start-up that is stuck; with "exit" its event loop ends the process by exit(1), as Qt
// does when the X connection is lost.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    platform::quitOnTerminationSignals();
    // Never destroyed, like the application's own services.
    auto* defaults = new platform::linux_::JsonFileDefaults(QString::fromLocal8Bit(argv[1]), std::chrono::hours(1));
    auto* note = new StoredNote(*defaults, QStringLiteral("velk.note"));
    note->edit(0, 0, QString::fromLocal8Bit(argv[2]));
    const auto ready = [] {
        std::puts("ready");
        std::fflush(stdout);
    };
    if (argc == 4 && std::strcmp(argv[3], "before-loop") == 0) {
        ready();
        for (;;)
            ::pause();
    }
    QTimer::singleShot(0, &app, ready);
    if (argc == 4 && std::strcmp(argv[3], "exit") == 0)
        QTimer::singleShot(100, &app, [] { std::exit(1); });
    return app.exec();
}
