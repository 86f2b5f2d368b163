#!/usr/bin/env bash
# Runs every fuzzer of the sanitizer build for the given seconds each (60 by default), starting
# from seeds the suite writes. A crash, a sanitizer report, an input taking over 10 s or an
# allocation over 2 GB fails the run; the input is kept in <build>/fuzz-findings/<fuzzer>/.
# CORVANE_ASAN_BUILD_DIR names the build (build-asan by default).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=${CORVANE_ASAN_BUILD_DIR:-build-asan}
fuzzers=("$build_dir"/fuzzers/*)
if [ ! -x "${fuzzers[0]}" ]; then
  echo "no fuzzers in $build_dir/fuzzers: build with -DCORVANE_SANITIZE=ON first" >&2
  exit 2
fi

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

work="$build_dir/fuzz-work"
findings="$build_dir/fuzz-findings"
failed=()
for fuzzer in "${fuzzers[@]}"; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$work/$name/corpus"
  seeds="$work/$name/seeds"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$findings/$name"
  CORVANE_FUZZ_SEEDS="$seeds" "$fuzzer"
  echo "== $name ($seconds s)"
  # New inputs go to the corpus, which persists between runs of the same build folder.
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$name/" "$corpus" "$seeds" \
      > "$work/$name/log" 2>&1; then
    tail -n 60 "$work/$name/log"
    echo "FAILED: $name; the input is kept in $findings/$name/"
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$name/log" | tail -n 2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers that found a fault: ${failed[*]}"
  exit 1
fi
echo "every fuzzer ran $seconds s without a finding"
