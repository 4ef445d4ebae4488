#!/usr/bin/env bash
# The whole application as a user meets it, on an Xvfb (1512x982) with openbox and a
# session bus of its own, each figure beside the same figure for a bare Qt window (a
# black always-on-top 240x40 bar at the top centre, velk_bench_bare_window) measured in
# the same run: start to the window mapped, idle CPU and wake-ups per thread, resident
# memory and threads, idle and after a round of every tab; then CPU while a track
# plays, memory over open/close cycles and the panel's in-process figures (velk_bench).
#   tests/bench/app-on-x11.sh [build-dir]
# VELK_BENCH_STARTS (7): starts of each program timed.
# VELK_BENCH_IDLE_SECONDS (60): the idle and playing CPU windows.
# VELK_BENCH_CYCLES (1000): open/close cycles driven by the pointer.
# VELK_BENCH_LONG_IDLE=1: also resident memory after 10 minutes idle.
# VELK_BENCH_START_ONLY=1: only the start figure, then stop.
# The pointer stays parked far from the pill except where a step moves it.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
starts=${VELK_BENCH_STARTS:-7}
idle=${VELK_BENCH_IDLE_SECONDS:-60}
cycles=${VELK_BENCH_CYCLES:-1000}
for program in velk velk_bench_bare_window velk_bench_map_timer velk_bench_tab_points; do
  [ -x "$build/$program" ] || { echo "app-on-x11: $build/$program is not built (make bench builds it)" >&2; exit 1; }
done
source "$(dirname "$0")/x-session.sh"
pill="240x40+636+0"
preview="820x165+346+0"
panel="684x435+414+0"

# start NAME CLASS PROGRAM: starts PROGRAM under the map timer; sets NAME_pid, NAME_timer
# and NAME_ms (the milliseconds from the fork to its window mapped as the pill). On a
# loaded machine a window now and then never shows where the timer looks: that start is
# counted in $missed and made again, at most three times.
missed=0
start() {
  local name=$1 class=$2 program=$3 out="$work/$1.timer" line= attempt
  for attempt in 1 2 3; do
    : >"$out"
    "$build/velk_bench_map_timer" "$class" "$pill" 20 -- "$program" >"$out" 2>>"$work/$name.log" &
    printf -v "${name}_timer" %s $!
    pids+=($!)
    for _ in $(seq 2000); do
      line=$(grep -E '^(mapped|timeout)' "$out" || true)
      [ -n "$line" ] && break
      sleep 0.01
    done
    printf -v "${name}_pid" %s "$(awk '/^pid/ { print $2 }' "$out")"
    [ "${line%% *}" = mapped ] && break
    echo "$name showed no window at $pill (try $attempt)" >&2
    missed=$((missed + 1))
    stop "$name"
  done
  if [ "${line%% *}" != mapped ]; then
    tail -5 "$work/$name.log" >&2; exit 1
  fi
  printf -v "${name}_ms" %s "${line#mapped }"
}
stop() { # NAME
  local pid_var="${1}_pid" timer_var="${1}_timer"
  kill -TERM "${!pid_var}" 2>/dev/null || true
  wait "${!timer_var}" 2>/dev/null || true
}
cpu_percent() { # ticks-before ticks-after seconds
  awk -v t=$(($2 - $1)) -v hz="$hz" -v s="$3" 'BEGIN { printf "%.3f", 100 * t / hz / s }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
threads_of() { ls "/proc/$1/task" | wc -l; }
# One line per thread: id, voluntary context switches (each one a sleep, so a wake-up
# later), name.
switches_of() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v id="${task##*/}" -v name="$(cat "$task/comm" 2>/dev/null)" \
      '/^voluntary_ctxt_switches/ { print id, $2, name }' "$task/status" 2>/dev/null || true
  done
}
# Wake-ups per second of each thread between two switches_of lists, busiest first; a
# thread born in between counts from zero.
wakeups_per_thread() { # before after seconds
  awk -v s="$3" 'NR == FNR { before[$1] = $2; next }
    { n = $2 - before[$1]; $1 = ""; $2 = ""; sub(/^  /, ""); printf "%.2f %s\n", n / s, $0 }' "$1" "$2" | sort -rn
}
wakeups_total() { awk '{ t += $1 } END { printf "%.2f", t }' "$1"; }
stats() { # numbers... -> "min / median / max"
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.0f / %.0f / %.0f", v[1], v[int((NR + 1) / 2)], v[NR] }'
}
row() { printf '%-44s %18s %18s   %s\n' "$1" "$2" "$3" "$4"; }

echo "== build/velk beside a bare Qt window on $DISPLAY (Xvfb 1512x982, openbox, session bus)"
row "figure" "velk" "bare Qt window" "goal"

# Start to pill: from the fork to the window mapped at the top centre, the two programs
# taking turns so that both meet the same machine. The last start of each stays up.
velk_times=()
bare_times=()
for ((i = 1; i <= starts; i++)); do
  start velk velk "$build/velk"
  velk_times+=("$velk_ms")
  if [ "$i" -lt "$starts" ]; then stop velk; fi
  start bare velk-bench-bare-window "$build/velk_bench_bare_window"
  bare_times+=("$bare_ms")
  if [ "$i" -lt "$starts" ]; then stop bare; fi
done
row "start to window mapped (ms, min/median/max)" "$(stats "${velk_times[@]}")" "$(stats "${bare_times[@]}")" "< 120"
echo "   each start (ms), velk: ${velk_times[*]}; bare: ${bare_times[*]}"
[ "$missed" -gt 0 ] && echo "   starts made again after no window showed: $missed"
[ "${VELK_BENCH_START_ONLY:-}" = 1 ] && exit 0

# Idle: both programs side by side, the pointer far away.
sleep 5
velk_idle_rss=$(rss_of "$velk_pid")
velk_idle_threads=$(threads_of "$velk_pid")
row "resident memory, idle (MB)" "$(mb "$velk_idle_rss")" "$(mb "$(rss_of "$bare_pid")")" "< 40"
row "threads, idle" "$velk_idle_threads" "$(threads_of "$bare_pid")" ""
switches_of "$velk_pid" >"$work/velk.switches0"
switches_of "$bare_pid" >"$work/bare.switches0"
velk_ticks0=$(ticks_of "$velk_pid")
bare_ticks0=$(ticks_of "$bare_pid")
sleep "$idle"
velk_ticks1=$(ticks_of "$velk_pid")
bare_ticks1=$(ticks_of "$bare_pid")
switches_of "$velk_pid" >"$work/velk.switches1"
switches_of "$bare_pid" >"$work/bare.switches1"
wakeups_per_thread "$work/velk.switches0" "$work/velk.switches1" "$idle" >"$work/velk.wakeups"
wakeups_per_thread "$work/bare.switches0" "$work/bare.switches1" "$idle" >"$work/bare.wakeups"
row "CPU idle, ${idle} s (% of a core)" "$(cpu_percent "$velk_ticks0" "$velk_ticks1" "$idle")" \
  "$(cpu_percent "$bare_ticks0" "$bare_ticks1" "$idle")" "< 0.1"
row "wake-ups per second, idle" "$(wakeups_total "$work/velk.wakeups")" "$(wakeups_total "$work/bare.wakeups")" "< 2"
echo "   velk's threads, wake-ups per second:"
awk '{ printf "     %8s  %s\n", $1, substr($0, index($0, " ") + 1) }' "$work/velk.wakeups"
stop bare

# A round of every tab, as a person makes it: rest at the notch for the preview, its
# shelf card opens the panel, the tab row turned with the wheel to show each tab's
# button, a click on it; then away, and the panel closes to the pill.
"$build/velk_bench_tab_points" >"$work/points" 2>>"$work/velk.log"
read -r _ card_x card_y < <(grep '^shelfCard' "$work/points")
xdotool mousemove 756 10
wait_geometry "$preview" 10 || { echo "no preview (saw '$(velk_geometry)')" >&2; exit 1; }
xdotool mousemove "$card_x" "$card_y" click 1
wait_geometry "$panel" 10 || { echo "no panel (saw '$(velk_geometry)')" >&2; exit 1; }
visited=0
while read -r _ end x y name; do
  xdotool mousemove 756 89
  for _ in 1 2 3 4 5 6 7 8; do xdotool click "$([ "$end" = end ] && echo 5 || echo 4)"; done
  xdotool mousemove "$x" "$y" click 1
  sleep 1
  [ "$(velk_geometry)" = "$panel" ] && visited=$((visited + 1))
done < <(grep '^tab' "$work/points")
xdotool mousemove 756 700
wait_geometry "$pill" 10 || { echo "the panel did not close (saw '$(velk_geometry)')" >&2; exit 1; }
sleep 2
row "resident memory after every tab, closed (MB)" "$(mb "$(rss_of "$velk_pid")")" "" "< 48   ($visited tabs shown)"
row "threads after every tab, closed" "$(threads_of "$velk_pid")" "" "back to $velk_idle_threads"
# Workers that wait for more work end after a while of none.
for ((waited = 0; waited < 60; waited++)); do
  [ "$(threads_of "$velk_pid")" -le "$velk_idle_threads" ] && break
  sleep 1
done
row "threads after every tab, ${waited} s later" "$(threads_of "$velk_pid")" "" "back to $velk_idle_threads"
row "resident memory then (MB)" "$(mb "$(rss_of "$velk_pid")")" "" "< 48"

if [ "${VELK_BENCH_LONG_IDLE:-}" = 1 ]; then
  sleep 600
  row "resident memory after 10 min more idle (MB)" "$(mb "$(rss_of "$velk_pid")")" "" "flat"
fi

# A track plays: the pill shows the equalizer once velk has read the player (the pill
# keeps its size without a notch).
"$build/velk_fake_player" velkbench >"$work/player.log" 2>&1 &
player=$!
pids+=($player)
for _ in $(seq 200); do grep -q '^reads [2-9]' "$work/player.log" 2>/dev/null && break; sleep 0.05; done
if grep -q '^reads' "$work/player.log"; then
  sleep 2
  a=$(ticks_of "$velk_pid")
  sleep "$idle"
  row "CPU, equalizer playing in the pill (% of a core)" "$(cpu_percent "$a" "$(ticks_of "$velk_pid")" "$idle")" "" \
    "display rate while animating"
else
  row "CPU, equalizer playing in the pill" "n/a" "" "velk never read the player"
fi
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
wait_geometry "$pill" 10 || true

# Open/close cycles: rest at the notch until the preview is open, leave until it closes.
rss0=$(rss_of "$velk_pid")
done_cycles=0
for ((i = 0; i < cycles; i++)); do
  xdotool mousemove 756 10
  wait_geometry "$preview" 10 || break
  xdotool mousemove 756 700
  wait_geometry "$pill" 10 || break
  done_cycles=$((i + 1))
done
row "resident memory after $done_cycles open/close cycles (MB)" "$(mb "$(rss_of "$velk_pid")")" "" "flat (before: $(mb "$rss0"))"
stop velk

echo "== the panel's poll and one opening, in process on the same display"
"$build/velk_bench" --benchmark_filter='CheckMouseIdleOnX11|Opening' 2>/dev/null | grep -E '^(BM_|Benchmark|-)' || true
