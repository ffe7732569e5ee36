#!/usr/bin/env bash
# Installs everything, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-sanitize
bash scripts/build.sh --sanitize "$build_dir"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
export QT_QPA_PLATFORM=offscreen
# Each shard writes its timings here; the slowest tests are listed after the run.
rm -rf "$build_dir/test-results"
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" || status=$?
python3 scripts/slowest-tests.py "$build_dir/test-results" 10 || true
exit $status
