#include "platform/linux/JsonFileDefaults.h"

#include "platform/linux/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::linux_ {
namespace {

std::optional<DefaultsValue> fromJson(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        const QVariant v = json.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong();
        return json.toDouble();
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        const QJsonValue data = o.value(QStringLiteral("data"));
        if (o.size() != 1 || !data.isString())
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    default:
        return std::nullopt;
    }
}

// The file is written by hand rather than through a QJsonObject: building one copies
// every value again, which for a long note or list costs more than the writing.
void appendString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    for (const char* p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        }
        }
    }
    out.append(run, end - run);
    out += '"';
}

void appendValue(QByteArray& out, const DefaultsValue& value)
{
    if (const bool* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const qint64* i = std::get_if<qint64>(&value)) {
        out += QByteArray::number(*i);
    } else if (const double* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) {
            out += "null"; // JSON has no infinity or NaN
            return;
        }
        out += QByteArray::number(*d, 'g', QLocale::FloatingPointShortest);
    } else if (const QString* s = std::get_if<QString>(&value)) {
        appendString(out, *s);
    } else {
        out += "{\n        \"data\": \"";
        out += std::get<QByteArray>(value).toBase64();
        out += "\"\n    }";
    }
}

void appendForeign(QByteArray& out, const QJsonValue& value)
{
    // A lone value has no document of its own: write it as the one element of an array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out += wrapped.mid(1, wrapped.size() - 2);
}

QByteArray serialise(const QHash<QString, DefaultsValue>& values, const QJsonObject& foreign)
{
    QStringList keys = values.keys() + foreign.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray out;
    out += '{';
    for (qsizetype i = 0; i < keys.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        appendString(out, keys[i]);
        out += ": ";
        const auto it = values.constFind(keys[i]);
        if (it != values.constEnd())
            appendValue(out, *it);
        else
            appendForeign(out, foreign.value(keys[i]));
    }
    out += keys.isEmpty() ? "}\n" : "\n}\n";
    return out;
}

} // namespace

JsonFileDefaults::JsonFileDefaults(QString path, std::chrono::milliseconds writeDelay)
    : path_(std::move(path)), writeDelay_(writeDelay)
{
    load();
    writer_ = std::thread([this] { runWriter(); });
    if (auto* app = QCoreApplication::instance()) {
        quitHook_ = std::make_unique<QObject>();
        QObject::connect(app, &QCoreApplication::aboutToQuit, quitHook_.get(), [this] { flush(); }, Qt::DirectConnection);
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
    QByteArray bytes;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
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

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    QString problem;
    if (error.error != QJsonParseError::NoError) {
        problem = QStringLiteral("is not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    } else if (!doc.isObject()) {
        problem = QStringLiteral("is not a JSON object");
    } else {
        const QJsonObject members = doc.object();
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (auto typed = fromJson(it.value()))
                values_.insert(it.key(), std::move(*typed));
            else
                foreign_.insert(it.key(), it.value());
        }
        return;
    }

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
        const QString candidate = path_ + QStringLiteral(".corrupt") + (i == 0 ? QString() : QStringLiteral(".%1").arg(i));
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
    *reason = QStringLiteral("%1.corrupt to .corrupt.%2 hold earlier ones").arg(QFileInfo(path_).fileName()).arg(kCorruptCopies - 1);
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
            write(serialise(values, foreign));
            lock.lock();
        }
        // A failed write is not tried again by itself: the next change writes everything.
        saved_ = target;
        written_.notify_all();
        if (stopping_ && (saved_ == changes_ || !mayWrite_))
            return;
    }
}

bool JsonFileDefaults::write(const QByteArray& bytes)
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
            return true;
        }
        problem = file.errorString();
    }
    // Keep running on what is in memory; the next write that succeeds stores everything.
    if (!reportedWriteFailure_) {
        reportedWriteFailure_ = true;
        std::fprintf(stderr, "velk: cannot write settings to %s (%s); keeping them in memory until it can\n",
                     qPrintable(path_), qPrintable(problem));
    }
    return false;
}

} // namespace platform::linux_
