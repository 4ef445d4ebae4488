/*
 * Keeps a registry of named snapshot scenes, each with a description and a builder, and renders
 * one scene on request. `renderSnapshot` looks the scene up and makes a temporary folder the
 * `HOME`. It starts from fake services, then swaps in a bus-less desktop appearance, a
 * `SnapshotShortcutsTool` and an ICU date formatter, and writes the language and appearance
 * defaults. Only then does it build a `VelkStore` and the scene's widget on it. The widget is
 * shown, the event loop is run three times, and the caller's `use` gets the widget and its grabbed
 * image before all of them are destroyed on return.
 */
#include "tools/snapshot/SnapshotRender.h"

#include "platform/linux/DesktopAppearance.h"
#include "platform/linux/IcuDateFormatter.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"
#include "tools/snapshot/Snapshot.h"
#include "tools/snapshot/SnapshotShortcutsTool.h"

#include <QApplication>
#include <QDBusConnection>
#include <QWidget>
#include <map>
#include <memory>

namespace {

// A registered scene: the text that `snapshotScenes` lists, and the builder `renderSnapshot` calls
// with the context.
struct Scene {
    QString description;
    SceneBuilder build;
};

std::map<QString, Scene>& scenes()
{
    // A function-local static is constructed on first call, so registrations made during static
    // initialisation do not depend on the order in which files are initialised.
    static std::map<QString, Scene> all;
    return all;
}

} // namespace

SceneRegistration::SceneRegistration(const char* name, const char* description, SceneBuilder build)
{
    // A second registration under the same name replaces the first.
    scenes()[QString::fromUtf8(name)] = {QString::fromUtf8(description), std::move(build)};
}

QMap<QString, QString> snapshotScenes()
{
    QMap<QString, QString> all;
    for (const auto& [name, scene] : scenes())
        all.insert(name, scene.description);
    return all;
}

bool renderSnapshot(const SnapshotRequest& request, const std::function<void(QWidget&, const QImage&)>& use,
                    QString* error)
{
    // Names must match exactly; an unknown name fails before any environment is set up.
    const auto found = scenes().find(request.scene);
    if (found == scenes().end()) {
        if (error)
            *error = QStringLiteral("no scene \"%1\" (see --list)").arg(request.scene);
        return false;
    }

    // Locals are destroyed in reverse order, so the widget, then the store, then the services go
    // before the home folder and its `HOME` setting.
    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    // The real appearance, so the application palette (and with it VelkPalette) follows;
    // no bus, so the desktop's preference plays no part.
    auto appearance =
        std::make_shared<platform::linux_::DesktopAppearance>(QDBusConnection(QStringLiteral("velk-no-bus")));
    // Start from the fakes and replace three of them; the fakes still supply everything else.
    platform::Services services = fakes.services();
    services.appearance = appearance;
    auto shortcuts = std::make_shared<SnapshotShortcutsTool>();
    // The date formatter below takes the language tag with underscores, so "pt-BR" is passed as
    // "pt_BR".
    services.shortcutsTool = shortcuts;
    // Dates as ICU writes them, with the system locale of a desktop in the chosen language.
    services.dateFormatter = std::make_shared<platform::linux_::IcuDateFormatter>(
        QString(request.language).replace(QLatin1Char('-'), QLatin1Char('_')));
    ScopedLanguageEnvironment languageEnvironment{fakes.defaults, fakes.locale};
    // Both defaults are written before `VelkStore` is constructed below.
    fakes.defaults->setString(QStringLiteral("velk.language"), request.language);
    fakes.defaults->setString(QStringLiteral("velk.appearance"),
                              request.light ? QStringLiteral("Light") : QStringLiteral("Dark"));

    VelkStore store(services);
    SnapshotContext context{store, fakes, *shortcuts, home.path(), request.options};
    // The builder gets the store, the fakes, the shortcuts tool, the home path and the request's
    // options; the widget is owned here and deleted on return, so `use` must not keep it.
    std::unique_ptr<QWidget> widget(found->second.build(context));
    if (!widget) {
        if (error)
            *error = QStringLiteral("the scene built nothing");
        return false;
    }
    widget->show();
    // Three turns: coalesced refreshes, then the posted palette and layout events.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    // The grab is taken after showing and settling, and `use` runs while the widget still exists.
    use(*widget, widget->grab().toImage());
    return true;
}
