#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then each benchmark briefly;
# then builds everything again with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test there and runs each fuzzer for CORVANE_FUZZ_SECONDS (30 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

build_dir=${CORVANE_BUILD_DIR:-build}
jobs=${CORVANE_JOBS:-$(nproc)}

# Formatting and warnings are gates: unformatted code or a warning in the suite's own code fails.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

# Layers point one way: an area never includes one above it.
python3 tools/tests/check_layers_test.py
python3 tools/check-layers.py

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=ON
cmake --build "$build_dir" -j "$jobs"

# GUI tests need a display: several virtual X servers, so those that move the focus run side by side.
bash tools/ctest-with-displays.sh --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600

# Benchmarks run with a short setting so they keep building and running; full runs are by hand.
if [ -d "$build_dir/benchmarks" ]; then
  for bench in "$build_dir"/benchmarks/*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    xvfb-run -a "$bench" --benchmark_min_time=0.01
  done
fi

# The sanitizer build: the whole suite again under ASan and UBSan, then every fuzzer.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
asan_dir=${CORVANE_ASAN_BUILD_DIR:-build-asan}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCHMARKS=OFF
cmake --build "$asan_dir" -j "$jobs"
bash tools/ctest-with-displays.sh --test-dir "$asan_dir" --output-on-failure -j "$jobs" --timeout 600
CORVANE_ASAN_BUILD_DIR="$asan_dir" bash tools/run-fuzz.sh "${CORVANE_FUZZ_SECONDS:-30}"
