#!/usr/bin/env bash
# The contrast of the panel's accent texts in the light appearance, read from the real X
# server's pixels: build/velk on an Xvfb (1512x982) with openbox of its own, the panel
# opened from the preview's shelf card, each tab of the first row chosen with the
# pointer; for each, the selected tab's title against its capsule and, on Notes, the
# AUTOSAVED badge against its surface. Figures, not a test: no X compositor, no blur.
#   tests/bench/contrast-on-x11.sh [build-dir] [Light|Dark]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
appearance=${2:-Light}
for program in velk velk_bench_tab_points velk_bench_contrast_areas velk_bench_x_contrast; do
  [ -x "$build/$program" ] || { echo "contrast-on-x11: $build/$program is not built" >&2; exit 1; }
done
source "$(dirname "$0")/x-session.sh"
pill="240x40+636+0"
preview="820x165+346+0"
panel="684x435+414+0"

mkdir -p "$XDG_CONFIG_HOME/velk"
printf '{\n    "velk.hover": true,\n    "velk.appearance": "%s",\n    "velk.language": "en"\n}\n' "$appearance" \
  >"$XDG_CONFIG_HOME/velk/defaults.json"
"$build/velk" 2>"$work/velk.log" &
pids+=($!)
wait_geometry "$pill" 20 || { echo "no pill (saw '$(velk_geometry)')" >&2; tail -5 "$work/velk.log" >&2; exit 1; }

"$build/velk_bench_tab_points" >"$work/points" 2>/dev/null
"$build/velk_bench_contrast_areas" >"$work/areas" 2>/dev/null
read -r _ card_x card_y < <(grep '^shelfCard' "$work/points")

echo "== $appearance appearance on $DISPLAY (Xvfb 1512x982, openbox, no compositor)"
xdotool mousemove 756 10
wait_geometry "$preview" 10 || { echo "no preview (saw '$(velk_geometry)')" >&2; exit 1; }
xdotool mousemove "$card_x" "$card_y" click 1
wait_geometry "$panel" 10 || { echo "no panel (saw '$(velk_geometry)')" >&2; exit 1; }
for tab in shelf clipboard notes to-dos; do
  read -r _ _ x y _ < <(awk -v t="$tab" '$1 == "tab" && $2 == "start" && tolower($5) == t' "$work/points") ||
    { echo "  $tab: no point to click" >&2; continue; }
  xdotool mousemove "$x" "$y" click 1
  # Rest in a corner of the panel, off every control, while the capsule settles.
  xdotool mousemove 420 425
  sleep 1
  [ "$(velk_geometry)" = "$panel" ] || { echo "the panel closed on $tab" >&2; exit 1; }
  args=()
  while read -r _ _ what ax ay aw ah; do args+=("$tab $what" "$ax" "$ay" "$aw" "$ah"); done \
    < <(awk -v t="$tab" '$1 == "area" && $2 == t' "$work/areas")
  if [ "${#args[@]}" -gt 0 ]; then "$build/velk_bench_x_contrast" "${args[@]}" | sed "s/^/  /"; fi
done
echo "   (goals: 4.5:1 for small text; 3:1 for large or bold text and symbols)"
