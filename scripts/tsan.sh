#!/usr/bin/env bash
# ThreadSanitizer run, by hand (not part of CI: it takes long). Builds the tests and the
# program with -fsanitize=thread (TAVIREX_TSAN=ON) in build-tsan/, runs the test suites
# under CTest and, with --program, the program itself headless for a few seconds with
# SDL's disk audio driver, so the SDL audio thread, the sound worker and the music
# synthesiser really run. A test with a report fails (ThreadSanitizer's exit code 66);
# the reports are kept in build-tsan/tsan-logs/ and summed up at the end.
#
#   scripts/tsan.sh [-j jobs] [-R ctest-regex] [--program [milliseconds]]
#   scripts/tsan.sh -j4 -R 'Sound|Riff|Wave|Mixer|Music|Capture|snd_play_sound|wave' --program
#
# The same steps by hand, from the source folder:
#   cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIREX_TSAN=ON \
#     -DTAVIREX_SANITIZE=OFF -DTAVIREX_TESTS=ON -DTAVIREX_BENCH=OFF
#   cmake --build build-tsan -j4
#   export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp second_deadlock_stack=1"
#   ctest --test-dir build-tsan -j4 --timeout 1800 --output-on-failure [-R regex]
#   (cd build-tsan/Tavirex && TAVIREX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk \
#     SDL_DISKAUDIOFILE=/tmp/tavirex-tsan.raw TAVIREX_EXIT_AFTER_MS=8000 ./Tavirex)
# scripts/tsan.supp holds the suppressions (FluidSynth's OpenMP runtime, which is not
# built with ThreadSanitizer).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs=4
regex=""
program=0
program_ms=8000
while [ $# -gt 0 ]; do
  case "$1" in
  -j) jobs="$2"; shift 2 ;;
  -j*) jobs="${1#-j}"; shift ;;
  -R) regex="$2"; shift 2 ;;
  --program)
    program=1
    shift
    if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
      program_ms="$1"
      shift
    fi
    ;;
  *) echo "usage: $0 [-j jobs] [-R ctest-regex] [--program [milliseconds]]" >&2; exit 2 ;;
  esac
done

"$top/scripts/deps.sh"
build="$top/build-tsan"
export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$top"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIREX_TSAN=ON -DTAVIREX_SANITIZE=OFF \
  -DTAVIREX_TESTS=ON -DTAVIREX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

logs="$build/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"
export TSAN_OPTIONS="suppressions=$top/scripts/tsan.supp second_deadlock_stack=1 log_path=$logs/report ${TSAN_OPTIONS:-}"
status=0
ctest_args=(--test-dir "$build" --output-on-failure -j"$jobs" --timeout 1800)
if [ -n "$regex" ]; then
  ctest_args+=(-R "$regex")
fi
ctest "${ctest_args[@]}" || status=1

if [ "$program" = 1 ]; then
  echo "== the program, headless with the disk audio driver, for $program_ms ms"
  if ! (cd "$build/Tavirex" && env TAVIREX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk \
      SDL_DISKAUDIOFILE="$build/tsan-audio.raw" TAVIREX_EXIT_AFTER_MS="$program_ms" ./Tavirex); then
    echo "   the program ended with a failure or a report"
    status=1
  fi
fi

shopt -s nullglob
reports=("$logs"/report.*)
if [ ${#reports[@]} -eq 0 ]; then
  echo "ThreadSanitizer: no reports."
else
  echo "ThreadSanitizer reports (${#reports[@]} processes, full text in $logs):"
  grep -h "^SUMMARY: ThreadSanitizer" "${reports[@]}" | sort | uniq -c | sort -rn
  status=1
fi
exit $status
