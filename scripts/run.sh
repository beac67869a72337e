#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it from its
# program folder build/Tavirex.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DTAVIREX_TESTS=OFF -DTAVIREX_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target Tavirex
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "No display found: running headless (set DISPLAY to see the window)."
  export SDL_VIDEODRIVER=offscreen
fi
cd "$top/build/Tavirex"
exec ./Tavirex "$@"
