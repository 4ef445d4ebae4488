#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/updates/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <functional>

namespace platform::linux_ {

// What the update dialog shows: one check of the feed, then, when the user asks, the
// download of the newest version. Nothing goes over the network unless check() or
// download() is called; only https is spoken, also across redirects. A download is
// kept in memory until its signature is verified and only then written, to the
// Downloads folder; it is never opened or run. Main thread.
class UpdateCheck final : public QObject {
    Q_OBJECT

public:
    enum class State { idle, checking, upToDate, updateAvailable, downloading, saved, failed };
    enum class Problem {
        none,
        insecureAddress, // not https, or redirected to something else
        timedOut,
        unreachable,
        serverError, // an HTTP error status
        tooLarge,
        feedUnreadable,
        noUsableVersion,
        invalidKey,
        badSignature,
        notSaved,
    };

    struct Options {
        QUrl feed;
        QByteArray publicKey; // raw Ed25519 key, 32 bytes
        QString currentVersion;
        QString downloadsFolder;
        std::function<QString(const QString&)> text; // user-facing texts; English when empty
        int timeoutMs = 8000;                        // the whole feed; a download idle this long
        qint64 feedMaxBytes = 1024 * 1024;
        qint64 downloadMaxBytes = 256 * 1024 * 1024;
        QList<QSslCertificate> extraCaCertificates; // trusted besides the system's
    };

    explicit UpdateCheck(Options options, QObject* parent = nullptr);

    State state() const { return state_; }
    Problem problem() const { return problem_; }
    bool busy() const { return state_ == State::checking || state_ == State::downloading; }
    bool canDownload() const { return state_ == State::updateAvailable; }
    const std::optional<UpdateItem>& newest() const { return newest_; }
    QString savedPath() const { return savedPath_; }

    // Texts for the current state, in the chosen language.
    QString heading() const;
    QString detail() const;
    QString releaseNotes() const;
    // Any of the updater's English texts in the chosen language.
    QString text(const char* english) const;

    // Reads the feed; ignored while busy.
    void check();
    // Downloads, verifies and saves the newest version; only while one is available.
    void download();

signals:
    void changed();

private:
    // Loads `url` over https and hands the body on, or fails the check with the reason.
    void fetch(const QUrl& url, qint64 maxBytes, bool idleTimeout, void (UpdateCheck::*then)(const QByteArray&));
    void finishCheck(const QByteArray& feed);
    void finishDownload(const QByteArray& file);
    QString saveName() const;
    void setState(State state, Problem problem = Problem::none);

    Options options_;
    QNetworkAccessManager network_;
    State state_ = State::idle;
    Problem problem_ = Problem::none;
    bool failedDownloading_ = false;
    std::optional<UpdateItem> newest_;
    QString savedPath_;
};

} // namespace platform::linux_
