#!/usr/bin/env bash
# Runs ctest with its arguments beside CORVANE_DISPLAYS virtual X servers (8 by default). GUI tests
# that move the keyboard focus each need a server to themselves; a CTest resource spec names the
# servers, so CTest gives each such test one and runs them side by side. Every other test uses
# the first server.
set -euo pipefail

count=${CORVANE_DISPLAYS:-8}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# One cookie for every server, as xvfb-run makes it.
export XAUTHORITY="$work/authority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$XAUTHORITY"

# Starts a server on the first free number from $1; prints the number once it accepts clients.
start_server() {
  local number=$1
  while [ "$number" -lt 1000 ]; do
    if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
      xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
      local ready="$work/ready-$number"
      : > "$ready"
      Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
        -displayfd 3 3> "$ready" > "$work/xvfb-$number.log" 2>&1 &
      local pid=$!
      # Ready once the server writes its number; another run may have taken it meanwhile.
      while kill -0 "$pid" 2>/dev/null && [ ! -s "$ready" ]; do sleep 0.05; done
      if [ -s "$ready" ]; then
        echo "$number $pid"
        return 0
      fi
      wait "$pid" 2>/dev/null || true
    fi
    number=$((number + 1))
  done
  echo "no free X display number" >&2
  return 1
}

displays=()
next=90
for _ in $(seq "$count"); do
  read -r number pid < <(start_server "$next")
  pids+=("$pid")
  displays+=("$number")
  next=$((number + 1))
done

spec="$work/resources.json"
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
  separator=""
  for number in "${displays[@]}"; do
    printf '%s{"id": "d%s", "slots": 1}' "$separator" "$number"
    separator=", "
  done
  printf ']}]}\n'
} > "$spec"

export DISPLAY=":${displays[0]}"
ctest "$@" --resource-spec-file "$spec"
