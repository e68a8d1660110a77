#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer+UndefinedBehaviorSanitizer) in build/fuzz and
# runs each for SECONDS (default 60) on its seeds, made from the tests' fixtures, and on what earlier runs
# found. One line per target: name, executions, result. Stops with a non-zero status at the first crash,
# leak or time-out; the input is kept in build/fuzz/findings/<target>/ and the log beside it.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
bash scripts/install-deps.sh

dir=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZELVO_SANITIZE=fuzzer \
  -DZELVO_BUILD_TESTS=OFF -DZELVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"${ZELVO_JOBS:-$(nproc)}" --target fuzzers >/dev/null
rm -rf "$dir/seeds"
"$dir/fuzz/fuzz_seeds" "$dir/seeds"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$dir"/fuzz/fuzz_*; do
    name=${binary##*/fuzz_}
    [ "$name" = seeds ] || targets+=("$name")
  done
fi

for name in "${targets[@]}"; do
  corpus=$dir/corpus/$name findings=$dir/findings/$name
  mkdir -p "$corpus" "$findings" "$dir/seeds/$name"
  log=$findings/log
  status=0
  options=()
  case "$name" in
    # Inputs up to 4 KB, or as long as the longest seed; the frame reader's must pass its 102,400-byte limit.
    frames) options=(-max_len=112640) ;;
    # What the script engine allocates stays reachable only from its garbage-collected heap, which the leak
    # checker does not scan: a check after each input would only find the engine's and slow the run a
    # hundredfold.
    script-escaping) options=(-detect_leaks=0) ;;
  esac
  # A unit that takes 20 s or more counts as hanging; 2.5 GB of memory as running away.
  "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    "${options[@]}" -artifact_prefix="$findings/" "$corpus" "$dir/seeds/$name" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    printf '%-14s %12s executions  clean\n' "$name" "${runs:-?}"
    continue
  fi
  kept=$(ls -t "$findings"/{crash,leak,timeout,oom,slow-unit}-* 2>/dev/null | head -1 || true)
  printf '%-14s %12s executions  FAILED (status %d), input: %s, log: %s\n' "$name" "${runs:-?}" "$status" \
    "${kept:-none}" "$log"
  grep -m1 -E "ERROR: |SUMMARY: |check failed" "$log" >&2 || true
  exit 1
done
