#!/usr/bin/env bash
# Installs what the build needs, configures and builds.
#   scripts/build.sh [build-dir]              the programs the system runs
#   scripts/build.sh --sanitize [build-dir]   everything, tests and benchmarks
#                                              included, with AddressSanitizer
#                                              and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then sanitize=ON; shift; fi
build_dir=${1:-build}

bash scripts/setup.sh
bash scripts/fetch-npm-resources.sh "$build_dir"

# Let ccache share results between checkouts in different folders (CI builds
# a fresh clone elsewhere).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true

# As many jobs as both the cores and the memory allow (QM_BUILD_JOBS overrides).
jobs=$(bash scripts/build-jobs.sh)
echo "building with $jobs jobs"

if [ "$sanitize" = ON ]; then
  cmake -S . -B "$build_dir" -G Ninja -DQM_SANITIZE=ON -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build "$build_dir" -j "$jobs"
else
  cmake -S . -B "$build_dir" -G Ninja -DQM_SANITIZE=OFF -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
  # The main application, the command-line launcher and the framework the
  # launcher loads at run time.
  cmake --build "$build_dir" -j "$jobs" --target Quillmark quillmark2 Shellwork
fi
