#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir=build/release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"

for bench in gzip_bench texture_bench store_bench script_bench socket_bench assets_bench http_bench; do
  if [ -x "$dir/bench/$bench" ]; then
    "$dir/bench/$bench" --benchmark_min_time=0.05
  fi
done
"$dir/bench/main_loop_bench" 3
"$dir/bench/startup_bench" 20 5
