#!/usr/bin/env bash
# Runs the plug-in scan's crash and hang tests, then the whole hosting test executable, again and
# again while every core is busy, to show that how fast scan workers start changes only how long
# the tests take. Meant for the sanitizer build, by hand; not part of CI.
#
#   tools/run-scan-stress.sh [build dir]     (default: build-asan)
#
# CORVANE_STRESS_RUNS (20) sets the number of runs, CORVANE_STRESS_LOAD (every core) the number of
# busy processes beside them: stress-ng's CPU workers when it is installed, busy shell loops when not.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-${CORVANE_ASAN_BUILD_DIR:-build-asan}}
runs=${CORVANE_STRESS_RUNS:-20}
load=${CORVANE_STRESS_LOAD:-$(nproc)}
tests="$build_dir/app/engine/corvane_hosting_tests"
if [ ! -x "$tests" ]; then
  echo "no $tests: build the target corvane_hosting_tests in $build_dir first" >&2
  exit 1
fi

load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap stop_load EXIT

if command -v stress-ng >/dev/null 2>&1; then
  stress-ng --cpu "$load" --quiet &
  load_pids+=("$!")
else
  for _ in $(seq "$load"); do
    (while :; do :; done) &
    load_pids+=("$!")
  done
fi

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
for run in $(seq "$runs"); do
  echo "== run $run of $runs"
  "$tests" --gtest_brief=1 \
    --gtest_filter='PluginScanTest.ACrashIsChargedToItsPluginAndTheNextFileGetsANewWorker:PluginScanTest.AHangIsChargedToItsPluginAndTheWorkerIsReplaced'
  "$tests" --gtest_brief=1
done
echo "all $runs runs passed"
