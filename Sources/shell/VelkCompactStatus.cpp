/*
 * Turns the store's notch activities into what the pill shows: a symbol name and a label for each
 * activity, and which piece stands at each end. compactPieces decides the layout from the activity
 * list and whether the screen has a notch, and the compact surface then fills its slots with the
 * symbols and labels made here.
 */
#include "shell/VelkCompactStatus.h"

using Activity = VelkStore::NotchActivity;

// Whole minutes and leftover seconds, each padded to two digits: 125 seconds reads 02:05.
QString focusClockText(int secondsRemaining)
{
    // Minutes are not capped: an hour left reads 60:00.
    return QString::asprintf("%02d:%02d", secondsRemaining / 60, secondsRemaining % 60);
}

QString compactStatusSymbol(const Activity& activity)
{
    switch (activity.kind) {
    case Activity::downloads: return QStringLiteral("arrow.down.circle");
    case Activity::shelf: return QStringLiteral("tray");
    case Activity::tasks: return QStringLiteral("checkmark.circle");
    case Activity::calendar: return QStringLiteral("calendar");
    case Activity::music: return QStringLiteral("music.note");
    case Activity::focus: return QStringLiteral("timer");
    }
    // A kind outside the listed ones gets an empty symbol name.
    return {};
}

QString compactStatusLabel(const Activity& activity, bool isPlaying, int secondsRemaining)
{
    switch (activity.kind) {
    case Activity::downloads: return QString::number(activity.count) + QStringLiteral(" loading");
    case Activity::shelf: return QString::number(activity.count) + QStringLiteral(" files");
    case Activity::tasks: return QString::number(activity.count) + QStringLiteral(" to-dos");
    case Activity::calendar: return QString::number(activity.count) + QStringLiteral(" soon");
    case Activity::music: return isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused");
    case Activity::focus:
        return focusClockText(secondsRemaining);
    }
    return {};
}

// Worked cases: a notch screen with no activity gets all nothing and no wings; no notch and no
// activity gets the brand at the leading end; one music activity gets firstActivity and the
// equalizer; two or more activities get the first two, and any further ones are not shown.
CompactPieces compactPieces(const QList<Activity>& activities, bool hasNotch)
{
    CompactPieces pieces;
    if (hasNotch && activities.isEmpty())
        return pieces; // a plain black shape the size of the notch
    pieces.wings = hasNotch;
    pieces.leading = activities.isEmpty() ? CompactPieces::brand : CompactPieces::firstActivity;
    if (activities.size() >= 2)
        pieces.trailing = CompactPieces::secondActivity;
    else if (!activities.isEmpty() && activities.first().kind == Activity::music)
        pieces.trailing = CompactPieces::equalizer;
    return pieces;
}
