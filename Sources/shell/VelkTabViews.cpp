#include "shell/VelkTabViews.h"

#include "platform/FreedMemory.h"
#include "store/VelkStore.h"
#include "tabs/VelkCalendarView.h"
#include "tabs/VelkClipboardView.h"
#include "tabs/VelkDownloadsView.h"
#include "tabs/VelkFocusView.h"
#include "tabs/VelkMirrorView.h"
#include "tabs/VelkMusicView.h"
#include "tabs/VelkNotesView.h"
#include "tabs/VelkSettingsView.h"
#include "tabs/VelkShelfView.h"
#include "tabs/VelkTasksView.h"

QWidget* makeTabView(VelkTab tab, VelkStore& store, MediaService& media, QWidget* parent)
{
    QWidget* view = nullptr;
    switch (tab) {
    case VelkTab::media: view = new VelkMusicView(media, parent); break;
    case VelkTab::shelf: view = new VelkShelfView(store, parent); break;
    case VelkTab::clipboard: view = new VelkClipboardView(store, parent); break;
    case VelkTab::notes: view = new VelkNotesView(store, parent); break;
    case VelkTab::tasks: view = new VelkTasksView(store, parent); break;
    case VelkTab::focus: view = new VelkFocusView(store, parent); break;
    case VelkTab::calendar: view = new VelkCalendarView(store, parent); break;
    case VelkTab::downloads: view = new VelkDownloadsView(store, parent); break;
    case VelkTab::mirror: view = new VelkMirrorView(parent); break;
    case VelkTab::settings: view = new VelkSettingsView(store, parent); break;
    }
    view->setProperty("tab", tab.rawValue());
    // What the view built is freed with it; the heap gives those pages back once the
    // view and its children are gone, so a tab left, or the panel closed, costs nothing.
    QObject::connect(view, &QObject::destroyed, [] { platform::releaseFreedMemoryLater(); });
    return view;
}
