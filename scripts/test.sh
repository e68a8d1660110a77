#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole suite: a plain Debug build, then an
# AddressSanitizer+UndefinedBehaviorSanitizer build. ZELVO_TEST_MODES picks the builds
# ("plain", "address", "thread"), e.g. ZELVO_TEST_MODES=thread for the ThreadSanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
for mode in ${ZELVO_TEST_MODES:-plain address}; do
  case "$mode" in
    plain) dir=build/test; sanitize="" ;;
    address|thread) dir=build/test-$mode; sanitize=$mode ;;
    *) echo "unknown test mode: $mode" >&2; exit 2 ;;
  esac
  echo "== $mode build in $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZELVO_SANITIZE="$sanitize" -DZELVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300
done
