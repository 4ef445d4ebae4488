/*
 * Drives the updater's one feed check and optional download, and turns their outcome into the
 * texts the dialog shows. check() and download() each validate their preconditions, then call
 * fetch(), which downloads over https under a size cap and a timer and passes the body to
 * finishCheck() or finishDownload(). Every transition goes through setState(), which logs it and
 * emits changed(). The found item (newest_), the saved path and failedDownloading_ persist between
 * calls, so heading(), detail() and releaseNotes() can describe the last result. download() only
 * proceeds after a check has ended in updateAvailable.
 */
#include "platform/linux/updates/UpdateCheck.h"
#include "platform/LogCategories.h"

#include "platform/linux/WholeFileWrite.h"
#include "platform/linux/updates/UpdateSignature.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace platform::linux_ {

UpdateCheck::UpdateCheck(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

QString UpdateCheck::text(const char* english) const
{
    // With no translator set, the English text itself is returned, so callers always get something
    // displayable.
    const QString key = QString::fromUtf8(english);
    return options_.text ? options_.text(key) : key;
}

namespace {

// English names for the log only; the user sees the translated texts from detail().
const char* problemName(UpdateCheck::Problem problem)
{
    using Problem = UpdateCheck::Problem;
    switch (problem) {
    case Problem::none: return "no reason given";
    case Problem::insecureAddress: return "not an https address";
    case Problem::timedOut: return "timed out";
    case Problem::unreachable: return "server unreachable";
    case Problem::serverError: return "server error";
    case Problem::tooLarge: return "too large";
    case Problem::feedUnreadable: return "feed unreadable";
    case Problem::noUsableVersion: return "no usable version in the feed";
    case Problem::invalidKey: return "invalid public key";
    case Problem::badSignature: return "bad signature";
    case Problem::notSaved: return "could not be saved";
    }
    return "unknown";
}

} // namespace

void UpdateCheck::setState(State state, Problem problem)
{
    state_ = state;
    problem_ = problem;
    // The dialog says that it failed; the log keeps which step and why.
    if (state == State::failed)
        qCWarning(updatesLog, "update %s failed: %s", failedDownloading_ ? "download" : "check", problemName(problem));
    else
        qCDebug(updatesLog, "update state %d", int(state));
    // Emitted on every transition, including the short-lived checking or downloading state just
    // before an immediate failure.
    emit changed();
}

void UpdateCheck::check()
{
    if (busy())
        return;
    // Cleared here and set in download(), so a failure is logged and headed as a check or a
    // download failure.
    failedDownloading_ = false;
    // Dropping the previous result means detail() and releaseNotes() never show an item from an
    // earlier feed.
    newest_.reset();
    savedPath_.clear();
    setState(State::checking);
    // The key is checked before any network traffic, so a build with a bad key fails without
    // contacting the server.
    if (options_.publicKey.size() != 32) {
        setState(State::failed, Problem::invalidKey);
        return;
    }
    fetch(options_.feed, options_.feedMaxBytes, false, &UpdateCheck::finishCheck);
}

void UpdateCheck::finishCheck(const QByteArray& feed)
{
    const auto items = parseUpdateFeed(feed);
    if (!items) {
        setState(State::failed, Problem::feedUnreadable);
        return;
    }
    newest_ = newestUpdateItem(*items);
    // When the installed version cannot be parsed, the condition below is false and any usable
    // feed version is offered as an update.
    const auto current = UpdateVersion::parse(options_.currentVersion);
    if (!newest_) {
        setState(State::failed, Problem::noUsableVersion);
        return;
    }
    setState(current && newest_->version <= *current ? State::upToDate : State::updateAvailable);
}

void UpdateCheck::download()
{
    if (!canDownload())
        return;
    failedDownloading_ = true;
    setState(State::downloading);
    // An undeclared length is stored as -1 and passes; the cap is then enforced while receiving in
    // fetch().
    if (newest_->length > options_.downloadMaxBytes) {
        setState(State::failed, Problem::tooLarge);
        return;
    }
    fetch(newest_->url, options_.downloadMaxBytes, true, &UpdateCheck::finishDownload);
}

void UpdateCheck::finishDownload(const QByteArray& file)
{
    // The bytes are still only in memory; nothing touches the disk unless the signature matches.
    if (!verifyUpdateSignature(options_.publicKey, newest_->signature, file)) {
        setState(State::failed, Problem::badSignature);
        return;
    }
    // Creates the folder if needed; a failure here shows up as the write failing below.
    QDir().mkpath(options_.downloadsFolder);
    const QString path = QDir(options_.downloadsFolder).filePath(saveName());
    // Written whole or not at all: the file appears under its name only once complete.
    if (writeWholeFile(path, file, {.replace = false})) {
        setState(State::failed, Problem::notSaved);
        return;
    }
    savedPath_ = path;
    setState(State::saved);
}

// The enclosure's own file name, made safe as one name in the Downloads folder, and
// numbered rather than replacing a file already there.
QString UpdateCheck::saveName() const
{
    // Slashes, backslashes and control characters become underscores, so the result stays a single
    // name inside the folder.
    QString name = newest_->url.fileName();
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // Stripping leading dots keeps the file from being hidden and rules out "." and "..".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name.truncate(200);
    // A name emptied by the steps above falls back to one built from the feed's version text.
    if (name.isEmpty())
        name = QStringLiteral("Tavrholm Velk %1").arg(newest_->versionText);

    // "velk-1.2.tar.gz" becomes "velk-1.2 (2).tar.gz".
    int dot = name.lastIndexOf(QLatin1Char('.'));
    // Example "velk-1.2.tar.gz": the last dot is at 12 and "velk-1.2.tar" ends in ".tar", so dot
    // becomes 8, giving stem "velk-1.2" and suffix ".tar.gz". A name with no dot, or only a
    // leading one, is numbered as a whole: "notes" becomes "notes (2)".
    if (dot > 0 && name.left(dot).endsWith(QLatin1String(".tar")))
        dot -= 4;
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QDir folder(options_.downloadsFolder);
    QString candidate = name;
    // Counts up from 2 until no file of that name exists, so an existing file is never replaced
    // here.
    for (int n = 2; folder.exists(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
    return candidate;
}

void UpdateCheck::fetch(const QUrl& url, qint64 maxBytes, bool idleTimeout,
                        void (UpdateCheck::*then)(const QByteArray&))
{
    // Refuses before sending anything; an https URL with an empty host is refused too.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        setState(State::failed, Problem::insecureAddress);
        return;
    }
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Extra certificates are added to the system defaults rather than replacing them.
    if (!options_.extraCaCertificates.isEmpty())
        tls.addCaCertificates(options_.extraCaCertificates);
    request.setSslConfiguration(tls);
    // Redirects stay on https: a step down to http ends the transfer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    QNetworkReply* reply = network_.get(request);
    struct Transfer {
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
    };
    // Shared by the timer, readyRead and finished handlers, which may run in any order.
    auto transfer = std::make_shared<Transfer>();
    // Parented to the reply, so it is deleted with it.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, transfer] {
        transfer->timedOut = true;
        reply->abort();
    });
    // Without idleTimeout the timer is never restarted and bounds the whole transfer; with it,
    // readyRead restarts it, so it only bounds silence between chunks.
    timer->start(options_.timeoutMs);

    // An announced Content-Length above the cap fails at once without reading. Otherwise it reads
    // at most one byte past the cap: with maxBytes 1048576 the body can reach 1048577 bytes, which
    // proves the limit was crossed and aborts the transfer.
    const auto take = [reply, transfer, maxBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes)
            transfer->tooLarge = true;
        else
            transfer->body.append(reply->read(maxBytes + 1 - transfer->body.size()));
        if (transfer->tooLarge || transfer->body.size() > maxBytes) {
            transfer->tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, reply, [take, timer, idleTimeout, transfer] {
        if (transfer->tooLarge)
            return;
        if (idleTimeout)
            timer->start();
        take();
    });
    QPointer<UpdateCheck> self(this);
    // Captures a QPointer, so a finished signal arriving after the UpdateCheck is gone reports
    // nothing.
    connect(reply, &QNetworkReply::finished, reply, [self, then, reply, timer, transfer, take] {
        timer->stop();
        reply->deleteLater();
        if (!self)
            return;
        // Picks up data still buffered when the transfer ends, which no readyRead has delivered.
        if (!transfer->tooLarge && !transfer->timedOut && reply->isOpen())
            take();
        // Reads as 0 when no HTTP status arrived, which does not count as a server error.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Timeout and size come first because the abort they cause also sets a reply error, which
        // would otherwise be reported as unreachable. Checking the final URL's scheme catches a
        // redirect that left https. HTTP statuses of 400 and above are tested before the generic
        // error so they count as server errors.
        if (transfer->timedOut)
            self->setState(State::failed, Problem::timedOut);
        else if (transfer->tooLarge)
            self->setState(State::failed, Problem::tooLarge);
        else if (reply->error() == QNetworkReply::InsecureRedirectError ||
                 reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            self->setState(State::failed, Problem::insecureAddress);
        else if (status >= 400)
            self->setState(State::failed, Problem::serverError);
        else if (reply->error() != QNetworkReply::NoError)
            self->setState(State::failed, Problem::unreachable);
        else
            (self->*then)(transfer->body);
    });
}

QString UpdateCheck::heading() const
{
    switch (state_) {
    case State::idle:
    // Idle shares the checking text because the dialog is only shown around a check.
    case State::checking: return text("Checking for updates…");
    case State::upToDate: return text("Tavrholm Velk is up to date.");
    case State::updateAvailable: return text("A new version of Tavrholm Velk is available.");
    case State::downloading: return text("Downloading the update…");
    case State::saved: return text("The update is in your Downloads folder.");
    case State::failed:
        return failedDownloading_ ? text("Could not download the update.") : text("Could not check for updates.");
    }
    return {};
}

QString UpdateCheck::detail() const
{
    switch (state_) {
    case State::idle:
    case State::checking: return {};
    case State::upToDate: return text("Version %1 is the newest version.").arg(options_.currentVersion);
    case State::updateAvailable:
    case State::downloading:
        return text("Version %1 is available; you have version %2.").arg(newest_->versionText, options_.currentVersion);
    case State::saved:
        return text("Its signature is valid and it was saved as %1. Tavrholm Velk does not install updates: open it "
                    "when you are ready.")
            .arg(QFileInfo(savedPath_).fileName());
    // Failures fall through to the second switch, which explains the recorded problem.
    case State::failed: break;
    }
    switch (problem_) {
    case Problem::none: return {};
    case Problem::insecureAddress: return text("Only secure (https) addresses are used for updates.");
    case Problem::timedOut: return text("The update server did not answer in time.");
    case Problem::unreachable: return text("The update server could not be reached.");
    case Problem::serverError: return text("The update server answered with an error.");
    case Problem::tooLarge: return text("The update server sent more than the allowed size.");
    case Problem::feedUnreadable: return text("The update feed could not be read.");
    case Problem::noUsableVersion: return text("The update feed lists no usable version.");
    case Problem::invalidKey: return text("The update signing key of this build is not valid.");
    case Problem::badSignature: return text("The download's signature is not valid, so nothing was saved.");
    case Problem::notSaved: return text("The update could not be saved in the Downloads folder.");
    }
    return {};
}

QString UpdateCheck::releaseNotes() const
{
    // Notes are shown only while an item is on offer or was saved, never after a failure or when
    // up to date.
    const bool shown = state_ == State::updateAvailable || state_ == State::downloading || state_ == State::saved;
    return shown && newest_ ? newest_->releaseNotes : QString();
}

} // namespace platform::linux_
