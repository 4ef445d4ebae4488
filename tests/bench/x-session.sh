# Sourced by the benchmark scripts: a desktop of their own in a temporary folder, Xvfb
# (1512x982) with openbox and a session bus, a private home, and a clean-up on exit.
# Defines $work, pids+=() for processes to end at exit, and x_wait_wm.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb names a free display on the descriptor -displayfd gives it.
exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1512x982x24 -nolisten tcp 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset WAYLAND_DISPLAY
# A session bus as a desktop has one: without it the model keeps retrying to reach one.
dbus-daemon --session --nofork --print-address=8 8>"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xdotool mousemove 756 700

# A process's CPU ticks (user + system) and resident memory in KiB.
ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

# The geometry of velk's visible window ("WxH+X+Y"), empty while it has none.
velk_geometry() {
  local id
  id=$(xdotool search --onlyvisible --class '^velk$' 2>/dev/null | head -1) || true
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | awk -F: '/Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 } END { if (w) printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# Waits (at most $2 seconds) until velk's window has the geometry $1.
wait_geometry() {
  local want=$1 limit=${2:-10} end
  end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    [ "$(velk_geometry)" = "$want" ] && return 0
    sleep 0.005
  done
  return 1
}
