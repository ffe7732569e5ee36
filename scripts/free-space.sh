#!/usr/bin/env bash
# Prints the free space of the file system the build folders are on, in GiB,
# and with --below N exits 0 when less than N GiB are free (1 otherwise).
#   scripts/free-space.sh [WHEN]          "free space at WHEN: 41.2 GiB on /work"
#   scripts/free-space.sh --below N       quiet test
set -euo pipefail
cd "$(dirname "$0")/.."
free_kib=$(df -Pk . | awk 'NR == 2 { print $4 }')
mount=$(df -Pk . | awk 'NR == 2 { print $6 }')
if [ "${1:-}" = "--below" ]; then
  [ "$free_kib" -lt $(( ${2:?usage: free-space.sh --below GIB} * 1024 * 1024 )) ]
  exit
fi
awk -v kib="$free_kib" -v when="${1:-now}" -v mount="$mount" \
  'BEGIN { printf "free space %s: %.1f GiB on %s\n", when, kib / 1048576, mount }'
