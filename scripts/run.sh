#!/usr/bin/env bash
# Installs everything, builds the programs the system runs, starts the main
# application once (it creates the shared store in the user's container when
# there is none) and runs the command-line tool's help on that store.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
build/bin/Quillmark
exec build/bin/quillmark2 help
