#pragma once

#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/LocalFolders.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <memory>

// The real folders, listed in the caller's turn and never watched: the store then
// rescans on its timed rule, which the tests drive with the manual clock.
class UnwatchedFolders final : public platform::Folders {
public:
    QString home() const override { return folders_.home(); }
    std::optional<QList<File>> regularFiles(const QString& folder) const override
    {
        return folders_.regularFiles(folder);
    }

private:
    platform::linux_::LocalFolders folders_;
};

// A store on fake services, but for the Downloads scan, which reads the real folder
// in a temporary HOME (so it sees only what the test puts there; `realFolders` also
// lists on a worker and watches the folder, as the application does). `useDefaultsFile` switches the defaults to the
// real JSON file, holding `content` when given. VelkLanguage reads the same defaults as
// the store, as it does in the app, and never the user's own settings file.
class StoreFixture : public ::testing::Test {
protected:
    std::unique_ptr<VelkStore> makeStore()
    {
        platform::Services s = fakes.services();
        if (realFolders)
            s.folders = std::make_shared<platform::linux_::LocalFolders>();
        else
            s.folders = std::make_shared<UnwatchedFolders>();
        if (defaultsFile)
            s.defaults = defaultsFile;
        return std::make_unique<VelkStore>(s);
    }

    std::shared_ptr<platform::linux_::JsonFileDefaults> useDefaultsFile(const QByteArray& content = {})
    {
        const QString path = config.file(QStringLiteral("velk/defaults.json"));
        QFile::remove(path);
        if (!content.isEmpty())
            config.write(QStringLiteral("velk/defaults.json"), content);
        defaultsFile = std::make_shared<platform::linux_::JsonFileDefaults>(path);
        language.use(defaultsFile, fakes.locale);
        return defaultsFile;
    }

    // What the file holds now, read by a fresh reader as the next launch would.
    platform::linux_::JsonFileDefaults reopenDefaults() const
    {
        defaultsFile->flush();
        return platform::linux_::JsonFileDefaults(defaultsFile->path());
    }

    QString downloads() const { return home.file(QStringLiteral("Downloads")); }

    // Runs the event loop until the store's reads on workers have landed.
    static void settle(const VelkStore& store)
    {
        QDeadlineTimer deadline(5000);
        while (store.isReading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(store.isReading());
    }

    bool realFolders = false;

    TempFolder home;
    TempFolder config;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::shared_ptr<platform::linux_::JsonFileDefaults> defaultsFile;
};
