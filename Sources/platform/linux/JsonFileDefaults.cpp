#include "platform/linux/JsonFileDefaults.h"

#include "platform/LogCategories.h"
#include "platform/linux/DefaultsFileFormat.h"
#include "platform/linux/WholeFileWrite.h"
#include "platform/linux/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdlib>

namespace platform::linux_ {
namespace {

// Every live instance, for the ends of the process that skip the normal quit.
std::mutex liveMutex;
std::vector<JsonFileDefaults*>& live()
{
    static auto* instances = new std::vector<JsonFileDefaults*>; // outlives every exit handler
    return *instances;
}

} // namespace

JsonFileDefaults::JsonFileDefaults(QString path, std::chrono::milliseconds writeDelay)
    : path_(std::move(path)), writeDelay_(writeDelay)
{
    load();
    if (!mayWrite_)
        saveState_ = SaveState::failed;
    if (auto* app = QCoreApplication::instance()) {
        mainThreadHook_ = std::make_unique<QObject>();
        mainThreadHook_->moveToThread(app->thread());
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, mainThreadHook_.get(), [this] { flush(); }, Qt::DirectConnection);
    }
    writer_ = std::thread([this] { runWriter(); });
    std::lock_guard lock(liveMutex);
    if (live().empty()) {
        // exit() (Qt's own when the X connection is lost) runs no quit handler.
        static const bool registered = std::atexit(&JsonFileDefaults::flushAll) == 0;
        (void)registered;
    }
    live().push_back(this);
}

JsonFileDefaults::~JsonFileDefaults()
{
    {
        std::lock_guard lock(liveMutex);
        std::erase(live(), this);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
    // After the writer: its last news of the save state may still be on the way here.
    mainThreadHook_.reset();
}

void JsonFileDefaults::flushAll()
{
    std::lock_guard lock(liveMutex);
    for (JsonFileDefaults* defaults : live())
        defaults->flush();
}

QString JsonFileDefaults::standardPath()
{
    const QString config = xdgConfigHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("/velk/defaults.json");
}

void JsonFileDefaults::load()
{
    if (path_.isEmpty()) {
        mayWrite_ = false;
        qCWarning(settingsLog, "no folder for the settings file: XDG_CONFIG_HOME and HOME are not set and the "
                               "password database has no home folder for this user; settings are kept in memory only");
        return;
    }
    const defaults_file::FileRead read = defaults_file::readFile(path_, kMaxFileBytes);
    if (read.outcome == defaults_file::FileRead::Outcome::absent)
        return;
    if (read.outcome == defaults_file::FileRead::Outcome::refused) {
        // Its settings may come back once it can be read (a permission put right), and
        // a FIFO or device is someone's on purpose: writing over it would lose them for good.
        mayWrite_ = false;
        qCWarning(settingsLog,
                  "cannot read settings file %s (%s); running on defaults and leaving the file as it is, so settings "
                  "changed now are not saved",
                  qUtf8Printable(path_), qUtf8Printable(read.problem));
        return;
    }

    auto contents = defaults_file::parse(read.bytes);
    if (auto* members = std::get_if<defaults_file::Contents>(&contents)) {
        values_ = std::move(members->values);
        foreign_ = std::move(members->foreign);
        return;
    }
    const QString problem = std::get<QString>(contents);

    // Starting empty means the next write replaces the file: keep it for the user first.
    QString aside;
    QString reason;
    if (setAside(&aside, &reason)) {
        qCWarning(settingsLog, "settings file %s %s; kept it as %s and started afresh", qUtf8Printable(path_),
                  qUtf8Printable(problem), qUtf8Printable(aside));
    } else {
        mayWrite_ = false;
        qCWarning(settingsLog,
                  "settings file %s %s and cannot be kept aside (%s); running on defaults and leaving the file as it "
                  "is, so settings changed now are not saved",
                  qUtf8Printable(path_), qUtf8Printable(problem), qUtf8Printable(reason));
    }
}

bool JsonFileDefaults::setAside(QString* aside, QString* reason) const
{
    for (int i = 0; i < kCorruptCopies; ++i) {
        const QString candidate =
            path_ + QStringLiteral(".corrupt") + (i == 0 ? QString() : QStringLiteral(".%1").arg(i));
        const QFileInfo info(candidate);
        if (info.exists() || info.isSymLink())
            continue;
        // rename() never replaces an existing file, so a copy made meanwhile is safe too.
        QFile file(path_);
        if (file.rename(candidate)) {
            *aside = candidate;
            return true;
        }
        if (QFileInfo::exists(candidate))
            continue;
        *reason = file.errorString();
        return false;
    }
    *reason = QStringLiteral("%1.corrupt to .corrupt.%2 hold earlier ones")
                  .arg(QFileInfo(path_).fileName())
                  .arg(kCorruptCopies - 1);
    return false;
}

std::optional<DefaultsValue> JsonFileDefaults::value(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

void JsonFileDefaults::setValue(const QString& key, const DefaultsValue& value)
{
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    foreign_.remove(key);
    markChanged();
}

void JsonFileDefaults::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    values_.remove(key);
    foreign_.remove(key);
    markChanged();
}

void JsonFileDefaults::markChanged()
{
    ++changes_;
    // While a retry waits, its time stands: a failing disk is not hammered per keystroke.
    if (!mayWrite_ || due_)
        return;
    due_ = std::chrono::steady_clock::now() + writeDelay_;
    wake_.notify_all();
}

bool JsonFileDefaults::flush()
{
    runHandOvers();
    std::unique_lock lock(mutex_);
    const quint64 target = changes_;
    if (!mayWrite_)
        return saved_ >= target;
    if (saved_ >= target)
        return true;
    const quint64 attempted = attempts_;
    flushRequested_ = true;
    wake_.notify_all();
    // An attempt already under way may predate the last changes: wait for one that holds them.
    written_.wait(lock, [&] { return saved_ >= target || (attempts_ > attempted && lastTried_ >= target); });
    return saved_ >= target;
}

void JsonFileDefaults::runWriter()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || flushRequested_ || due_; });
        if (!stopping_ && !flushRequested_)
            wake_.wait_until(lock, *due_, [this] { return stopping_ || flushRequested_; });
        flushRequested_ = false;
        due_.reset();
        const quint64 target = changes_;
        if (mayWrite_ && saved_ != target) {
            // Copies share their texts and data with the originals: taking them costs
            // a handful of keys, and the serialising happens outside the lock.
            const QHash<QString, DefaultsValue> values = values_;
            const QJsonObject foreign = foreign_;
            lock.unlock();
            const std::optional<SaveState> failed = write(defaults_file::serialise(values, foreign));
            lock.lock();
            ++attempts_;
            lastTried_ = target;
            if (!failed) {
                saved_ = target;
                nextRetry_ = kFirstRetry;
                setSaveState(SaveState::ok);
            } else {
                setSaveState(*failed);
                if (!due_)
                    due_ = std::chrono::steady_clock::now() + nextRetry_;
                nextRetry_ = std::min(nextRetry_ * 2, kLongestRetry);
            }
        }
        written_.notify_all();
        if (stopping_)
            return;
    }
}

std::optional<UserDefaults::SaveState> JsonFileDefaults::write(const QByteArray& bytes)
{
    std::optional<WriteFailure> failure;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        // A plain file where the folder should be is no less permanent than a read-only one.
        const bool blocked = QFileInfo(folder).exists() || QFileInfo(folder).isSymLink();
        failure = WriteFailure{blocked ? WriteFailure::Kind::other : WriteFailure::Kind::readOnly,
                               QStringLiteral("cannot create the folder %1").arg(folder)};
    } else {
        failure = writeWholeFile(path_, bytes, {.mode = 0600});
    }
    if (!failure) {
        if (reportedWriteFailure_)
            qCWarning(settingsLog, "settings written to %s again", qUtf8Printable(path_));
        reportedWriteFailure_ = false;
        return std::nullopt;
    }
    // Keep running on what is in memory; the next write that succeeds stores everything.
    if (!reportedWriteFailure_) {
        reportedWriteFailure_ = true;
        qCWarning(settingsLog, "cannot write settings to %s (%s); keeping them in memory until it can",
                  qUtf8Printable(path_), qUtf8Printable(failure->detail));
    }
    switch (failure->kind) {
    case WriteFailure::Kind::diskFull: return SaveState::diskFull;
    case WriteFailure::Kind::readOnly: return SaveState::readOnly;
    case WriteFailure::Kind::other: return SaveState::failed;
    }
    return SaveState::failed;
}

UserDefaults::SaveState JsonFileDefaults::saveState() const
{
    std::lock_guard lock(mutex_);
    return saveState_;
}

void JsonFileDefaults::setSaveState(SaveState state)
{
    if (saveState_ == state)
        return;
    saveState_ = state;
    if (mainThreadHook_)
        QMetaObject::invokeMethod(
            mainThreadHook_.get(), [this] { notifyObservers(); }, Qt::QueuedConnection);
}

void JsonFileDefaults::observeSaveState(QObject* context, std::function<void()> changed)
{
    observers_.push_back({context, std::move(changed)});
}

void JsonFileDefaults::notifyObservers()
{
    std::erase_if(observers_, [](const Observer& o) { return o.context.isNull(); });
    // A copy: an observer may add another.
    const std::vector<Observer> observers = observers_;
    for (const Observer& o : observers) {
        if (o.context)
            QMetaObject::invokeMethod(o.context.data(), o.changed);
    }
}

} // namespace platform::linux_
