#!/usr/bin/env bash
# Installs everything, builds the programs the system runs, starts the main
# application once (it creates the shared store in the user's container when
# there is none) and writes one entry with the command-line tool: the words
# given to this script, or a sample text when there are none.
#   scripts/run.sh [words and options of `quillmark2 new`]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
build/bin/Quillmark
if [ "$#" -eq 0 ]; then
  set -- "A first entry, written from the command line."
fi
exec build/bin/quillmark2 new "$@"
