#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <array>
#include <optional>

// A file kept on the shelf by its path; nothing is copied.
struct VelkFile {
    VelkFile() = default;
    VelkFile(QUuid fileId, QString filePath) : id(std::move(fileId)), path(std::move(filePath)) {}

    QUuid id = QUuid::createUuid();
    QString path;

    QUrl url() const;     // local file URL of `path`
    QString name() const; // last path component; a folder's trailing slash is ignored

    friend bool operator==(const VelkFile& a, const VelkFile& b) { return a.id == b.id && a.path == b.path; }

    // The stored form: a compact JSON array of {"id", "path"} objects.
    static QByteArray encodeList(const QList<VelkFile>& files);
    // Nothing when the data is not such an array, or any element lacks a member,
    // has one of the wrong type or carries a malformed id.
    static std::optional<QList<VelkFile>> decodeList(const QByteArray& json);
};
size_t qHash(const VelkFile& file, size_t seed = 0) noexcept;

// One line of the to-do list. Found by `id` alone; no equality.
struct VelkTask {
    QUuid id = QUuid::createUuid();
    QString title;
    bool done = false;

    static QByteArray encodeList(const QList<VelkTask>& tasks);
    static std::optional<QList<VelkTask>> decodeList(const QByteArray& json);
};

// A calendar event as the panel shows it; never stored.
struct VelkEvent {
    QString id;
    QString name;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString location;
};

// A file of the Downloads folder; never stored. Its identity is its path.
struct VelkDownload {
    QString path;
    QString name;
    QDateTime date;
    bool isPartial = false;

    const QString& id() const { return path; }
};

// The expanded panel's tabs, in tab-bar order. The title is the identity.
class VelkTab {
public:
    enum Case : quint8 { media, shelf, clipboard, notes, tasks, focus, calendar, downloads, mirror, settings };

    constexpr VelkTab(Case c = media) : case_(c) {}
    constexpr operator Case() const { return case_; }

    // The tab whose title is exactly `title`, else nothing.
    static std::optional<VelkTab> fromRawValue(QStringView title);
    static const std::array<VelkTab, 10>& allCases();

    QString rawValue() const; // the English title, also the localisation key
    QString id() const { return rawValue(); }
    QString symbol() const; // system symbol name drawn in the tab bar

private:
    Case case_;
};
size_t qHash(VelkTab tab, size_t seed = 0) noexcept;
