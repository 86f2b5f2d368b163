#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

build_dir=${CORVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "${CORVANE_JOBS:-$(nproc)}"

app="$build_dir/app/shell/Corvane_artefacts/Release/Corvane"
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
echo "The build finished but $app is missing; see the build output above." >&2
exit 1
