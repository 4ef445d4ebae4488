/*
 * Records each open, reveal and application request in order and answers the three bool calls with
 * `succeeds`, so a test can make them fail.
 */
#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>

// Remembers what was asked to open; answers with `succeeds`.
class RecordingWorkspace final : public platform::Workspace {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return succeeds;
    }
    bool reveal(const QString& path) override
    {
        revealed.append(path);
        return succeeds;
    }
    // Has no result, so `succeeds` does not touch it; each call adds one list.
    void revealFiles(const QList<QUrl>& urls) override { revealedFiles.append(urls); }
    bool openApplication(const QString& path) override
    {
        applications.append(path);
        return succeeds;
    }

    bool succeeds = true;
    QList<QUrl> opened;
    QStringList revealed;
    QList<QList<QUrl>> revealedFiles; // one list per call
    QStringList applications;
};
