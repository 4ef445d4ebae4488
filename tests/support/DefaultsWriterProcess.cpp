#include "platform/Services.h"
#include "platform/linux/JsonFileDefaults.h"

#include <QCoreApplication>
#include <cstdio>

// Usage: velk_defaults_writer <settings file> <note>
// Stores the note with a write delay far longer than any test, says "ready" and runs
// until it is told to quit: only saving on quit can bring the note to the file.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    platform::quitOnTerminationSignals();
    // Never destroyed, like the application's own services.
    auto* defaults = new platform::linux_::JsonFileDefaults(QString::fromLocal8Bit(argv[1]), std::chrono::hours(1));
    defaults->setString(QStringLiteral("velk.note"), QString::fromLocal8Bit(argv[2]));
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
