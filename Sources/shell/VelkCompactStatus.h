#pragma once

#include "store/VelkStore.h"

#include <QList>
#include <QString>

// What the pill shows for one activity: its symbol and its label, built at run time
// and shown verbatim (never looked up in the language tables). Music shows the
// artwork in place of its symbol when there is one.
// The focus time left as minutes and seconds, "%02d:%02d" (the pill and the preview).
QString focusClockText(int secondsRemaining);

QString compactStatusSymbol(const VelkStore::NotchActivity& activity);
QString compactStatusLabel(const VelkStore::NotchActivity& activity, bool isPlaying, int secondsRemaining);

// Which piece stands at each end of the pill: on a notch screen the wing left of the
// notch and the one right of it (swapped on screen when laid out right to left),
// without a notch the leading and trailing ends of the line.
struct CompactPieces {
    enum Piece {
        nothing,
        brand,          // "circle.hexagongrid" and "TAVRHOLM VELK" (no notch only)
        firstActivity,  // the icon and label of activities[0]
        secondActivity, // the icon and label of activities[1]
        equalizer,      // the equalizer; on a notch screen followed by the track title
    };
    Piece leading = nothing;
    Piece trailing = nothing;
    bool wings = false; // on a notch screen: whether the two wings are drawn at all
    friend bool operator==(const CompactPieces&, const CompactPieces&) = default;
};
CompactPieces compactPieces(const QList<VelkStore::NotchActivity>& activities, bool hasNotch);
