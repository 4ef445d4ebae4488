#!/usr/bin/env bash
# The application with a whole calendar exported into one 50 MB file (130,000 events)
# in its calendar folder, beside the same start without it: start to pill, resident
# memory once the read has landed and at its peak, and the GUI thread's responsiveness
# while the file is rewritten (the pill's window answering an X query).
#   tests/bench/large-calendar-on-x11.sh [build-dir]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source "$(dirname "$0")/x-session.sh"
pill="240x40+636+0"
calendar="$XDG_DATA_HOME/velk/calendars/export/all.ics"

start_velk() {
  "$build/velk" >/dev/null 2>>"$work/velk.log" &
  velk=$!
  pids+=($velk)
}
stop_velk() {
  kill -TERM "$velk" 2>/dev/null || true
  wait "$velk" 2>/dev/null || true
}
row() { printf '%-52s %12s   %s\n' "$1" "$2" "$3"; }
start_to_pill() { # median of five starts, in ms, into $median; the last start keeps running
  local times=() t0
  for i in 1 2 3 4 5; do
    t0=$(date +%s%N)
    start_velk
    wait_geometry "$pill" 30 || { echo "no pill (saw '$(velk_geometry)')" >&2; exit 1; }
    times+=($(( ($(date +%s%N) - t0) / 1000000 )))
    [ "$i" -lt 5 ] && stop_velk
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
}
write_calendar() {
  mkdir -p "$(dirname "$calendar")"
  awk 'BEGIN {
    printf "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n"
    pad = sprintf("%220s", ""); gsub(/ /, "x", pad)
    for (i = 0; i < 130000; i++) {
      t = 1704096000 + i * 1200   # from 2024-01-01 08:00 UTC, one every 20 minutes
      s = strftime("%Y%m%dT%H%M%SZ", t, 1); e = strftime("%Y%m%dT%H%M%SZ", t + 1800, 1)
      printf "BEGIN:VEVENT\r\nUID:exported-%d@bench.example\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:%s\r\nDTEND:%s\r\nSUMMARY:Exported event %d\r\nLOCATION:Room %d\r\nDESCRIPTION:%s\r\nEND:VEVENT\r\n", i, s, e, i, i % 40, pad
    }
    printf "END:VCALENDAR\r\n" }' > "$calendar.tmp"
  mv "$calendar.tmp" "$calendar"
}
peak_of() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# The longest answer time of the pill's window to an X query, polled for `seconds`.
longest_answer_ms() {
  local id longest=0 t0 ms end=$(( $(date +%s) + $1 ))
  id=$(xdotool search --pid "$velk" 2>/dev/null | head -1)
  while [ "$(date +%s)" -lt "$end" ]; do
    t0=$(date +%s%N)
    xprop -id "$id" _NET_WM_PID >/dev/null 2>&1 || true
    xdotool getwindowgeometry "$id" >/dev/null 2>&1 || true
    ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    [ "$ms" -gt "$longest" ] && longest=$ms
  done
  echo "$longest"
}

echo "== build/velk with a 50 MB calendar file on $DISPLAY"
row "figure" "measured" "goal"
start_to_pill
calm=$median
sleep 5
calm_rss=$(rss_of $velk)
calm_peak=$(peak_of $velk)
stop_velk
row "start to pill, empty calendar (ms, median of 5)" "$calm" ""
write_calendar
row "calendar file (MB)" "$(du -m "$calendar" | cut -f1)" "50"
start_to_pill
large=$median
row "start to pill, 50 MB calendar (ms, median of 5)" "$large" "within 20 % of $calm"
# The read has landed once the memory stops moving (at most a minute).
rss=$(rss_of $velk)
for _ in $(seq 60); do
  sleep 1
  now=$(rss_of $velk)
  [ $(( now > rss ? now - rss : rss - now )) -lt 256 ] && [ "$now" -lt $((calm_rss * 2)) ] && { rss=$now; break; }
  rss=$now
done
row "resident memory after the read (MB)" "$(mb $rss)" "near the empty calendar's $(mb $calm_rss)"
row "peak resident memory, start and read (MB)" "$(mb $(peak_of $velk))" "near the empty calendar's $(mb $calm_peak)"
touch "$calendar"
row "longest X answer while the file is read again (ms)" "$(longest_answer_ms 8)" "< 50 (the X round trip included)"
row "peak resident memory after a second read (MB)" "$(mb $(peak_of $velk))" ""
stop_velk
