/*
 * Runs xwininfo, xdotool and xprop as child processes on one test desktop and reads back their
 * output. The environment comes from the function given at construction and is fetched at every
 * run. The static readers only parse text, so they work on output captured anywhere.
 */
#include "support/XTools.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// How long one tool may run.
constexpr int kToolMs = 20000;

} // namespace

std::optional<QByteArray> XTools::run(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment_());
    tool.start(program, arguments);
    // A timeout, a crash or a nonzero exit code all give nullopt; standard error is not read.
    if (!tool.waitForFinished(kToolMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

std::optional<QRect> XTools::geometry(quint64 window) const
{
    const std::optional<QByteArray> info =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return info ? geometryFromInfo(*info) : std::nullopt;
}

QList<quint64> XTools::visibleWindows(const QString& windowClass) const
{
    const std::optional<QByteArray> out =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("^%1$").arg(windowClass)});
    return out ? windowIdsFromSearch(*out) : QList<quint64>();
}

QString XTools::property(std::optional<quint64> window, const QString& name) const
{
    const QStringList which =
        window ? QStringList{QStringLiteral("-id"), QString::number(*window)} : QStringList{QStringLiteral("-root")};
    const std::optional<QByteArray> out = run(QStringLiteral("xprop"), which + QStringList{name});
    // trimmed() drops the newline xprop prints at the end.
    return out ? QString::fromUtf8(*out).trimmed() : QString();
}

std::optional<QRect> XTools::geometryFromInfo(const QByteArray& xwininfoOutput)
{
    const QString text = QString::fromUtf8(xwininfoOutput);
    // "Width: 640" gives 640; a field that is absent gives -1.
    const auto field = [&](const char* name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QList<quint64> XTools::windowIdsFromSearch(const QByteArray& xdotoolOutput)
{
    QList<quint64> ids;
    // Blank and non-numeric lines, such as the empty piece after the last newline, are skipped.
    for (const QByteArray& line : xdotoolOutput.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}
