/*
 * Switches Do Not Disturb through two named shortcuts of a shortcuts tool. Each operation queues a
 * block on a serial queue that is made on first use. The block either lists the tool's shortcuts
 * or runs one as a child process with a timeout, then posts its answer to the main thread.
 * activatedByVelk_ records whether this runner's last successful run switched Focus on, so the
 * off-shortcut runs only then. lastOnFailure_ keeps the last on-request's failure until the next
 * off-request takes it.
 */
#include "store/VelkFocusShortcuts.h"

#include "platform/CommandShortcutsTool.h"
#include "platform/LogCategories.h"
#include "platform/MainQueue.h"
#include "platform/ProcessLauncher.h"
#include "platform/SerialQueue.h"
#include "platform/ShortcutsTool.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUuid>
#include <future>
#include <utility>

namespace {

// Bytes that are not valid UTF-8 count as no text at all.
QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The error state is read after one decode of the whole buffer, so a single bad sequence
    // anywhere empties the result, and that result then matches no shortcut name.
    return decoder.hasError() ? QString() : text;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// The listing's lines, trimmed, empty ones left out.
QStringList listLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one step past the end so the last line, which has no break after it, is still
    // cut. Example: "A\r\nB" gives "A" at i=1, nothing at i=2 because start is already 2, and "B"
    // at i=4.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        if (i > start)
            lines.append(QStringView(text).mid(start, i - start).trimmed().toString());
        start = i + 1;
    }
    return lines;
}

// The end time for the on-shortcut, in a file of its own that only the user can read.
// Created exclusively beside its final name, then moved there without replacing anything.
std::optional<QString> writeInputFile(const QString& folder, const QString& text, QString& path)
{
    // The XXXXXX becomes a unique name chosen by the temporary file. It lies in the target folder,
    // so the rename below stays within one file system.
    QTemporaryFile aside(QDir(folder).filePath(QStringLiteral(".velk-focus-XXXXXX")));
    if (!aside.open())
        return aside.errorString();
    const QByteArray bytes = text.toUtf8();
    if (aside.write(bytes) != bytes.size() || !aside.flush())
        return aside.errorString();
    const QString finalPath =
        QDir(folder).filePath(QStringLiteral("velk-focus-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".txt"));
    if (!aside.rename(finalPath))
        return aside.errorString();
    // Without this, the temporary file's destructor would delete the file under its new name; the
    // caller's RemoveOnExit removes it instead.
    aside.setAutoRemove(false);
    // Set only on success, so after a failure the caller's RemoveOnExit holds an empty path and
    // removes nothing.
    path = finalPath;
    return std::nullopt;
}

// Removes the input file on every way out of a run.
struct RemoveOnExit {
    QString path;
    ~RemoveOnExit()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

QStringList VelkFocusShortcuts::SetupStatus::missingNames() const
{
    QStringList names;
    if (!hasOn)
        names.append(onShortcut);
    if (!hasOff)
        names.append(offShortcut);
    return names;
}

QString VelkFocusShortcuts::SetupStatus::description() const
{
    if (error)
        return *error;
    const QStringList missing = missingNames();
    if (!missing.isEmpty())
        return QStringLiteral("Missing: ") + missing.join(QStringLiteral(", ")) +
               QStringLiteral(". Open Set up to create them.");
    return QStringLiteral("Both Apple Shortcuts are available.");
}

VelkFocusShortcuts::VelkFocusShortcuts(std::shared_ptr<platform::ProcessLauncher> launcher,
                                       std::shared_ptr<platform::Workspace> workspace)
    : VelkFocusShortcuts(std::move(launcher), std::move(workspace), Configuration{})
{
}

VelkFocusShortcuts::VelkFocusShortcuts(std::shared_ptr<platform::ProcessLauncher> launcher,
                                       std::shared_ptr<platform::Workspace> workspace, Configuration configuration)
    : VelkFocusShortcuts(std::make_shared<platform::CommandShortcutsTool>(
                             std::move(launcher), std::move(workspace), configuration.toolPath, configuration.appPath),
                         configuration)
{
}

VelkFocusShortcuts::VelkFocusShortcuts(std::shared_ptr<platform::ShortcutsTool> tool, Configuration configuration)
    : configuration_(std::move(configuration)), tool_(std::move(tool))
{
}

VelkFocusShortcuts::~VelkFocusShortcuts() = default;

platform::SerialQueue& VelkFocusShortcuts::workQueue()
{
    // call_once builds the queue once even if several threads ask at the same moment.
    std::call_once(queueCreated_, [this] { workQueue_ = std::make_unique<platform::SerialQueue>(); });
    return *workQueue_;
}

void VelkFocusShortcuts::checkSetup(StatusCompletion completion)
{
    workQueue().async([this, completion = std::move(completion)] {
        SetupStatus status = inspectSetup();
        qCDebug(platform::shortcutsLog, "set-up: on %d, off %d%s%s", int(status.hasOn), int(status.hasOff),
                status.error ? ", " : "", qUtf8Printable(status.error.value_or(QString())));
        platform::postToMain([completion, status] { completion(status); });
    });
}

void VelkFocusShortcuts::enable(const QDateTime& until, MessageCompletion completion)
{
    workQueue().async([this, until, completion = std::move(completion)] {
        // The setup is listed again before every on-request, so a shortcut deleted since the last
        // check is reported instead of being run.
        const SetupStatus status = inspectSetup();
        std::optional<QString> message;
        if (!status.isReady()) {
            message = status.description();
        } else {
            // The end time goes into the input file as ISO 8601 text in UTC. Example: 18:30 local
            // time at UTC+2 is written as 16:30 UTC.
            message = runShortcut(onShortcut, until.toUTC().toString(Qt::ISODate));
            if (!message)
                activatedByVelk_ = true;
        }
        if (message)
            qCWarning(platform::shortcutsLog, "Do Not Disturb not switched on: %s", qUtf8Printable(*message));
        else
            qCDebug(platform::shortcutsLog, "ran '%s' until %s", qUtf8Printable(onShortcut),
                    qUtf8Printable(until.toUTC().toString(Qt::ISODate)));
        // Overwritten on every on-request, with nullopt on success, so only the latest request's
        // failure waits for the next off-request.
        lastOnFailure_ = message;
        platform::postToMain([completion, message] { completion(message); });
    });
}

void VelkFocusShortcuts::disable(MessageCompletion completion)
{
    // When no off-run happened the message is dropped. The pending on-failure is still cleared
    // from lastOnFailure_, but this form never reports it.
    disable([completion = std::move(completion)](std::optional<QString> message, bool ran) {
        completion(ran ? message : std::nullopt);
    });
}

void VelkFocusShortcuts::disable(OffCompletion completion)
{
    workQueue().async([this, completion = std::move(completion)] {
        // Told once: a later request that switches nothing has nothing new to say.
        std::optional<QString> message = std::exchange(lastOnFailure_, std::nullopt);
        const bool ran = activatedByVelk_;
        if (activatedByVelk_) {
            // A run replaces the on-failure taken above. Example: Focus was switched on, a later
            // on-request failed with "Missing: …", then disable runs the off-shortcut and reports
            // that run's result with ran true.
            message = runShortcut(offShortcut, std::nullopt);
            if (!message)
                activatedByVelk_ = false;
            if (message)
                qCWarning(platform::shortcutsLog, "Do Not Disturb not switched off: %s", qUtf8Printable(*message));
            else
                qCDebug(platform::shortcutsLog, "ran '%s'", qUtf8Printable(offShortcut));
        }
        platform::postToMain([completion, message, ran] { completion(message, ran); });
    });
}

void VelkFocusShortcuts::disableBeforeExit(std::chrono::milliseconds timeout)
{
    // The promise is shared with the block, so after wait_for gives up the block can still run and
    // set it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    workQueue().async([this, done] {
        // runShortcut returns nullopt on success, so the negation clears the flag only when the
        // off-run worked; nothing is posted to the main thread.
        if (activatedByVelk_ && !runShortcut(offShortcut, std::nullopt))
            activatedByVelk_ = false;
        done->set_value();
    });
    finished.wait_for(timeout);
}

std::optional<QString> VelkFocusShortcuts::openShortcutsApp()
{
    if (!tool_)
        return QStringLiteral("No shortcuts tool");
    return tool_->open();
}

VelkFocusShortcuts::SetupStatus VelkFocusShortcuts::inspectSetup()
{
    QString launchError = QStringLiteral("No shortcuts tool");
    // With no tool, launchError keeps this text and ends up in the message.
    const auto process = tool_ ? tool_->list(launchError) : nullptr;
    if (!process)
        return {false, false, QStringLiteral("Cannot open the shortcuts: ") + launchError};

    if (!process->waitForFinished(configuration_.listTimeout)) {
        if (process->isRunning())
            process->terminate();
        return {false, false,
                QStringLiteral("Apple Shortcuts is not responding. Open Shortcuts once, then check again.")};
    }

    if (process->exitStatus() == 0) {
        const QStringList lines = listLines(decodeUtf8(process->standardOutput()));
        // After trimming, only whole lines count, so a shortcut whose name merely contains either
        // name does not match.
        return {lines.contains(onShortcut), lines.contains(offShortcut), std::nullopt};
    }

    const QString errorText = decodeUtf8(process->standardError()).trimmed();
    if (errorText.isEmpty())
        return {false, false,
                QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again.")};
    return {false, false, QStringLiteral("Could not list the shortcuts: ") + errorText};
}

std::optional<QString> VelkFocusShortcuts::runShortcut(const QString& name, const std::optional<QString>& input)
{
    // Declared before the first return, so the input file is removed on every outcome, timeouts
    // and launch failures included. Without input its path stays empty and the tool gets an empty
    // path.
    RemoveOnExit inputFile;
    if (input) {
        if (auto failure = writeInputFile(configuration_.temporaryFolder, *input, inputFile.path))
            return QStringLiteral("Couldn't prepare the focus end time: ") + *failure;
    }

    QString launchError = QStringLiteral("No shortcuts tool");
    const auto process = tool_ ? tool_->run(name, inputFile.path, launchError) : nullptr;
    if (!process)
        return QStringLiteral("Could not launch '") + name + QStringLiteral("': ") + launchError;

    if (!process->waitForFinished(configuration_.runTimeout)) {
        if (process->isRunning())
            process->terminate();
        return QStringLiteral("Shortcuts did not finish. Check for a permission dialog in the Shortcuts app.");
    }

    if (process->exitStatus() == 0)
        return std::nullopt;

    const QString errorText = decodeUtf8(process->standardError()).trimmed();
    if (!errorText.isEmpty())
        return QStringLiteral("Couldn't run '") + name + QStringLiteral("': ") + errorText;
    // A non-zero exit with nothing on standard error is taken to mean the shortcut does not exist.
    return QStringLiteral("The shortcut '") + name + QStringLiteral("' did not run. Create it in Apple Shortcuts.");
}
