#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it from its
# program folder build/Tavirex.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${TAVIREX_HEADLESS:-0}" = "0" ]; then
  cat >&2 <<'EOT'
Orvane Tavirex needs a display to show its window, and none was found (DISPLAY and
WAYLAND_DISPLAY are not set). Run this command from a desktop session, or under a
virtual display:
    sudo apt-get install xvfb
    xvfb-run -a -s "-screen 0 1280x1024x24" ./scripts/run.sh
To run without a window (tests, CI), set TAVIREX_HEADLESS=1.
EOT
  exit 1
fi
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DTAVIREX_TESTS=OFF -DTAVIREX_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target Tavirex
cd "$top/build/Tavirex"
exec ./Tavirex "$@"
