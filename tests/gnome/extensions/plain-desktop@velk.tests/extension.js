// Test-only: a headless shell starts in its overview and puts its own notices about the
// session (run as root, no display manager) over the top centre, where they stay while
// nobody types. A person's session shows the bare desktop: so does this one.
const { GLib } = imports.gi;
const Main = imports.ui.main;
const MessageTray = imports.ui.messageTray;

class PlainDesktop {
    enable() {
        // The notice is shown right after its source is added: gone on the next turn.
        this._sourceAdded = Main.messageTray.connect('source-added', (_tray, source) => {
            if (source instanceof MessageTray.SystemNotificationSource) {
                GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
                    source.destroy();
                    return GLib.SOURCE_REMOVE;
                });
            }
        });
        if (!Main.layoutManager._startingUp)
            return;
        const hadOverview = Main.sessionMode.hasOverview;
        Main.sessionMode.hasOverview = false;
        const id = Main.layoutManager.connect('startup-complete', () => {
            Main.layoutManager.disconnect(id);
            Main.sessionMode.hasOverview = hadOverview;
        });
    }

    disable() {
        Main.messageTray.disconnect(this._sourceAdded);
    }
}

function init() {
    return new PlainDesktop();
}
