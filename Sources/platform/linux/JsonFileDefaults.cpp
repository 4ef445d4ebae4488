#include "platform/linux/JsonFileDefaults.h"

#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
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

QJsonValue toJson(const DefaultsValue& value)
{
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QByteArray>)
                return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(v.toBase64())}};
            else
                return QJsonValue(v);
        },
        value);
}

} // namespace

JsonFileDefaults::JsonFileDefaults(QString path) : path_(std::move(path))
{
    load();
}

QString JsonFileDefaults::standardPath()
{
    return xdgConfigHome() + QStringLiteral("/velk/defaults.json");
}

void JsonFileDefaults::load()
{
    QFile file(path_);
    if (!file.exists())
        return;
    QString problem;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            values_ = doc.object();
            return;
        }
        problem = QStringLiteral("is not valid JSON");
    } else {
        problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
    }
    // Starting empty means the first write replaces the file: keep it for the user first.
    const QString aside = path_ + QStringLiteral(".corrupt");
    QFile::remove(aside);
    if (QFile::rename(path_, aside))
        std::fprintf(stderr, "velk: settings file %s %s; kept it as %s and started afresh\n", qPrintable(path_),
                     qPrintable(problem), qPrintable(aside));
    else
        std::fprintf(stderr, "velk: settings file %s %s and could not be moved aside\n", qPrintable(path_),
                     qPrintable(problem));
}

std::optional<DefaultsValue> JsonFileDefaults::value(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return fromJson(*it);
}

void JsonFileDefaults::setValue(const QString& key, const DefaultsValue& value)
{
    std::lock_guard lock(mutex_);
    values_.insert(key, toJson(value));
    persist();
}

void JsonFileDefaults::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    values_.remove(key);
    persist();
}

void JsonFileDefaults::persist()
{
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());

    QSaveFile file(path_);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray bytes = QJsonDocument(values_).toJson(QJsonDocument::Indented);
        ok = file.write(bytes) == bytes.size() && file.commit();
    }
    if (ok) {
        reportedWriteFailure_ = false;
        return;
    }
    // Keep running on what is in memory; the next write that succeeds stores everything.
    if (!reportedWriteFailure_) {
        reportedWriteFailure_ = true;
        std::fprintf(stderr, "velk: cannot write settings to %s (%s); keeping them in memory until it can\n",
                     qPrintable(path_), qPrintable(file.errorString()));
    }
}

} // namespace platform::linux_
