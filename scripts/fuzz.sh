#!/usr/bin/env bash
# Runs every fuzz harness of a libFuzzer build for a bounded time each.
#   scripts/fuzz.sh <build folder> <seconds per harness>
# The corpus grows in <build>/fuzz/corpus/<name>, seeded from tests/fuzz/corpus/<name>;
# an input that crashes, hangs or leaks is kept in <build>/fuzz/findings/<name>/ and the
# run fails. Keep such an input as a regression case in tests/fuzz/regressions/<name>/.
# The harnesses run side by side, one per core, each for its own full time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:-60}
source scripts/sanitizer-env.sh

fuzz_one() {
  local name=$1
  local corpus="$build/fuzz/corpus/$name"
  local findings="$build/fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  local inputs=("$corpus" "tests/fuzz/corpus/$name")
  [ -d "tests/fuzz/regressions/$name" ] && inputs+=("tests/fuzz/regressions/$name")
  "$build/velk_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}" >"$findings/log.txt" 2>&1
}

report() {
  local name=$1 rc=$2
  local findings="$build/fuzz/findings/$name"
  if [ "$rc" -ne 0 ]; then
    status=1
    tail -n 60 "$findings/log.txt"
    echo "fuzz: $name FAILED; the input is in $findings/ (keep it in tests/fuzz/regressions/$name/)" >&2
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$findings/log.txt" | sed "s/^/fuzz: $name /" || true
  fi
}

status=0
cores=$(nproc)
names=() pids=()
for name in $(cat "$build/fuzz-targets.txt"); do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do sleep 1; done
  echo "fuzz: $name for ${seconds} s"
  fuzz_one "$name" &
  names+=("$name") pids+=("$!")
done
for i in "${!pids[@]}"; do
  rc=0; wait "${pids[$i]}" || rc=$?
  report "${names[$i]}" "$rc"
done
exit $status
