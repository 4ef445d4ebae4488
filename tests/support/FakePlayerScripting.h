/*
 * Stands in for the scriptable players. runningApplications() and the two script runners answer
 * from tables the test fills with setRunning(), setAnswer() and setData(). Every script run goes
 * into one record that scripts(), runs() and clearScripts() read. announceChange() calls the
 * observers registered through observePlayerChanges().
 */
#pragma once

#include "platform/PlayerScripting.h"

#include <QMap>
#include <QPointer>
#include <mutex>
#include <vector>

// Players that answer scripts from a table. Scripts run on worker threads, so the
// table and the record are guarded.
class FakePlayerScripting final : public platform::PlayerScripting {
public:
    QStringList runningApplications() override
    {
        std::lock_guard lock(mutex_);
        return running_;
    }
    std::optional<QString> runScript(const QString& source) override
    {
        std::lock_guard lock(mutex_);
        scripts_ << source;
        // A script with no entry, or one set to nullopt, answers nullopt; both runners append to
        // the same record, so runs() counts text and data runs together.
        return answers_.value(source, std::nullopt);
    }
    std::optional<QByteArray> runScriptForData(const QString& source) override
    {
        std::lock_guard lock(mutex_);
        scripts_ << source;
        return data_.value(source, std::nullopt);
    }
    void observePlayerChanges(QObject* context, std::function<void()> changed) override
    {
        observers_.push_back({context, std::move(changed)});
    }

    void setRunning(QStringList running)
    {
        std::lock_guard lock(mutex_);
        running_ = std::move(running);
    }
    void setAnswer(const QString& script, std::optional<QString> answer)
    {
        std::lock_guard lock(mutex_);
        answers_[script] = std::move(answer);
    }
    void setData(const QString& script, std::optional<QByteArray> data)
    {
        std::lock_guard lock(mutex_);
        data_[script] = std::move(data);
    }
    QStringList scripts() const
    {
        std::lock_guard lock(mutex_);
        return scripts_;
    }
    // Counts exact matches in a copy taken under the lock, so the mutex is not held while
    // counting.
    int runs(const QString& script) const { return scripts().count(script); }
    void clearScripts()
    {
        std::lock_guard lock(mutex_);
        scripts_.clear();
    }
    // A player announces a change (main thread).
    void announceChange()
    {
        // An observer whose context object was destroyed is skipped, because its QPointer has gone
        // null; its entry stays in the list.
        for (auto& [context, changed] : observers_)
            if (context)
                changed();
    }

private:
    mutable std::mutex mutex_;
    QStringList running_;
    QMap<QString, std::optional<QString>> answers_;
    QMap<QString, std::optional<QByteArray>> data_;
    QStringList scripts_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers_;
};
