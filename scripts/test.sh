#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole suite: a plain Debug build, an
# AddressSanitizer+UndefinedBehaviorSanitizer build and a ThreadSanitizer build, then a 10-second run of
# every fuzz target (scripts/fuzz.sh), so that they keep building and keep passing their seeds.
# ZELVO_TEST_MODES picks among "plain", "address", "thread" and "fuzz", e.g. ZELVO_TEST_MODES=plain.
# ZELVO_JOBS sets the parallel build and test jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=${ZELVO_JOBS:-$(nproc)}
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
for mode in ${ZELVO_TEST_MODES:-plain address thread fuzz}; do
  case "$mode" in
    fuzz) echo "== fuzz targets, 10 seconds each"; bash scripts/fuzz.sh 10; continue ;;
    plain) dir=build/test; sanitize="" ;;
    address|thread) dir=build/test-$mode; sanitize=$mode ;;
    *) echo "unknown test mode: $mode" >&2; exit 2 ;;
  esac
  echo "== $mode build in $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZELVO_SANITIZE="$sanitize" -DZELVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300
done
