#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The X tools (xwininfo, xdotool, xprop) run against one test desktop and what they print
// read back, for every desktop the tests start. The environment is asked for at each run,
// so it follows the desktop as it comes up.
class XTools {
public:
    explicit XTools(std::function<QProcessEnvironment()> environment) : environment_(std::move(environment)) {}

    // Runs a program on the desktop; its standard output, or nothing when it fails.
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments) const;

    // A window's frame as the X server has it (root coordinates, without decorations).
    std::optional<QRect> geometry(quint64 window) const;
    // The windows mapped with this WM_CLASS, oldest first.
    QList<quint64> visibleWindows(const QString& windowClass) const;
    // A property as xprop prints it ("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), of a window
    // or, without one, of the root window; empty when xprop fails.
    QString property(std::optional<quint64> window, const QString& name) const;

    // Readings of what the tools print.
    static std::optional<QRect> geometryFromInfo(const QByteArray& xwininfoOutput);
    static QList<quint64> windowIdsFromSearch(const QByteArray& xdotoolOutput);

private:
    std::function<QProcessEnvironment()> environment_;
};
