#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test headless. The layer and the program library
# are shared libraries here, so the dozen test programs do not each carry a copy of them.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=Debug -DTAVIREX_SANITIZE=ON -DTAVIREX_WERROR=ON \
  -DTAVIREX_TESTS=ON -DTAVIREX_BENCH=ON -DTAVIREX_SHARED_LIBS=ON >/dev/null
cmake --build "$top/build-test" -j"$(nproc)"
export TAVIREX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$top/build-test" --output-on-failure -j"$(nproc)" --timeout 300
