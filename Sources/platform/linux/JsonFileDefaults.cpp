#include "platform/linux/JsonFileDefaults.h"

#include "platform/linux/DefaultsFileFormat.h"
#include "platform/linux/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace platform::linux_ {

JsonFileDefaults::JsonFileDefaults(QString path, std::chrono::milliseconds writeDelay)
    : path_(std::move(path)), writeDelay_(writeDelay)
{
    load();
    writer_ = std::thread([this] { runWriter(); });
    if (auto* app = QCoreApplication::instance()) {
        quitHook_ = std::make_unique<QObject>();
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, quitHook_.get(), [this] { flush(); }, Qt::DirectConnection);
    }
}

JsonFileDefaults::~JsonFileDefaults()
{
    quitHook_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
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
        std::fprintf(stderr, "velk: no folder for the settings file: XDG_CONFIG_HOME and HOME are not set and the "
                             "password database has no home folder for this user; settings are kept in memory only\n");
        return;
    }
    QFile file(path_);
    if (!file.exists())
        return;
    const std::optional<QByteArray> bytes = defaults_file::readAll(file);
    if (!bytes) {
        // Its settings may come back once it can be read (a permission put right):
        // writing defaults over it would lose them for good.
        mayWrite_ = false;
        std::fprintf(stderr,
                     "velk: cannot read settings file %s (%s); running on defaults and leaving the file as it is, "
                     "so settings changed now are not saved\n",
                     qPrintable(path_), qPrintable(file.errorString()));
        return;
    }
    file.close();

    auto contents = defaults_file::parse(*bytes);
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
        std::fprintf(stderr, "velk: settings file %s %s; kept it as %s and started afresh\n", qPrintable(path_),
                     qPrintable(problem), qPrintable(aside));
    } else {
        mayWrite_ = false;
        std::fprintf(stderr,
                     "velk: settings file %s %s and cannot be kept aside (%s); running on defaults and leaving the "
                     "file as it is, so settings changed now are not saved\n",
                     qPrintable(path_), qPrintable(problem), qPrintable(reason));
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
    if (!mayWrite_ || due_)
        return;
    due_ = std::chrono::steady_clock::now() + writeDelay_;
    wake_.notify_all();
}

void JsonFileDefaults::flush()
{
    std::unique_lock lock(mutex_);
    const quint64 target = changes_;
    if (!mayWrite_ || saved_ >= target)
        return;
    flushRequested_ = true;
    wake_.notify_all();
    written_.wait(lock, [&] { return saved_ >= target; });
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
            write(defaults_file::serialise(values, foreign));
            lock.lock();
        }
        // A failed write is not tried again by itself: the next change writes everything.
        saved_ = target;
        written_.notify_all();
        if (stopping_ && (saved_ == changes_ || !mayWrite_))
            return;
    }
}

void JsonFileDefaults::write(const QByteArray& bytes)
{
    QString problem;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem = QStringLiteral("cannot create the folder %1").arg(folder);
    } else {
        QSaveFile file(path_);
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ok = file.write(bytes) == bytes.size() && file.commit();
        }
        if (ok) {
            reportedWriteFailure_ = false;
            return;
        }
        problem = file.errorString();
    }
    // Keep running on what is in memory; the next write that succeeds stores everything.
    if (!reportedWriteFailure_) {
        reportedWriteFailure_ = true;
        std::fprintf(stderr, "velk: cannot write settings to %s (%s); keeping them in memory until it can\n",
                     qPrintable(path_), qPrintable(problem));
    }
}

} // namespace platform::linux_
