// The To-dos, Focus and Downloads tabs and the Do Not Disturb setup sheet.
#include "tools/snapshot/Snapshot.h"
#include "tools/snapshot/SnapshotShortcutsTool.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkPalette.h"
#include "controls/VelkTopAttachedShape.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkDownloadsView.h"
#include "tabs/VelkFocusSetupView.h"
#include "tabs/VelkFocusView.h"
#include "tabs/VelkSheetOverlay.h"
#include "tabs/VelkTasksView.h"

#include <QTest>

namespace {

// A window of the appearance's backdrop colour holding a liquid backdrop of `size`, laid
// out in the chosen language's direction; the surface goes on top of it.
QWidget* stage(QSize size, VelkOutline outline)
{
    // Unlike the 684×287 padded frame of the other tab scenes, this window is exactly the size
    // asked for, and the caller picks the backdrop's outline.
    auto* window = new QWidget;
    window->setLayoutDirection(VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    window->resize(size);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, VelkPalette::lightMode() ? QColor(200, 205, 214) : QColor(38, 44, 58));
    window->setPalette(p);
    window->setAutoFillBackground(true);
    auto* backdrop = new VelkLiquidBackdrop(std::move(outline), VelkPalette::lightMode(), window);
    backdrop->setGeometry(window->rect());
    return window;
}

// A 640×263 stage with a plain rectangular outline, so the tab view fills it with no padding
// around it.
QWidget* tabStage()
{
    return stage(QSize(640, 263), [](const QRectF& r) {
        QPainterPath path;
        path.addRect(r);
        return path;
    });
}

// The window owns the view, and the view covers the window's whole area.
QWidget* place(QWidget* window, QWidget* view)
{
    view->setParent(window);
    view->setGeometry(window->rect());
    return window;
}

// Waits (a real look-up runs on the runner's queue) until the store has its answer.
void lookUp(VelkStore& store)
{
    // The refresh starts the look-up. The wait polls for up to 10,000 ms until the checking flag
    // clears; if it times out there is only a warning, and the scene goes on in whatever state it
    // has reached.
    store.focus().refreshSystemFocusSetup();
    if (!QTest::qWaitFor([&] { return !store.focus().systemFocusCheckingSetup(); }, 10'000))
        qWarning("the shortcuts look-up did not answer");
}

// How the stand-in scripts' folder answers a listing.
void answerListing(SnapshotShortcutsTool& shortcuts, QByteArray output, int status = 0, QByteArray error = {})
{
    // These fields feed the next `list` call, which reports this output, exit status and error
    // text.
    shortcuts.listOutput = std::move(output);
    shortcuts.listStatus = status;
    shortcuts.listError = std::move(error);
}

} // namespace

VELK_SNAPSHOT_SCENE("tab:tasks", "To-dos tab; --set state=some|empty|long|many")
{
    // "empty", or any value not handled below, leaves the list with no to-dos.
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("some"));
    QList<VelkTask> tasks;
    const auto task = [&](const QString& title, bool done) {
        tasks.append(VelkTask{QUuid::createUuid(), title, done});
    };
    if (state == QLatin1String("some") || state == QLatin1String("long")) {
        task(QStringLiteral("Reply to Ana about the offsite agenda"), false);
        task(QStringLiteral("Book the dentist"), true);
        task(QStringLiteral("Draft the roadmap for the third quarter"), false);
    }
    // "long" puts the long title above the three ordinary ones.
    if (state == QLatin1String("long"))
        tasks.prepend(
            VelkTask{QUuid::createUuid(),
                     QStringLiteral("Collect every receipt from the trip, scan them, name each file by date and "
                                    "amount, and send the lot to accounting before the end of the month"),
                     false});
    // "many" makes 1,000 to-dos; every fourth one (4, 8, 12, ...) is marked done.
    if (state == QLatin1String("many"))
        for (int i = 1; i <= 1000; ++i)
            task(QStringLiteral("To-do number %1").arg(i), i % 4 == 0);
    context.store.setTasks(tasks);
    return place(tabStage(), new VelkTasksView(context.store));
}

VELK_SNAPSHOT_SCENE("tab:focus", "Focus tab; --set state=ready|running|paused|finished|spent, dnd=0|1")
{
    VelkStore& store = context.store;
    auto& clock = *context.fakes.clock;
    // The setup look-up is answered before the Do Not Disturb switch and the timer are touched.
    lookUp(store);
    // The switch is on unless the option is given as 0.
    const bool dnd = context.number(QStringLiteral("dnd"), 1) != 0;
    store.focus().setUseSystemDoNotDisturb(dnd);
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("ready"));
    if (state != QLatin1String("ready")) {
        store.focus().startPauseTimer();
        // The fake clock moves 443 seconds for running and paused, and 1500 for finished and
        // spent. For "paused", the timer is started, 443 seconds pass, the store ticks, and the
        // timer is toggled again.
        clock.advance(state == QLatin1String("running") || state == QLatin1String("paused") ? 443 : 1500);
        store.tick();
        if (state == QLatin1String("paused") || state == QLatin1String("spent"))
            store.focus().startPauseTimer();
    }
    // A start with the switch on asked for Do Not Disturb: let the answer arrive.
    if (dnd && state == QLatin1String("running") &&
        !QTest::qWaitFor([&] { return store.focus().systemFocusIsConnected(); }, 10'000))
        qWarning("the on-request did not succeed");
    return place(tabStage(), new VelkFocusView(store));
}

VELK_SNAPSHOT_SCENE("tab:downloads", "Downloads tab; --set state=some|empty|many")
{
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("some"));
    // The folder as the fake file system lists it, dated by the fake clock.
    FakeFolders& folders = *context.fakes.folders;
    // The key must be the fake home plus "/Downloads", which is where the listing reads.
    const QString folder = folders.home() + QStringLiteral("/Downloads");
    const qint64 now = context.fakes.clock->now().toSecsSinceEpoch();
    QList<platform::Folders::File>& files = folders.contents[folder];
    // Each entry carries its name, a time that many seconds before the fake clock's now, and 0.
    const auto file = [&](const QString& name, qint64 secondsAgo) { files.append({name, now - secondsAgo, 0}); };
    if (state == QLatin1String("some")) {
        file(QStringLiteral("Quarterly report – final version with appendices and all the comments resolved.pdf"), 40);
        file(QStringLiteral("ubuntu-24.04-desktop-amd64.iso.part"), 5);
        // 3 × 3600 + 200 = 11,200 seconds ago.
        file(QStringLiteral("holiday.jpg"), 3 * 3600 + 200);
        file(QStringLiteral("invoice-2291.xlsx"), 2 * 86400);
        file(QStringLiteral("notes.txt"), 40 * 86400);
    } else if (state == QLatin1String("many")) {
        for (int i = 0; i < 20; ++i)
            file(QStringLiteral("photo-%1.png").arg(i + 1, 2, 10, QLatin1Char('0')), 90 * (i + 1));
    }
    // The listing is refreshed only after the fake folder is filled, so the view starts with these
    // entries.
    context.store.downloadsListing().refreshDownloads();
    return place(tabStage(), new VelkDownloadsView(context.store));
}

VELK_SNAPSHOT_SCENE("sheet:focus-setup",
                    "Do Not Disturb sheet over the panel; --set state=checking|found|missing|error|no-tool")
{
    VelkStore& store = context.store;
    // "found" and "checking" keep the tool's default listing, which has both scripts.
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("found"));
    // "no-tool" makes `list` fail with this text; "missing" lists only the On script; "error"
    // answers with exit status 1, no output and this message.
    if (state == QLatin1String("no-tool"))
        context.shortcuts.cannotList = QStringLiteral("No such file or directory");
    else if (state == QLatin1String("missing"))
        answerListing(context.shortcuts, "VELK - Focus On\n");
    else if (state == QLatin1String("error"))
        answerListing(context.shortcuts, {}, 1,
                      "The operation couldn\u2019t be completed. (WFBackgroundShortcutRunnerError error 1.)");
    // The look-up runs and is answered first. For "checking", the flag is then forced back on, so
    // the sheet stays in that state.
    lookUp(store);
    if (state == QLatin1String("checking"))
        store.focus().setSystemFocusCheckingSetup(true); // held there, as while the tool is slow to answer

    // Over the panel's backdrop, without the tab below: the tab would start a look-up of
    // its own as it comes on screen.
    QWidget* window = stage(QSize(684, 435), VelkTopAttachedShape(28));
    // A 520×435 sheet over a 684×435 window with a top-attached outline; the overlay is parented
    // to the window, which the scene returns.
    new VelkSheetOverlay(new VelkFocusSetupView(store), QSize(520, 435), window);
    return window;
}
