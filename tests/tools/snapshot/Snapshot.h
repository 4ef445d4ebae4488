#pragma once

#include "support/FakeServices.h"

#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class SnapshotShortcutsTool;
class VelkStore;

// What a scene is built from: a store on fake services in a private home, the language
// and appearance already applied, and the scene's own options (`--set key=value`).
struct SnapshotContext {
    VelkStore& store;
    FakeServices& fakes;
    SnapshotShortcutsTool& shortcuts; // the store's Focus scripts
    QString home;                     // the store's HOME: Downloads and files a scene makes live here
    QMap<QString, QString> options;

    QString option(const QString& key, const QString& fallback = {}) const { return options.value(key, fallback); }
    bool flag(const QString& key) const { return options.contains(key) && options.value(key) != QLatin1String("0"); }
    int number(const QString& key, int fallback) const
    {
        return options.contains(key) ? options.value(key).toInt() : fallback;
    }
};

// A scene builds the widget to render, sized as it will be shown, and returns it; the
// tool shows it, lets the event loop settle and grabs it at device pixel ratio 2.
using SceneBuilder = std::function<QWidget*(SnapshotContext&)>;

struct SceneRegistration {
    SceneRegistration(const char* name, const char* description, SceneBuilder build);
};

// Registers a scene from its own file: VELK_SNAPSHOT_SCENE("pill", "the compact pill") { ... }
#define VELK_SNAPSHOT_CONCAT_(a, b) a##b
#define VELK_SNAPSHOT_CONCAT(a, b) VELK_SNAPSHOT_CONCAT_(a, b)
#define VELK_SNAPSHOT_SCENE(name, description)                                                                         \
    static QWidget* VELK_SNAPSHOT_CONCAT(snapshotScene_, __LINE__)(SnapshotContext & context);                         \
    static const SceneRegistration VELK_SNAPSHOT_CONCAT(snapshotRegistration_, __LINE__){                              \
        name, description, VELK_SNAPSHOT_CONCAT(snapshotScene_, __LINE__)};                                            \
    static QWidget* VELK_SNAPSHOT_CONCAT(snapshotScene_, __LINE__)([[maybe_unused]] SnapshotContext & context)

// A drawn stand-in for album artwork of any size, and "WxH" read as a size.
QImage snapshotSampleArtwork(QSize size);
std::optional<QSize> snapshotSize(const QString& text);
// The artwork an "artwork" option names: "sample", "WxH" (a drawn one) or a file.
std::optional<QImage> snapshotArtwork(const QString& option);
