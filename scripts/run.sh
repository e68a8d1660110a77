#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs what the project has so far.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir=build/release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"

echo "The shell itself is not built yet; running the benchmarks instead."
for bench in gzip_bench texture_bench; do
  "$dir/bench/$bench" --benchmark_min_time=0.05
done
"$dir/bench/main_loop_bench" 3
