#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs what the project has so far.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir=build/release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"

echo "The shell itself is not built yet; running the gzip helper benchmark instead."
"$dir/bench/gzip_bench" --benchmark_min_time=0.05 "$@"
