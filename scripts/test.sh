#!/usr/bin/env bash
# Installs everything, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test: first all but the window tests on the offscreen
# platform, then the window tests (label "xvfb") under Xvfb and a window
# manager, the walk over every command (label "command_walk") on its own,
# then the object store's tests in an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-sanitize
# Each phase's wall time, to keep the run within its time on a small machine.
phase_start=$SECONDS
phase_took() {
  echo "== $1 took $(( SECONDS - phase_start )) s"
  phase_start=$SECONDS
}
# Everything the tests need first; the benchmarks only have to compile, so
# they are built later, beside the tests (below).
QM_BENCHMARKS_IN_ALL=OFF bash scripts/build.sh --sanitize "$build_dir"
phase_took "the build"

# The tests leave part of the CPU idle (on two cores a tenth in the offscreen
# phase, more than half in the window phase, whose tests mostly wait for
# windows and the programs they start). What no test of those two phases
# needs is built meanwhile at the lowest priority, so it takes only what the
# tests leave: the optimised tree of the object store (its tests run at the
# end) and the benchmarks.
optimised_dir=build-optimised-store
beside_log="$build_dir/beside-tests-build.log"
build_beside_tests() {
  jobs=$(bash scripts/build-jobs.sh)
  QM_BUILD_JOBS=$jobs bash scripts/build.sh --optimised-store "$optimised_dir"
  cmake --build "$build_dir" -j "$jobs" --target qm_benchmarks
}
# A session of its own, so that the whole build (ninja and its compilers) can
# be stopped as one group below.
setsid nice -n 19 bash -c "set -e; $(declare -f build_beside_tests); optimised_dir='$optimised_dir' build_dir='$build_dir' build_beside_tests" \
  >"$beside_log" 2>&1 &
beside_pid=$!

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
# Each shard writes its results here; the failed and the slowest tests are
# listed after the run.
rm -rf "$build_dir/test-results"
status=0
# Everything but the tests in real windows, on the offscreen platform.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -LE xvfb || status=$?
phase_took "the offscreen tests"
# Then the tests in real windows, two at a time, each on an X server of its
# own.
bash scripts/xvfb-run-tests.sh "$build_dir" -LE command_walk || status=$?
phase_took "the window tests"
# The walk over every command runs alone after them: it starts displays and
# copies of the program of its own and takes up to twenty-five minutes.
bash scripts/xvfb-run-tests.sh "$build_dir" -L command_walk || status=$?
phase_took "the command walk"
# On a machine whose other work runs at normal priority, the lowest
# priority gets almost nothing: a build still running now would take hours.
# Ninja keeps what it finished, so it is stopped and finished at the tests'
# priority instead.
if kill -0 "$beside_pid" 2>/dev/null; then
  echo "the build beside the tests is not done: it goes on at normal priority"
  kill -TERM -- "-$beside_pid" 2>/dev/null || true
  wait "$beside_pid" || true
  (set -e; build_beside_tests) >>"$beside_log" 2>&1 &
  beside_pid=$!
fi
if ! wait "$beside_pid"; then
  tail -40 "$beside_log"
  echo "the build beside the tests (the optimised object store, the benchmarks) failed (log: $beside_log)" >&2
  exit 1
fi
phase_took "the rest of the build beside the tests"
# The object store's and the foundation's tests once more, optimised and
# without instrumentation (the core's store and entity tests are optimised
# in every build); the heap test runs only here, where malloc is glibc's.
ctest --test-dir "$optimised_dir" --output-on-failure -j "$(nproc)" \
  -R '^platform_(objectstore|objectstore_codegen|foundation)_tests\.' || status=$?
phase_took "the optimised store's tests"
# The one optimised link CI makes says how stale the start order has grown:
# the names of the store's code that its optimised libraries no longer define.
python3 scripts/start-order.py --count-owned "$build_dir/lib" \
  "$optimised_dir"/lib/libplatform_{dispatch,foundation,objectstore}.so || status=$?
python3 scripts/test-report.py "$build_dir/test-results" 10 || true
exit $status
