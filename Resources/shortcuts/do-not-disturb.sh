#!/bin/sh
# Velk's default Focus shortcuts: switch the desktop's own Do Not Disturb.
#
# Installed under two names. "VELK - Focus On" receives the session's end time
# (ISO 8601, UTC, e.g. 2027-01-15T08:30:05Z) as its argument and on standard input;
# "VELK - Focus Off" receives nothing. To change what a focus session does, edit the
# copies in ~/.config/velk/shortcuts (Velk's "Open Shortcuts…" puts them there), or put
# any executable of those names there.
#
# Works with GNOME, KDE Plasma, Xfce, dunst and mako (whose config needs a
# "[mode=do-not-disturb]" section with "invisible=1"). Do Not Disturb that was already on
# when a session started stays on after it.

case "$(basename -- "$0")" in
*Off) mode=off ;;
*) mode=on ;;
esac
end_time=${1:-}

folder=${XDG_CONFIG_HOME:-$HOME/.config}/velk/shortcuts
state_folder=${XDG_STATE_HOME:-$HOME/.local/state}/velk
# "velk" while a session switched Do Not Disturb on, "user" when it was on before.
state_file=$state_folder/do-not-disturb-before

have() { command -v "$1" >/dev/null 2>&1; }

fail() {
    printf '%s\n' "$*" >&2
    exit 1
}

# The name the running notification server gives itself; nothing when none runs.
# Asks who owns the name first, so that no server is started just to be asked.
notification_server() {
    have gdbus || return 0
    case "$(gdbus call --session --timeout 3 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null)" in
    "(true,)") ;;
    *) return 0 ;;
    esac
    gdbus call --session --timeout 3 --dest org.freedesktop.Notifications \
        --object-path /org/freedesktop/Notifications \
        --method org.freedesktop.Notifications.GetServerInformation 2>/dev/null |
        sed -n "s/^('\\([^']*\\)'.*/\\1/p"
}

desktop_is() {
    case ":$(printf '%s' "${XDG_CURRENT_DESKTOP:-}" | tr '[:lower:]' '[:upper:]'):" in
    *":$1:"*) return 0 ;;
    esac
    return 1
}

pick_backend() {
    case "$(notification_server)" in
    dunst) echo dunst; return ;;
    mako) echo mako; return ;;
    xfce4-notifyd | *Xfce*) echo xfce; return ;;
    Plasma | *plasma* | KDE*) echo kde; return ;;
    gnome-shell) echo gnome; return ;;
    esac
    if desktop_is GNOME || desktop_is UNITY || desktop_is BUDGIE; then
        echo gnome
    elif desktop_is KDE; then
        echo kde
    elif desktop_is XFCE; then
        echo xfce
    fi
}

# --- GNOME: banners off is GNOME's Do Not Disturb
gnome_is_on() { [ "$(gsettings get org.gnome.desktop.notifications show-banners)" = false ]; }
gnome_set() { gsettings set org.gnome.desktop.notifications show-banners "$([ "$1" = on ] && echo false || echo true)"; }

# --- dunst
dunst_is_on() { [ "$(dunstctl is-paused)" = true ]; }
dunst_set() { dunstctl set-paused "$([ "$1" = on ] && echo true || echo false)"; }

# --- mako: the "do-not-disturb" mode, which holds notifications only where mako's
# config gives it "invisible=1"
mako_is_on() { makoctl mode | grep -qx do-not-disturb; }
mako_set() {
    if [ "$1" = on ]; then
        mako_check_config
        makoctl mode -a do-not-disturb >/dev/null
    else
        makoctl mode -r do-not-disturb >/dev/null
    fi
}
# The config the running mako read: the one it was started with (-c), else the first of
# its own places that exists. Nothing when mako's process cannot be looked at.
mako_config() {
    pid=$(gdbus call --session --timeout 3 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.Notifications 2>/dev/null |
        sed -n 's/^(uint32 \([0-9][0-9]*\),)$/\1/p')
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && [ -r "/proc/$pid/environ" ] || return 0
    given=$(tr '\0' '\n' <"/proc/$pid/cmdline" |
        sed -n -e '/^-c$/{n;p;q;}' -e '/^--config$/{n;p;q;}' -e 's/^--config=//p' -e 's/^-c\(..*\)$/\1/p' | head -n 1)
    if [ -n "$given" ]; then
        case $given in
        /*) echo "$given" ;;
        *) echo "$(readlink "/proc/$pid/cwd")/$given" ;;
        esac
        return
    fi
    mako_home=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^HOME=//p')
    [ -n "$mako_home" ] || return 0
    mako_config_home=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XDG_CONFIG_HOME=//p')
    for config in "$mako_home/.mako/config" "${mako_config_home:-$mako_home/.config}/mako/config"; do
        if [ -r "$config" ]; then
            echo "$config"
            return
        fi
    done
    echo "${mako_config_home:-$mako_home/.config}/mako/config"
}
# Switching the mode on where it hides nothing would report a silence that is not there.
mako_check_config() {
    config=$(mako_config)
    [ -n "$config" ] || return 0
    if [ ! -e "$config" ] || ! grep -q -e do-not-disturb -e '^include' "$config" 2>/dev/null; then
        fail "mako hides nothing in Do Not Disturb: add a [mode=do-not-disturb] section with invisible=1 to $config" \
            "and run makoctl reload"
    fi
}

# --- Xfce: xfce4-notifyd's setting
xfce_is_on() { [ "$(xfconf-query -c xfce4-notifyd -p /do-not-disturb 2>/dev/null)" = true ]; }
xfce_set() {
    xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s "$([ "$1" = on ] && echo true || echo false)"
}

# --- KDE Plasma: the notification server's "do not disturb until", announced so the
# running shell picks it up
kde_tool() {
    for tool in "$1"6 "$1"5; do
        if have "$tool"; then
            echo "$tool"
            return
        fi
    done
    fail "KDE Plasma: $1 not found"
}
kde_is_on() {
    reader=$(kde_tool kreadconfig) || exit 1
    until_value=$("$reader" --file plasmanotifyrc --group DoNotDisturb --key Until 2>/dev/null)
    [ -n "$until_value" ] || return 1
    # Stored as "year,month,day,hour,minute,second" in local time; newer writers give the
    # seconds a fraction.
    # shellcheck disable=SC2046
    set -- $(printf '%s' "$until_value" | tr ',' ' ')
    [ $# -ge 6 ] || return 1
    [ "$(printf '%04d%02d%02d%02d%02d%02d' "$1" "$2" "$3" "$4" "$5" "${6%%.*}")" -gt "$(date +%Y%m%d%H%M%S)" ]
}
# Writes (or with --delete, removes) the setting and tells the running shell: through the
# writer's own --notify where it has one, else by sending the same D-Bus signal.
kde_write() {
    writer=$(kde_tool kwriteconfig) || exit 1
    if "$writer" --help 2>/dev/null | grep -q -e --notify; then
        "$writer" --file plasmanotifyrc --group DoNotDisturb --key Until --notify "$@"
        return
    fi
    have gdbus || fail "KDE Plasma: $writer cannot tell the running shell (no --notify) and gdbus is missing"
    "$writer" --file plasmanotifyrc --group DoNotDisturb --key Until "$@" || return 1
    # ConfigChanged(a{saay}): each changed group with the names of its changed keys.
    gdbus emit --session --object-path /plasmanotifyrc --signal org.kde.kconfig.notify.ConfigChanged \
        "{'DoNotDisturb': [[byte 0x55, 0x6e, 0x74, 0x69, 0x6c]]}" # "Until"
}
kde_set() {
    if [ "$1" = on ]; then
        # Without an end time, a day: the Off script ends it sooner.
        until_value=$(date -d "${end_time:-tomorrow}" +%Y,%-m,%-d,%-H,%-M,%-S) || fail "Bad end time: $end_time"
        kde_write "$until_value"
    else
        kde_write --delete
    fi
}

backend=$(pick_backend)
if [ -z "$backend" ]; then
    fail "No supported desktop for Do Not Disturb (GNOME, KDE Plasma, Xfce, dunst, mako): put your own" \
        "'VELK - Focus On' and 'VELK - Focus Off' scripts in $folder"
fi

if [ "$mode" = on ]; then
    if "${backend}_is_on"; then
        # Already on: on by this session's own earlier request, else by the user.
        [ "$(cat "$state_file" 2>/dev/null)" = velk ] && exit 0
        before=user
    else
        before=velk
    fi
    if ! { mkdir -p "$state_folder" && printf '%s\n' "$before" >"$state_file"; }; then
        fail "Cannot remember the Do Not Disturb state in $state_file"
    fi
    [ "$before" = user ] || "${backend}_set" on || fail "Could not switch Do Not Disturb on ($backend)"
else
    if [ "$(cat "$state_file" 2>/dev/null)" != user ]; then
        "${backend}_set" off || fail "Could not switch Do Not Disturb off ($backend)"
    fi
    rm -f "$state_file"
fi
