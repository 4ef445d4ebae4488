#!/usr/bin/env bash
# Soak run (not part of CI): build/velk on an Xvfb of its own with a playing media player,
# worked like a person for a while: hover the pill open and closed, tap it, drag files
# onto it (which opens the panel on the Shelf tab), click every tab of the open panel.
# Prints resident memory and idle CPU at the start and at the end.
#   scripts/soak.sh [minutes (10)] [build-dir (build)]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
build=$(cd "${2:-build}" && pwd)
cmake --build "$build" --target velk velk_fake_player velk_drag_source >/dev/null
source tests/bench/x-session.sh

# The open panel's frame and where its tab row is (one button per tab, evenly spaced).
panel_left=414 panel_width=684 tab_row_y=${VELK_SOAK_TAB_ROW_Y:-30} tabs=10

mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME/velk/calendars/default"
for i in 1 2 3; do head -c $((i * 4096)) /dev/urandom >"$work/file-$i.bin"; done

"$build/velk_fake_player" velksoak >"$work/player.log" 2>&1 &
pids+=($!)
"$build/velk" 2>"$work/velk.log" &
velk=$!
pids+=($velk)
"$build/velk_drag_source" "$work"/file-*.bin >"$work/drag.log" 2>&1 &
pids+=($!)
wait_geometry "240x40+636+0" 20 || echo "soak: no pill at the top centre yet" >&2

idle_cpu() {
  local a b
  a=$(ticks_of $velk); sleep 10; b=$(ticks_of $velk)
  awk -v t=$((b - a)) -v hz="$hz" 'BEGIN { printf "%.3f", 100 * t / hz / 10 }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

xdotool mousemove 756 700
sleep 5
echo "soak: start   rss $(mb "$(rss_of $velk)") MB, idle cpu $(idle_cpu) % of a core"
busy0=$(ticks_of $velk)

end=$(( $(date +%s) + minutes * 60 ))
rounds=0
while [ "$(date +%s)" -lt "$end" ]; do
  kill -0 $velk 2>/dev/null || { echo "soak: velk ended" >&2; tail -20 "$work/velk.log" >&2; exit 1; }
  # Hover open, leave closed.
  xdotool mousemove 756 10; sleep 0.5
  xdotool mousemove 756 700; sleep 0.9
  # Tap the pill.
  xdotool mousemove 756 20 click 1; sleep 0.5
  xdotool mousemove 756 700; sleep 0.9
  # Drag the files from the drag source onto the pill.
  xdotool mousemove 80 660 mousedown 1; sleep 0.2
  for y in 500 300 120 40 20; do xdotool mousemove 756 $y; sleep 0.1; done
  sleep 0.4
  xdotool mouseup 1; sleep 0.6
  # Every tab of the open panel.
  for ((t = 0; t < tabs; t++)); do
    xdotool mousemove $((panel_left + panel_width * (2 * t + 1) / (2 * tabs))) "$tab_row_y" click 1
    sleep 0.3
  done
  xdotool mousemove 756 900; sleep 1.2
  rounds=$((rounds + 1))
done
busy1=$(ticks_of $velk)
xdotool mousemove 756 900
sleep 5
echo "soak: $rounds rounds in $minutes min, $(awk -v t=$((busy1 - busy0)) -v hz="$hz" -v s=$((minutes * 60)) 'BEGIN { printf "%.1f", 100 * t / hz / s }') % of a core while worked"
echo "soak: end     rss $(mb "$(rss_of $velk)") MB, idle cpu $(idle_cpu) % of a core"
