#!/usr/bin/env bash
# Checks that every tracked C++ source is as .clang-format writes it, or with
# --fix rewrites them. The tool's output differs between major versions, so
# it insists on the one the style was made with (version 14, Debian 12).
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ] || ! "$tool" --version | grep -q 'version 14\.'; then
  echo "check-format: clang-format 14 is needed (scripts/setup.sh installs it)" >&2
  exit 2
fi
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
jobs=$(nproc)
if git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P "$jobs" -n 50 "$tool" --style=file "${mode[@]}" 2>/tmp/check-format.$$; then
  rm -f /tmp/check-format.$$
  echo "check-format: every source is formatted"
else
  grep -E '^[^ ].*(warning|error):' /tmp/check-format.$$ | cut -d: -f1 | sort -u | head -50 >&2 || true
  rm -f /tmp/check-format.$$
  echo "check-format: the files above differ from .clang-format; run scripts/check-format.sh --fix" >&2
  exit 1
fi
