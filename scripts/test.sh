#!/usr/bin/env bash
# Installs everything, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test: first all but the window tests on the offscreen
# platform, then the window tests (label "xvfb") under Xvfb and a window
# manager, then the object store's tests in an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-sanitize
# Each phase's wall time, for the build budget in docs/ARCHITECTURE.md.
phase_start=$SECONDS
phase_took() {
  echo "== $1 took $(( SECONDS - phase_start )) s"
  phase_start=$SECONDS
}
bash scripts/build.sh --sanitize "$build_dir"
phase_took "the build"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
# Each shard writes its timings here; the slowest tests are listed after the run.
rm -rf "$build_dir/test-results"
status=0
# Everything but the tests in real windows, on the offscreen platform.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -LE xvfb || status=$?
phase_took "the offscreen tests"
# Then the tests in real windows, two at a time, each on an X server of its
# own. They mostly wait for windows and programs: the optimised tree of the
# object store (below) is built meanwhile, on all cores but one and at a
# lower priority.
optimised_dir=build-optimised-store
optimised_log="$build_dir/optimised-store-build.log"
jobs=$(bash scripts/build-jobs.sh)
QM_BUILD_JOBS=$(( jobs > 1 ? jobs - 1 : 1 )) nice -n 10 \
  bash scripts/build.sh --optimised-store "$optimised_dir" >"$optimised_log" 2>&1 &
optimised_pid=$!
bash scripts/xvfb-run-tests.sh "$build_dir" || status=$?
phase_took "the window tests"
# The object store's tests once more, optimised and without instrumentation
# (the core's store and entity tests are optimised in every build).
if ! wait "$optimised_pid"; then
  tail -40 "$optimised_log"
  echo "the optimised build of the object store failed (log: $optimised_log)" >&2
  exit 1
fi
phase_took "the rest of the optimised store's build"
ctest --test-dir "$optimised_dir" --output-on-failure -j "$(nproc)" -R '^platform_objectstore_(codegen_)?tests\.' || status=$?
phase_took "the optimised store's tests"
python3 scripts/slowest-tests.py "$build_dir/test-results" 10 || true
exit $status
