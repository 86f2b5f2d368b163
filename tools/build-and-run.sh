#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the application. Arguments go to the
# application (a project file, relative to the folder this was started from).
set -euo pipefail
start_dir=$PWD
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

build_dir=${CORVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "${CORVANE_JOBS:-$(nproc)}"

app="$(cd "$build_dir" && pwd)/app/shell/Corvane_artefacts/Release/Corvane"
if [ -x "$app" ]; then
  cd "$start_dir"
  exec "$app" "$@"
fi
echo "The build finished but $app is missing; see the build output above." >&2
exit 1
