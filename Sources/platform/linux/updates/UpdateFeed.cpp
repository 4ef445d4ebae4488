/*
 * Reads the RSS update feed into UpdateItem values and parses dotted versions for comparison.
 * parseUpdateFeed() walks the XML once, gathering title, description and the first enclosure of
 * each item into a RawItem, and usable() turns each finished one into an UpdateItem or drops it.
 * newestUpdateItem() then picks the highest version from the result.
 */
#include "platform/linux/updates/UpdateFeed.h"

#include <QXmlStreamReader>

namespace platform::linux_ {

std::optional<UpdateVersion> UpdateVersion::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    UpdateVersion v;
    for (const QStringView part : QStringView(trimmed).split(QLatin1Char('.'))) {
        // Rejects empty parts ("1..2", "1.") and limits each part to 18 digits, so the value stays
        // below 10^18 and cannot overflow quint64.
        if (part.isEmpty() || part.size() > 18)
            return std::nullopt;
        quint64 value = 0;
        for (const QChar c : part) {
            // Only ASCII digits are allowed: "v1.2" or "1.2-beta" makes the whole version
            // unusable.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + quint64(c.unicode() - '0');
        }
        v.parts_.push_back(value);
    }
    // "1.2.0" becomes [1, 2] and equals "1.2"; "0" becomes an empty list.
    while (!v.parts_.empty() && v.parts_.back() == 0)
        v.parts_.pop_back();
    return v;
}

namespace {

QString attribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    // QXmlStreamAttribute::name() is the local name, so a prefixed attribute matches too; the
    // first match is used.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name)
            return a.value().toString().trimmed();
    return {};
}

struct RawItem {
    QString title;
    QString notes;
    QXmlStreamAttributes enclosure;
    bool hasEnclosure = false;
};

std::optional<UpdateItem> usable(const RawItem& raw)
{
    if (!raw.hasEnclosure)
        return std::nullopt;
    UpdateItem item;
    item.versionText = attribute(raw.enclosure, QLatin1String("version"));
    const auto version = UpdateVersion::parse(item.versionText);
    item.url = QUrl(attribute(raw.enclosure, QLatin1String("url")), QUrl::StrictMode);
    item.signature = attribute(raw.enclosure, QLatin1String("signature")).toLatin1();
    // The scheme is not checked here; fetch() refuses a non-https address at download time.
    if (!version || !item.url.isValid() || item.url.isEmpty() || item.signature.isEmpty())
        return std::nullopt;
    item.version = *version;
    item.title = raw.title;
    item.releaseNotes = raw.notes;
    bool ok = false;
    const qint64 length = attribute(raw.enclosure, QLatin1String("length")).toLongLong(&ok);
    // A missing, unparseable or negative length becomes -1, meaning undeclared.
    item.length = ok && length >= 0 ? length : -1;
    return item;
}

} // namespace

std::optional<QList<UpdateItem>> parseUpdateFeed(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QList<UpdateItem> items;
    std::optional<RawItem> current;
    bool sawRss = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // Tested before the StartElement filter because only the end of an item hands it to
        // usable(); an item still open when the document ends is dropped.
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("item") && current) {
            if (auto item = usable(*current))
                items << *item;
            current.reset();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        // The first element must be rss, otherwise the whole text is rejected.
        if (!sawRss) {
            if (name != QLatin1String("rss"))
                return std::nullopt;
            sawRss = true;
        } else if (name == QLatin1String("item")) {
            // A nested item start discards the one being gathered. Titles outside any item, such
            // as the channel's, are ignored because current is empty.
            current = RawItem{};
        } else if (current && name == QLatin1String("title")) {
            // readElementText consumes through the matching end tag and flattens child elements
            // into their text.
            current->title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (current && name == QLatin1String("description")) {
            current->notes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (current && name == QLatin1String("enclosure") && !current->hasEnclosure) {
            current->enclosure = reader.attributes();
            current->hasEnclosure = true;
        }
    }
    // Any XML error rejects the whole feed, even if items were already gathered.
    if (reader.hasError() || !sawRss)
        return std::nullopt;
    return items;
}

std::optional<UpdateItem> newestUpdateItem(const QList<UpdateItem>& items)
{
    const UpdateItem* newest = nullptr;
    for (const UpdateItem& item : items)
        if (!newest || item.version > newest->version)
            newest = &item;
    return newest ? std::optional<UpdateItem>(*newest) : std::nullopt;
}

} // namespace platform::linux_
