#!/bin/bash
# Sets up, builds and starts the program. Without a display it shows what
# the program makes instead: a strip image of a sample film, made with
# strobilo-batch.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [[ -n "${QT_QPA_PLATFORM:-}" || -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/bin/strobilo "$@"
fi
film=build/bin/freier_fall.avi
strip=build/freier_fall-streifen.png
rm -f "$strip"
echo "No display found: making a strip image of the sample film $film instead."
mapfile -t layout < <(grep -v '^#' scripts/demo-strip.args)
build/bin/strobilo-batch strip "$film" -o "$strip" "${layout[@]}" || true
if [[ ! -s "$strip" ]]; then
  echo "The strip image could not be made." >&2
  exit 1
fi
echo "Strip image: $(realpath "$strip")"
echo "Start scripts/run.sh from a desktop session to use the program itself."
