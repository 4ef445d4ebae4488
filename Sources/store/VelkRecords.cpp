#include "store/VelkRecords.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// Exactly the 36-character hyphenated form, in either letter case. Anchored at the very
// end: "$" would also match before a final line break, which QUuid then ignores.
std::optional<QUuid> uuidFromJson(const QJsonValue& value)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

// Compact JSON with every forward slash escaped. A slash can only occur inside a
// string of the compact output, where "\/" is its valid escape.
QByteArray writeArray(const QJsonArray& array)
{
    QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    bytes.replace('/', QByteArrayLiteral("\\/"));
    return bytes;
}

std::optional<QJsonArray> readArray(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

// Decodes every element or nothing at all.
template <class Record, class DecodeOne>
std::optional<QList<Record>> decodeAll(const QByteArray& json, DecodeOne decodeOne)
{
    const auto array = readArray(json);
    if (!array)
        return std::nullopt;
    QList<Record> records;
    records.reserve(array->size());
    for (const QJsonValue& element : *array) {
        if (!element.isObject())
            return std::nullopt;
        auto record = decodeOne(element.toObject());
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace

QUrl VelkFile::url() const { return QUrl::fromLocalFile(path); }

QString VelkFile::name() const
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 || p.size() == 1) ? p : p.mid(slash + 1);
}

QByteArray VelkFile::encodeList(const QList<VelkFile>& files)
{
    QJsonArray array;
    for (const VelkFile& f : files)
        array.append(QJsonObject{{QStringLiteral("id"), uuidText(f.id)}, {QStringLiteral("path"), f.path}});
    return writeArray(array);
}

std::optional<QList<VelkFile>> VelkFile::decodeList(const QByteArray& json)
{
    return decodeAll<VelkFile>(json, [](const QJsonObject& o) -> std::optional<VelkFile> {
        const auto id = uuidFromJson(o.value(QStringLiteral("id")));
        const QJsonValue path = o.value(QStringLiteral("path"));
        if (!id || !path.isString())
            return std::nullopt;
        return VelkFile{*id, path.toString()};
    });
}

size_t qHash(const VelkFile& file, size_t seed) noexcept
{
    return qHashMulti(seed, file.id, file.path);
}

QByteArray VelkTask::encodeList(const QList<VelkTask>& tasks)
{
    QJsonArray array;
    for (const VelkTask& t : tasks)
        array.append(QJsonObject{
            {QStringLiteral("id"), uuidText(t.id)}, {QStringLiteral("title"), t.title}, {QStringLiteral("done"), t.done}});
    return writeArray(array);
}

std::optional<QList<VelkTask>> VelkTask::decodeList(const QByteArray& json)
{
    return decodeAll<VelkTask>(json, [](const QJsonObject& o) -> std::optional<VelkTask> {
        const auto id = uuidFromJson(o.value(QStringLiteral("id")));
        const QJsonValue title = o.value(QStringLiteral("title"));
        const QJsonValue done = o.value(QStringLiteral("done"));
        if (!id || !title.isString() || !done.isBool())
            return std::nullopt;
        return VelkTask{*id, title.toString(), done.toBool()};
    });
}

namespace {

struct TabInfo {
    const char* title;
    const char* symbol;
};

constexpr std::array<TabInfo, 10> kTabs{{
    {"Music", "music.note"},
    {"Shelf", "tray.full"},
    {"Clipboard", "doc.on.clipboard"},
    {"Notes", "note.text"},
    {"To-dos", "checkmark.circle"},
    {"Focus", "timer"},
    {"Calendar", "calendar"},
    {"Downloads", "arrow.down.circle"},
    {"Mirror", "camera"},
    {"Settings", "gearshape"},
}};

} // namespace

std::optional<VelkTab> VelkTab::fromRawValue(QStringView title)
{
    for (VelkTab tab : allCases())
        if (title == QLatin1String(kTabs[tab].title))
            return tab;
    return std::nullopt;
}

const std::array<VelkTab, 10>& VelkTab::allCases()
{
    static constexpr std::array<VelkTab, 10> all{media, shelf, clipboard, notes, tasks,
                                                  focus, calendar, downloads, mirror, settings};
    return all;
}

QString VelkTab::rawValue() const { return QString::fromLatin1(kTabs[case_].title); }
QString VelkTab::symbol() const { return QString::fromLatin1(kTabs[case_].symbol); }

size_t qHash(VelkTab tab, size_t seed) noexcept { return qHash(tab.rawValue(), seed); }
