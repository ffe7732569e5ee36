#!/usr/bin/env bash
# Installs everything, builds the programs the system runs, and runs the
# command-line tool's help.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
exec build/bin/quillmark2 help
