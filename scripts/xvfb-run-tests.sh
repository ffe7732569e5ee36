#!/usr/bin/env bash
# Runs the end-to-end tests of windows (CTest label "xvfb") in real windows:
# starts an X server of its own on a free display and a window manager on it
# (users have one: it places, decorates, focuses and activates windows),
# runs the tests against it with QT_QPA_PLATFORM=xcb and stops both by their
# pids, also when the tests fail or the script is interrupted.
#   scripts/xvfb-run-tests.sh BUILD_DIR [extra ctest arguments]
set -euo pipefail
build_dir=$1
shift
cd "$(dirname "$0")/.."
# The sanitizer settings of scripts/test.sh, also when run on its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop_xvfb() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_xvfb EXIT

# -displayfd picks a free display and writes its number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb gave no display number" >&2
  exit 1
fi
display=":$(head -n1 "$work/display")"
echo "Xvfb on display $display (pid $xvfb_pid)"

# An EWMH window manager with its stock configuration; --startup runs once
# it manages the screen. A private config home keeps a developer's own
# settings out of the run.
mkdir -p "$work/config"
DISPLAY="$display" XDG_CONFIG_HOME="$work/config" \
  openbox --sm-disable --startup "touch $work/wm-ready" >"$work/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
  [ -e "$work/wm-ready" ] && break
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "the window manager did not start:" >&2
    cat "$work/wm.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -e "$work/wm-ready" ]; then
  echo "the window manager did not take the screen" >&2
  exit 1
fi
echo "openbox on $display (pid $wm_pid)"

# Screenshots go where the caller says (scripts/screenshots.sh: the
# committed docs/screenshots), else to a folder that goes with the run.
export QM_SCREENSHOT_DIR=${QM_SCREENSHOT_DIR:-$work/screenshots}
DISPLAY="$display" QT_QPA_PLATFORM=xcb QM_XVFB_TESTS_REQUIRED=1 \
  ctest --test-dir "$build_dir" --output-on-failure -L xvfb "$@"
