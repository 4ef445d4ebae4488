#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <compare>
#include <optional>
#include <vector>

namespace platform::linux_ {

// A version of dot-separated whole numbers, compared numerically: "1.10" > "1.9",
// "1.0" == "1".
class UpdateVersion {
public:
    static std::optional<UpdateVersion> parse(const QString& text);
    auto operator<=>(const UpdateVersion&) const = default;

private:
    std::vector<quint64> parts_; // trailing zeros dropped, so equal versions compare equal
};

// The update feed is RSS 2.0 with one <item> per published version, in any order:
//
//   <rss version="2.0"><channel>
//     <item>
//       <title>Tavrholm Velk 1.2</title>               optional
//       <description>What changed…</description>       optional, shown as plain text
//       <enclosure url="https://example.org/velk-1.2.tar.gz" length="123456"
//                  version="1.2" signature="Base64 Ed25519 signature of the file's bytes"/>
//     </item>
//   </channel></rss>
//
// Attributes are matched by local name, so a namespace prefix on version and signature
// is accepted; length is optional. An item whose enclosure lacks url, version or
// signature, or whose version is not dot-separated whole numbers, is skipped.
struct UpdateItem {
    QString versionText;
    UpdateVersion version;
    QString title;
    QString releaseNotes;
    QUrl url;
    QByteArray signature; // Base64 text as in the feed
    qint64 length = -1;   // declared size in bytes, -1 when not given
};

// The usable items of a feed, or nothing when the text is not an RSS document.
std::optional<QList<UpdateItem>> parseUpdateFeed(const QByteArray& xml);

// The item with the highest version (the first of equals), or nothing for an empty list.
std::optional<UpdateItem> newestUpdateItem(const QList<UpdateItem>& items);

} // namespace platform::linux_
