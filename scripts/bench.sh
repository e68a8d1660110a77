#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every benchmark.
# ZELVO_JOBS sets the parallel build jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir=build/release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j"${ZELVO_JOBS:-$(nproc)}"

cat <<'ABOUT'
Reading the figures:
- "***WARNING*** Library was built as DEBUG. Timings may be affected." comes from Debian's libbenchmark
  package, which is compiled without NDEBUG. Only the harness is; the code measured here is built in
  Release, and the harness's own cost is the same on both sides of every comparison below.
- vs_zlib (gzip_bench): plain zlib's time per byte divided by the helper's for the same messages or text;
  1.0 is equal, above 1 the helper is faster, below 1 slower.
- vs_tool (assets_bench, http_bench): the command-line tools' time for the same work (curl for a
  download, unzip for an unpacking, curl then unzip for the package loader's whole road) divided by the
  shell's own; above 1 the shell is faster. frames (http_bench): the frames a run took, 16.7 ms each in
  a game at 60 frames a second.
- texture_bench: the texture-cache loads (plain and scrambled file) beside libpng's bare decode of the
  same image. startup_bench: zelvo's start beside startup_floor, the script engine alone.
- table_bench: loads_per_frame and most_loads count the cells the script data source made per frame,
  median_ms and worst_ms the scroll and main-loop frame, reload_ms the first reload of all 10,000 sizes.
- schedule_bench: per_item is the time per schedule, update, action or destroyed node; it stays about the
  same from 10,000 items to 100,000.

ABOUT

for bench in gzip_bench texture_bench store_bench script_bench socket_bench assets_bench http_bench table_bench schedule_bench; do
  if [ -x "$dir/bench/$bench" ]; then
    "$dir/bench/$bench" --benchmark_min_time=0.05
  fi
done
"$dir/bench/main_loop_bench" 3
"$dir/bench/startup_bench" 20 5
