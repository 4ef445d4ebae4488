#!/usr/bin/env bash
# The whole application as a user meets it, on an Xvfb (1512x982) with openbox and a
# session bus of its own: start to pill, memory, idle CPU, CPU while a track plays, the
# panel's poll and opening (from velk_bench), and memory over open/close cycles.
#   tests/bench/app-on-x11.sh [build-dir]
# VELK_BENCH_IDLE_SECONDS (60): the idle and playing CPU windows.
# VELK_BENCH_CYCLES (1000): open/close cycles driven by the pointer.
# VELK_BENCH_LONG_IDLE=1: also resident memory after 10 minutes idle.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
idle=${VELK_BENCH_IDLE_SECONDS:-60}
cycles=${VELK_BENCH_CYCLES:-1000}
source "$(dirname "$0")/x-session.sh"
pill="240x40+636+0"
preview="820x165+346+0"

start_velk() {
  "$build/velk" 2>>"$work/velk.log" &
  velk=$!
  pids+=($velk)
}
stop_velk() {
  kill -TERM "$velk" 2>/dev/null || true
  wait "$velk" 2>/dev/null || true
}
cpu_percent() { # pid seconds
  local a b
  a=$(ticks_of "$1"); sleep "$2"; b=$(ticks_of "$1")
  awk -v t=$((b - a)) -v hz="$hz" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / hz / s }'
}
wakeups_of() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }
row() { printf '%-46s %12s   %s\n' "$1" "$2" "$3"; }

echo "== build/velk on $DISPLAY (Xvfb 1512x982, openbox, session bus)"
row "figure" "measured" "goal"

# Start to pill: from starting the process to its pill mapped at the top centre. The
# first start has a cold page cache for nothing but velk's own files; the median of five.
times=()
for i in 1 2 3 4 5; do
  t0=$(date +%s%N)
  start_velk
  if wait_geometry "$pill" 20; then
    times+=($(( ($(date +%s%N) - t0) / 1000000 )))
  else
    echo "velk showed no pill at $pill (saw '$(velk_geometry)')" >&2; tail -5 "$work/velk.log" >&2; exit 1
  fi
  [ "$i" -lt 5 ] && stop_velk
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
row "start to pill on screen (ms, median of 5)" "$median" "< 250   (all: ${times[*]})"

sleep 10
rss10=$(rss_of $velk)
row "resident memory after 10 s idle (MB)" "$(awk -v k=$rss10 'BEGIN { printf "%.1f", k / 1024 }')" "< 60"
# Wake-ups: context switches of all of velk's threads over the same idle window.
wake0=$(wakeups_of $velk)
row "CPU idle, pill shown, ${idle} s (% of a core)" "$(cpu_percent $velk $idle)" "< 0.3"
wake1=$(wakeups_of $velk)
row "wake-ups idle, pill shown (per second)" "$(awk -v n=$((wake1 - wake0)) -v s="$idle" 'BEGIN { printf "%.2f", n / s }')" "< 2"
if [ "${VELK_BENCH_LONG_IDLE:-}" = 1 ]; then
  sleep $((600 - 10 - idle))
  rss600=$(rss_of $velk)
  row "resident memory after 10 min idle (MB)" "$(awk -v k=$rss600 'BEGIN { printf "%.1f", k / 1024 }')" "< 60, flat (10 s: $(awk -v k=$rss10 'BEGIN { printf "%.1f", k / 1024 }'))"
fi

# A track plays: the pill shows the equalizer once velk has read the player (the pill
# keeps its size without a notch).
"$build/velk_fake_player" velkbench >"$work/player.log" 2>&1 &
player=$!
pids+=($player)
for _ in $(seq 200); do grep -q '^reads [2-9]' "$work/player.log" 2>/dev/null && break; sleep 0.05; done
if grep -q '^reads' "$work/player.log"; then
  sleep 2
  row "CPU, equalizer playing in the pill (% of a core)" "$(cpu_percent $velk $idle)" "display rate while animating"
else
  row "CPU, equalizer playing in the pill" "n/a" "velk never read the player"
fi
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
wait_geometry "$pill" 10 || true

# Open/close cycles: rest at the notch until the preview is open, leave until it closes.
rss0=$(rss_of $velk)
done_cycles=0
for ((i = 0; i < cycles; i++)); do
  xdotool mousemove 756 10
  wait_geometry "$preview" 10 || break
  xdotool mousemove 756 700
  wait_geometry "$pill" 10 || break
  done_cycles=$((i + 1))
done
rss1=$(rss_of $velk)
row "resident memory after $done_cycles open/close cycles (MB)" "$(awk -v k=$rss1 'BEGIN { printf "%.1f", k / 1024 }')" "flat (before: $(awk -v k=$rss0 'BEGIN { printf "%.1f", k / 1024 }'))"
stop_velk

echo "== the panel's poll and one opening, in process on the same display"
"$build/velk_bench" --benchmark_filter='CheckMouseIdleOnX11|Opening' 2>/dev/null | grep -E '^(BM_|Benchmark|-)' || true
