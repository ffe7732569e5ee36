#!/usr/bin/env bash
# Installs what the build needs, configures and builds.
#   scripts/build.sh [build-dir]              every program the system runs
#   scripts/build.sh --sanitize [build-dir]   everything, tests and benchmarks
#                                              included, with AddressSanitizer
#                                              and UndefinedBehaviorSanitizer
#   scripts/build.sh --optimised-store [build-dir]
#                                              the object store and the
#                                              foundation with their tests,
#                                              optimised (RelWithDebInfo) and
#                                              without instrumentation
#   scripts/build.sh --configure-only [build-dir]
#                                              configures the programs' tree
#                                              and builds nothing
#   QM_BENCHMARKS_IN_ALL=OFF                   with --sanitize: leaves the
#                                              benchmarks to a later
#                                              `--target qm_benchmarks`
#   QM_WARNINGS_AS_ERRORS=ON                   with --sanitize and
#                                              --optimised-store: a warning
#                                              fails the build (CI sets it)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=programs
case "${1:-}" in
  --sanitize) mode=sanitize; shift ;;
  --optimised-store) mode=optimised-store; shift ;;
  --configure-only) mode=configure-only; shift ;;
esac
build_dir=${1:-build}

bash scripts/setup.sh
bash scripts/fetch-npm-resources.sh "$build_dir"

# Let ccache share results between checkouts in different folders (CI builds
# a fresh clone elsewhere).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# On a nearly full disk the cache only serves what it has: a build that stops
# with "No space left on device" costs more than the misses it would store.
if bash scripts/free-space.sh --below 20; then
  export CCACHE_READONLY=1
  echo "less than 20 GiB free ($(bash scripts/free-space.sh)): ccache is read-only for this build"
fi

# As many jobs as both the cores and the memory allow (QM_BUILD_JOBS overrides).
jobs=$(bash scripts/build-jobs.sh)
echo "building with $jobs jobs"

if [ "$mode" = sanitize ]; then
  cmake -S . -B "$build_dir" -G Ninja -DQM_SANITIZE=ON -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCHMARKS=ON \
    -DQM_BENCHMARKS_IN_ALL="${QM_BENCHMARKS_IN_ALL:-ON}" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${QM_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
  cmake --build "$build_dir" -j "$jobs"
elif [ "$mode" = optimised-store ]; then
  # Faults that show only when the compiler optimises (a reference into a
  # destroyed temporary, an uninitialised value) pass the unoptimised
  # sanitizer build; the store's own tests run here once more, and the
  # foundation's, whose heap test needs the C library's own allocator.
  # Line tables only (-g1): a crash's stack still names file and line, and
  # full debug information costs an optimised compile a third of its time.
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=OFF -DQM_BUILD_TESTS=ON \
    -DQM_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${QM_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
  cmake --build "$build_dir" -j "$jobs" --target platform_objectstore_tests platform_objectstore_codegen_tests \
    platform_foundation_tests
elif [ "$mode" = configure-only ]; then
  cmake -S . -B "$build_dir" -G Ninja -DQM_SANITIZE=OFF -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
else
  cmake -S . -B "$build_dir" -G Ninja -DQM_SANITIZE=OFF -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
  # Every program the system runs (the application, the helper it offers at
  # the first start, the command line and the framework it loads, the share
  # target, the widgets, the intents and the browser extension's host).
  cmake --build "$build_dir" -j "$jobs" --target qm_programs
fi
