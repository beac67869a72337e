#!/usr/bin/env bash
# Builds every fuzz entry (fuzz/<name>_fuzz.cpp) with clang and libFuzzer in build-fuzz/
# and runs each for the given number of seconds (60 by default), starting from its seeds
# in fuzz/corpus/<name>/. An input that crashes an entry is left in fuzz/crashes/<name>/,
# where the normal tests replay it.
#   scripts/fuzz.sh [seconds-per-entry] [entry ...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift $(($# > 0 ? 1 : 0))

"$top/scripts/deps.sh"
# clang and its libFuzzer runtime, only here: the normal build does not need them.
missing=()
for p in clang libclang-rt-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$top/build-fuzz"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTAVIREX_SANITIZE=ON -DTAVIREX_FUZZ=ON -DTAVIREX_TESTS=OFF \
  -DTAVIREX_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j"${FUZZ_BUILD_JOBS:-$(nproc)}"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

entries=("$@")
if [ ${#entries[@]} -eq 0 ]; then
  for f in "$top"/fuzz/*_fuzz.cpp; do
    n="$(basename "$f" .cpp)"
    entries+=("${n%_fuzz}")
  done
fi

failed=()
for name in "${entries[@]}"; do
  echo "== $name: ${seconds} s"
  # What a run discovers stays in the build folder; only seeds and crashes are kept.
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work" "$top/fuzz/crashes/$name"
  if ! "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$top/fuzz/crashes/$name/" "$work" "$top/fuzz/corpus/$name" \
      >"$build/fuzz-$name.log" 2>&1; then
    failed+=("$name")
    echo "   crashed: see $build/fuzz-$name.log and fuzz/crashes/$name/"
  fi
  rmdir "$top/fuzz/crashes/$name" 2>/dev/null || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Entries with new crash inputs: ${failed[*]}"
  exit 1
fi
echo "No crashes."
