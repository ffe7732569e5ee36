#!/usr/bin/env bash
# Configures and builds the whole project.
#   scripts/build.sh [--sanitize] [build-dir]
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

cmake -S . -B "$build_dir" -G Ninja -DQM_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
