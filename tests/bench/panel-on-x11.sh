#!/usr/bin/env bash
# Figures of the notch panel on a real X server: one idle poll with the real pointer read,
# the frame steps of one opening, and the CPU build/velk takes over a minute of showing the
# pill. Runs on an Xvfb with openbox of its own; not part of `make test`.
#   tests/bench/panel-on-x11.sh [build-dir] [idle-seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
source "$(dirname "$0")/x-session.sh"

echo "== poll and opening on $DISPLAY (Xvfb 1512x982, openbox)"
"$build/velk_bench" --benchmark_filter='CheckMouse|Opening' 2>/dev/null | grep -E '^(BM_|Benchmark|-)'

echo "== build/velk showing the pill, idle for ${seconds} s"
"$build/velk" 2>/dev/null &
velk=$!
pids+=($velk)
sleep 3
start=$(ticks_of $velk)
sleep "$seconds"
end=$(ticks_of $velk)
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "cpu: %.2f s in %d s = %.3f %% of one core\n", t / hz, s, 100 * t / hz / s }'
