#!/usr/bin/env bash
# Figures of the notch panel on a real X server: one idle poll with the real pointer read,
# the frame steps of one opening, and the CPU build/velk takes over a minute of showing the
# pill. Runs on an Xvfb with openbox of its own; not part of `make test`.
#   tests/bench/panel-on-x11.sh [build-dir] [idle-seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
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

echo "== poll and opening on $DISPLAY (Xvfb 1512x982, openbox)"
"$build/velk_bench" --benchmark_filter='CheckMouse|Opening' 2>/dev/null | grep -E '^(BM_|Benchmark|-)'

echo "== build/velk showing the pill, idle for ${seconds} s"
"$build/velk" 2>/dev/null &
velk=$!
pids+=($velk)
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$velk/stat"; }
hz=$(getconf CLK_TCK)
start=$(ticks)
sleep "$seconds"
end=$(ticks)
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "cpu: %.2f s in %d s = %.3f %% of one core\n", t / hz, s, 100 * t / hz / s }'
