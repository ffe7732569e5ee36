#!/usr/bin/env bash
# Runs the end-to-end tests of windows (CTest label "xvfb") in real windows:
# starts X servers of their own on free displays, a window manager on each
# (users have one: it places, decorates, focuses and activates windows),
# runs the tests against them with QT_QPA_PLATFORM=xcb and stops them all
# by their pids, also when the tests fail or the script is interrupted.
#   scripts/xvfb-run-tests.sh BUILD_DIR [extra ctest arguments]
#   QM_XVFB_DISPLAYS=N    how many tests run at once, each alone on a display
#                         of its own (default: 2 on a machine of 2 cores or
#                         more, else 1). The tests mostly wait for windows
#                         and for the programs they start, so two share two
#                         cores well; ctest hands each test a free display
#                         (RESOURCE_GROUPS "displays:1", AllottedDisplay.h).
set -euo pipefail
build_dir=$1
shift
cd "$(dirname "$0")/.."
# The sanitizer settings of scripts/test.sh, also when run on its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}

displays_wanted=${QM_XVFB_DISPLAYS:-$(( $(nproc) >= 2 ? 2 : 1 ))}
if ! [[ "$displays_wanted" =~ ^[1-9][0-9]?$ ]]; then
  echo "QM_XVFB_DISPLAYS must be a number from 1 to 99, not \"$displays_wanted\"" >&2
  exit 2
fi

# start_display and stop_xvfb, with the run's folder in $work.
source scripts/xvfb-display.sh
trap stop_xvfb EXIT

# Started one after another: each picks its number while the ones before
# hold theirs. The resource file names each display "x<number>".
for (( index = 0; index < displays_wanted; index++ )); do
  start_display "$index"
done
displays_file=$work/displays.json
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
  separator=""
  for number in "${numbers[@]}"; do
    printf '%s{"id": "x%s", "slots": 1}' "$separator" "$number"
    separator=", "
  done
  printf ']}]}\n'
} >"$displays_file"

# Screenshots go where the caller says (scripts/screenshots.sh: the
# committed docs/screenshots), else to a folder that goes with the run.
export QM_SCREENSHOT_DIR=${QM_SCREENSHOT_DIR:-$work/screenshots}
# A selection that finds no test fails: a walk or shard that went missing
# from the tree is no pass.
DISPLAY=":${numbers[0]}" QT_QPA_PLATFORM=xcb QM_XVFB_TESTS_REQUIRED=1 \
  ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -L xvfb --resource-spec-file "$displays_file" \
  -j "$displays_wanted" "$@"
