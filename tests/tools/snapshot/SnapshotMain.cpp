// Renders one surface of Velk to a PNG for review: a store on fake services, a chosen
// language and appearance, and the scene's options.
//
//   velk_snapshot --list
//   velk_snapshot <scene> --out file.png [--lang en|ar|...] [--appearance light|dark]
//                 [--set key=value]...

#include "tools/snapshot/Snapshot.h"

#include "platform/linux/DesktopAppearance.h"
#include "platform/linux/IcuDateFormatter.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Scene {
    QString description;
    SceneBuilder build;
};

std::map<QString, Scene>& scenes()
{
    static std::map<QString, Scene> all;
    return all;
}

int usage()
{
    std::fputs("usage: velk_snapshot --list | <scene> --out FILE.png [--lang CODE] [--appearance light|dark] "
               "[--set KEY=VALUE]...\n",
               stderr);
    return 2;
}

} // namespace

SceneRegistration::SceneRegistration(const char* name, const char* description, SceneBuilder build)
{
    scenes()[QString::fromUtf8(name)] = {QString::fromUtf8(description), std::move(build)};
}

int main(int argc, char* argv[])
{
    // Offscreen at device pixel ratio 2, whatever the caller's environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);

    const QStringList args = QApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("--list")) {
        for (const auto& [name, scene] : scenes())
            std::printf("%-28s %s\n", qPrintable(name), qPrintable(scene.description));
        return 0;
    }
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();
    const auto found = scenes().find(args.first());
    if (found == scenes().end()) {
        std::fprintf(stderr, "velk_snapshot: no scene \"%s\" (see --list)\n", qPrintable(args.first()));
        return 2;
    }

    QString out, language = QStringLiteral("en"), appearanceName = QStringLiteral("dark");
    QMap<QString, QString> options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 >= args.size())
            return usage();
        const QString value = args[++i];
        if (arg == QLatin1String("--out"))
            out = value;
        else if (arg == QLatin1String("--lang"))
            language = value;
        else if (arg == QLatin1String("--appearance"))
            appearanceName = value;
        else if (arg == QLatin1String("--set"))
            options.insert(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        else
            return usage();
    }
    if (out.isEmpty())
        return usage();

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    // The real appearance, so the application palette (and with it VelkPalette) follows;
    // no bus, so the desktop's preference plays no part.
    auto appearance =
        std::make_shared<platform::linux_::DesktopAppearance>(QDBusConnection(QStringLiteral("velk-no-bus")));
    platform::Services services = fakes.services();
    services.appearance = appearance;
    // Dates as ICU writes them, with the system locale of a desktop in the chosen language.
    services.dateFormatter = std::make_shared<platform::linux_::IcuDateFormatter>(
        QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
    ScopedLanguageEnvironment languageEnvironment{fakes.defaults, fakes.locale};
    fakes.defaults->setString(QStringLiteral("velk.language"), language);
    fakes.defaults->setString(QStringLiteral("velk.appearance"), appearanceName == QLatin1String("light")
                                                                     ? QStringLiteral("Light")
                                                                     : QStringLiteral("Dark"));

    VelkStore store(services);
    SnapshotContext context{store, fakes, home.path(), options};
    std::unique_ptr<QWidget> widget(found->second.build(context));
    if (!widget) {
        std::fputs("velk_snapshot: the scene built nothing\n", stderr);
        return 1;
    }
    widget->show();
    // Two turns: coalesced refreshes, then the posted palette and layout events.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    if (!widget->grab().save(out)) {
        std::fprintf(stderr, "velk_snapshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s: %dx%d points\n", qPrintable(out), widget->width(), widget->height());
    return 0;
}
