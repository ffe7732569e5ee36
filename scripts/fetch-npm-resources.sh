#!/usr/bin/env bash
# Installs the npm packages whose scripts the core ships as resources into the
# build tree (never into the repository).
set -euo pipefail
build_dir=${1:-build}
dest="$build_dir/npm"
if [ ! -f "$dest/node_modules/remarkable/dist/remarkable.min.js" ]; then
  mkdir -p "$dest"
  npm install --silent --no-audit --no-fund --prefix "$dest" remarkable@2.0.1 >/dev/null
fi
