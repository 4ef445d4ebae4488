#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <optional>

// Readings of what the X tools print, shared by every desktop the tests start.

// A window's place and size on the screen from `xwininfo -id`'s output.
std::optional<QRect> windowGeometryFromInfo(const QByteArray& xwininfoOutput);

// The window ids `xdotool search` printed, one a line.
QList<quint64> windowIdsFromSearch(const QByteArray& xdotoolOutput);
