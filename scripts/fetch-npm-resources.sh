#!/usr/bin/env bash
# Installs the npm packages whose scripts the core ships as resources into the
# build tree (never into the repository): the markdown parser and the
# coordinate-to-time-zone tables; and the CommonMark examples the markdown
# round-trip test reads. Versions are pinned.
set -euo pipefail
build_dir=${1:-build}
dest="$build_dir/npm"
install_once() { # <file the package provides> <package@version>
  if [ ! -f "$dest/node_modules/$1" ]; then
    mkdir -p "$dest"
    npm install --silent --no-audit --no-fund --save-exact --prefix "$dest" "$2" >/dev/null
  fi
}
install_once remarkable/dist/remarkable.min.js remarkable@2.0.1
install_once @photostructure/tz-lookup/tz.js @photostructure/tz-lookup@11.8.0
install_once commonmark-spec/spec.txt commonmark-spec@0.31.2
