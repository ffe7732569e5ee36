#!/usr/bin/env bash
# Checks the README's run road on the programs of BUILD_DIR without a
# display, on a scratch home. Every program the system runs must be built
# (BUILD_DIR/qm-programs.txt names them): a first start offers the helper,
# and one that is not there cannot start. Then scripts/run-built.sh on a
# machine that has no store yet, then once more on the store it made, must
# each exit 0 and report a new entry, within a watchdog (a launch that
# waits on a question never ends).
#   scripts/check-run-built.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:?usage: scripts/check-run-built.sh BUILD_DIR}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

run_once() {
  local output status=0
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY QUILLMARK_HOME="$home" \
    timeout 300 bash scripts/run-built.sh "$build_dir" "$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$output" >&2
    echo "check-run-built: scripts/run-built.sh ended with status $status" >&2
    return 1
  fi
  if ! grep -q '^Created new entry with uuid: [0-9A-F]\{32\}$' <<<"$output"; then
    echo "$output" >&2
    echo "check-run-built: no new entry was reported" >&2
    return 1
  fi
  if ! grep -q '^No display here: ' <<<"$output"; then
    echo "$output" >&2
    echo "check-run-built: no word on how to open the window" >&2
    return 1
  fi
}

programs="$build_dir/qm-programs.txt"
if [ ! -f "$programs" ]; then
  echo "check-run-built: $programs is missing: configure $build_dir again" >&2
  exit 1
fi
missing=0
while IFS= read -r program; do
  if [ -n "$program" ] && [ ! -x "$program" ]; then
    echo "check-run-built: the run road did not build $program" >&2
    missing=1
  fi
done <"$programs"
[ "$missing" -eq 0 ] || exit 1

run_once
run_once "A second entry" -t walks
echo "check-run-built: the run road works without a display"
