#!/usr/bin/env bash
# Writes the screenshots of the window tests into docs/screenshots/<area>/
# (committed, so a change of a window shows in review): builds the test
# programs and runs the Xvfb tests with the screenshot folder set there.
#   scripts/screenshots.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-sanitize}
[ -f "$build_dir/CMakeCache.txt" ] || bash scripts/build.sh --sanitize "$build_dir"
cmake --build "$build_dir" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
QM_SCREENSHOT_DIR="$PWD/docs/screenshots" bash scripts/xvfb-run-tests.sh "$build_dir"
