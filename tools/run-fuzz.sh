#!/usr/bin/env bash
# Runs every fuzzer of the sanitizer build for the given seconds each (30 by default), starting
# from seeds the suite writes, several at once: one per core, or CORVANE_FUZZ_JOBS at a time. A
# crash, a sanitizer report, an input taking over 10 s or an allocation over 2 GB fails the run;
# the input is kept in <build>/fuzz-findings/<fuzzer>/. CORVANE_ASAN_BUILD_DIR names the build
# (build-asan by default). Prints each fuzzer's executions.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build_dir=${CORVANE_ASAN_BUILD_DIR:-build-asan}
jobs=${CORVANE_FUZZ_JOBS:-$(nproc)}
fuzzers=("$build_dir"/fuzzers/*)
if [ ! -x "${fuzzers[0]}" ]; then
  echo "no fuzzers in $build_dir/fuzzers: build with -DCORVANE_SANITIZE=ON first" >&2
  exit 2
fi

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export work="$build_dir/fuzz-work"
export findings="$build_dir/fuzz-findings"
export seconds

# One fuzzer: its seeds, then the run; the log's last lines on a finding. The harnesses' scratch
# files go to private folders (see testing/UserFolderSandbox.h), so runs at once do not collide.
run_one() {
  local fuzzer=$1
  local name corpus seeds
  name=$(basename "$fuzzer")
  corpus="$work/$name/corpus"
  seeds="$work/$name/seeds"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$findings/$name"
  if ! CORVANE_FUZZ_SEEDS="$seeds" "$fuzzer" > "$work/$name/log" 2>&1; then
    echo "FAILED: $name could not write its seeds"
    tail -n 20 "$work/$name/log"
    return 1
  fi
  # New inputs go to the corpus, which persists between runs of the same build folder.
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$name/" "$corpus" "$seeds" \
      > "$work/$name/log" 2>&1; then
    tail -n 60 "$work/$name/log"
    echo "FAILED: $name; the input is kept in $findings/$name/"
    return 1
  fi
  local executions
  executions=$(grep -E '^stat::number_of_executed_units' "$work/$name/log" | awk '{print $2}' | tail -n 1)
  echo "== $name: ${executions:-?} executions in $seconds s"
}
export -f run_one

mkdir -p "$work"
echo "running ${#fuzzers[@]} fuzzers for $seconds s each, $jobs at a time"
status=0
printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I {} bash -c 'run_one "$@"' _ {} > "$work/summary" 2>&1 \
  || status=$?
cat "$work/summary"
if [ "$status" -ne 0 ]; then
  echo "fuzzers that found a fault: $(grep -o '^FAILED: [^; ]*' "$work/summary" | cut -d' ' -f2 | tr '\n' ' ')"
  exit 1
fi
echo "every fuzzer ran $seconds s without a finding"
