#!/usr/bin/env bash
# Measures what a clean build costs: clones a revision into a fresh folder,
# builds it the way CI does (scripts/test.sh's configuration) with ccache off,
# and prints the CPU seconds per thousand lines of code and tests.
# A benchmark of the build's cost; CI does not run it.
#   scripts/build-cost.sh [--rev REV] [--keep]
# It builds with as many jobs as the CPUs it may use and the memory allows
# (scripts/build-jobs.sh): run it under `taskset -c 0,1` to see a 2-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

rev=HEAD
jobs=$(bash scripts/build-jobs.sh)
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --rev) rev=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--rev REV] [--keep]" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d /tmp/qm-build-cost-XXXXXX)
# A failed build keeps its folder so its log can be read.
trap '[ "$keep" -eq 1 ] || rm -rf "$work"' EXIT
git clone -q "$repo" "$work/src"
git -C "$work/src" checkout -q "$(git rev-parse "$rev")"
cd "$work/src"

# Lines of C++ the build compiles: tests are the files under a tests/ folder.
sources=$(git ls-files -- '*.cpp' '*.h')
code_lines=$(grep -v '/tests/' <<<"$sources" | xargs cat | wc -l)
test_lines=$(grep '/tests/' <<<"$sources" | xargs cat | wc -l)

# Set-up and the npm resource are outside the measurement.
bash scripts/setup.sh
build_dir=$work/build
bash scripts/fetch-npm-resources.sh "$build_dir"

export CCACHE_DISABLE=1
start=$(date +%s)
/usr/bin/time -f '%U %S' -o "$work/cpu" bash scripts/build.sh --sanitize "$build_dir" >"$work/build.log" 2>&1 || {
  tail -30 "$work/build.log"; echo "build failed (log: $work/build.log)" >&2; keep=1; exit 1; }
wall=$(( $(date +%s) - start ))
read -r user sys <"$work/cpu"

python3 - "$user" "$sys" "$wall" "$code_lines" "$test_lines" "$jobs" "$(git rev-parse --short HEAD)" <<'EOF'
import sys
user, system, wall = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
code, tests, jobs, rev = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6], sys.argv[7]
cpu = user + system
kloc = (code + tests) / 1000
print(f"revision {rev}: {code:,} lines of code + {tests:,} of tests")
print(f"clean CI build, ccache off: {cpu:,.0f} CPU s ({user:,.0f} user + {system:,.0f} system), {wall} s wall on {jobs} jobs")
print(f"{cpu / kloc:.1f} CPU s per thousand lines")
EOF
