#!/usr/bin/env bash
# Builds the dispatch, object-store and core store tests, and those of the
# test support, with ThreadSanitizer in a tree of their own and runs them; a
# data race, a lock-order inversion or a thread leak fails the run. Reports
# that lie wholly inside Qt or another uninstrumented library are suppressed
# by scripts/tsan.supp (a reason per line). The context confinement check
# runs too (QM_CONTEXT_CONFINEMENT=1).
#   scripts/tsan-tests.sh [BUILD_DIR]   default build-tsan
#   QM_BUILD_JOBS=N                     compiler jobs (scripts/build-jobs.sh)
#   QM_BUILD_LAUNCHER="flock FILE"      a command to build under, e.g. a lock
#                                       shared with other builds on the machine
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-tsan}
targets=(platform_dispatch_tests platform_objectstore_tests QMCore_store_tests platform_testsupport_tests)

if [ ! -f "$build_dir/build.ninja" ]; then
  bash scripts/fetch-npm-resources.sh "$build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DQM_TSAN=ON -DQM_SANITIZE=OFF -DQM_BUILD_TESTS=ON \
    -DQM_BUILD_BENCHMARKS=OFF -DQM_START_ORDER=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
fi
jobs=$(bash scripts/build-jobs.sh)
# shellcheck disable=SC2086 # the launcher is a command with its arguments
${QM_BUILD_LAUNCHER:-} cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

# Options given in the environment come last and win.
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
export QM_CONTEXT_CONFINEMENT=1 QT_QPA_PLATFORM=offscreen
# The script engine's concurrent collector stops the main thread with a
# signal, which the sanitizer holds back until the main thread next enters
# the C library; the two then wait for each other (a hang in the markdown
# tests). Collecting on the thread that runs the script avoids that.
export JSC_useConcurrentGC=0
# The script's time limit is a trap the engine delivers with a signal to the
# thread of the run; its handler inside the uninstrumented engine changes
# errno, which the sanitizer reports, and a signal held back while that
# thread spins on an engine lock hangs the run. Polled traps need no signal.
export JSC_usePollingTraps=1

# Tests that start this program again as a second process run with the
# others: under the sanitizer their children are forked
# (platform/testsupport/CloneAsFork.cpp).
regex="^($(IFS='|'; echo "${targets[*]}"))\\."
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -R "$regex"
