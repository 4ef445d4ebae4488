#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// One surface to render: a registered scene in a language and appearance, with the
// scene's own options.
struct SnapshotRequest {
    QString scene;
    QString language = QStringLiteral("en");
    bool light = false;
    QMap<QString, QString> options;
};

// The registered scenes, by name, with what each shows.
QMap<QString, QString> snapshotScenes();

// Builds the scene on a store with fake services in a private home, shows it, lets the
// event loop settle and hands the widget and its picture to `use` while both live.
// False, with the reason in `error`, when there is no such scene or it built nothing.
bool renderSnapshot(const SnapshotRequest& request, const std::function<void(QWidget&, const QImage&)>& use,
                    QString* error = nullptr);
