#!/usr/bin/env bash
# Draws the README's picture of kumo-window (docs/pictures/window.png): the
# window's own Print Screen of the list of examples/, headless (SDL's dummy
# video driver), through the window's test hook that presses the key once
# the list has settled. The list is of A:\BAT, as the other pictures'; the
# title line shows the clock of the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset test >/dev/null
cmake --build --preset test --target kumo-window >/dev/null
[[ -x build/bin/kumo-window ]] || { echo "kumo-window is not built (SDL2, libvterm)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples "$work/bat"
out=$top/docs/pictures/window.png
rm -f "$out"
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" KUMO='A:\BAT' \
   KUMO_WINDOW_TEST_DUMP="$work/frame" KUMO_WINDOW_TEST_STEPS='End of List>PrintScreen|End of List' \
   timeout 60 "$top/build/bin/kumo-window" --screenshot "$out" --drive "A=$work" \
     </dev/null >/dev/null 2>&1) || true
[[ -s $out ]] || { echo "kumo-window wrote no screenshot" >&2; exit 1; }
echo "$out"
