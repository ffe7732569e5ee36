#!/usr/bin/env bash
# Installs only the desktop's files of the build (component "desktop-files")
# into a fresh prefix and checks them as a software centre, the desktop's file
# manager, man and the three shells would use them.
set -euo pipefail

build_dir=$1
fixtures=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
share=$prefix/share
export HOME=$root/home
mkdir -p "$HOME"

failures=0
passed=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }
check() { # <description> <command…>
  local what=$1; shift
  if "$@"; then pass; else fail "$what"; fi
}
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup.sh installs it)" >&2; exit 1; }; }
for tool in appstreamcli update-mime-database update-desktop-database gio man file fish zsh; do need "$tool"; done

cmake --install "$build_dir" --prefix "$prefix" --component desktop-files >"$root/install.log" 2>&1 \
  || { cat "$root/install.log"; echo "FAIL: cmake --install --component desktop-files" >&2; exit 1; }

# --- the software centre's description ---------------------------------------
metainfo=$share/metainfo/com.fernwright.quillmark.metainfo.xml
check "metainfo installed" test -f "$metainfo"
check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null
# The tree as a whole: the metainfo's launchable names an installed desktop
# entry, whose icon the theme has.
check "appstreamcli validate-tree" appstreamcli validate-tree --no-net "$prefix" >/dev/null
version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")
check "the release version is filled in (is '$version')" test -n "$version" -a "$version" = "${version//@/}"

# --- icons ---------------------------------------------------------------------
check "scalable icon" test -f "$share/icons/hicolor/scalable/apps/quillmark.svg"
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/quillmark.png
  check "a ${size} px icon of ${size}x${size} pixels" \
    grep -q "PNG image data, $size x $size," <(file -b "$png" 2>/dev/null)
done

# --- file kinds, by name and by content ----------------------------------------
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/"
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database"
kind_of() {
  XDG_DATA_HOME=$root/no-data-home XDG_DATA_DIRS=$share gio info -a standard::content-type "$1" \
    | sed -n 's/^ *standard::content-type: //p'
}
samples=$root/samples
mkdir -p "$samples/Diary.quillmark"
cp "$fixtures"/entry-xml "$fixtures"/entry-binary "$fixtures"/other-plist-xml "$fixtures"/other-plist-binary \
   "$fixtures"/plain-text "$samples/"
cp "$fixtures/other-plist-xml" "$samples/named.qmentry"
printf '\x30\x82\x01\x00' >"$samples/me.quillmarkkey"
while read -r name expected; do
  actual=$(kind_of "$samples/$name")
  if [ "${expected#!}" != "$expected" ]; then
    check "$name must not be ${expected#!} (is '$actual')" test "$actual" != "${expected#!}"
  else
    check "$name is $expected (is '$actual')" test "$actual" = "$expected"
  fi
done <<'EOF'
entry-xml application/x-quillmark-entry
entry-binary application/x-quillmark-entry
named.qmentry application/x-quillmark-entry
me.quillmarkkey application/x-quillmark-key
other-plist-xml !application/x-quillmark-entry
other-plist-binary !application/x-quillmark-entry
plain-text !application/x-quillmark-entry
EOF
check "a key file is a PKCS#12 bundle" grep -qx "application/x-quillmark-key application/pkcs12" "$share/mime/subclasses"

# --- "Open with" --------------------------------------------------------------------
# A text file is offered to the share target, "Add to Quillmark", never to the
# journal window; the journal window opens the system's own kinds. The
# desktop offers only programs it finds, so stand-ins of the two are on PATH,
# and reads the kinds from the cache a package's installation makes.
update-desktop-database "$share/applications" || fail "update-desktop-database"
mkdir -p "$root/programs"
for program in Quillmark Quillmark_Share_Extension; do
  printf '#!/bin/sh\n' >"$root/programs/$program"
  chmod +x "$root/programs/$program"
done
openers_of() {
  PATH=$root/programs:$PATH XDG_DATA_HOME=$root/no-data-home XDG_DATA_DIRS=$share gio mime "$1" 2>/dev/null \
    | sed -n 's/^\t//p' | sort -u
}
for kind in text/plain text/markdown text/rtf application/rtf; do
  openers=$(openers_of "$kind" | paste -sd' ')
  check "$kind is not offered to the journal window (offered to: $openers)" \
    test "${openers/quillmark.desktop/}" = "$openers"
done
for kind in text/plain text/markdown; do
  openers=$(openers_of "$kind" | paste -sd' ')
  check "$kind is offered to Add to Quillmark (offered to: $openers)" grep -qw quillmark-share.desktop <<<"$openers"
done
for kind in application/x-quillmark-entry application/x-quillmark-key x-scheme-handler/quillmark; do
  openers=$(openers_of "$kind" | paste -sd' ')
  check "$kind is offered to the journal window (offered to: $openers)" grep -qw quillmark.desktop <<<"$openers"
done

# --- the manual pages ----------------------------------------------------------
while IFS=';' read -r program name_line; do
  page=$share/man/man1/$program.1
  check "$program's man page installed" test -f "$page"
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$root/man.err" || true)
  check "man -l renders $program's page without warnings: $(cat "$root/man.err")" test ! -s "$root/man.err"
  # man justifies its lines: a longer name line comes with doubled spaces.
  check "man -l shows $program's name line" grep -q "$name_line" <<<"$(tr -s ' ' <<<"$rendered")"
  check "man finds $program's page by name" test "$(MANPATH=$share/man man -w "$program" 2>/dev/null)" = "$page"
done <<'EOF'
quillmark2;quillmark2 - add entries to Quillmark
Quillmark;Quillmark - keep a journal of dated entries
QuillmarkAgent;QuillmarkAgent - Quillmark's quick entry and writing reminders
EOF

# --- shell completion ----------------------------------------------------------
touch "$samples/photo one.jpg" "$samples/photo two.jpg"
complete_bash() { # <words…> (the last one is being typed)
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
    _quillmark2
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd"|"' bash "$share/bash-completion/completions/quillmark2" "$@"
}
while IFS=';' read -r words expected; do
  eval "set -- $words"
  actual=$(complete_bash "$@")
  check "bash completes [$words] as [$expected] (got [$actual])" test "$actual" = "$expected"
done <<EOF
quillmark2 '';help|new
quillmark2 --jo;--journal
quillmark2 new --st;--starred
quillmark2 -s '';help|new
quillmark2 new '';
quillmark2 -j '';
quillmark2 new -a '$samples/photo';$samples/photo one.jpg|$samples/photo two.jpg
quillmark2 new -a '$samples/photo one.jpg' '$samples/photo t';$samples/photo two.jpg
quillmark2 new -a x -- '$samples/pho';
EOF

complete_fish() {
  fish --no-config -c "source '$share/fish/vendor_completions.d/quillmark2.fish'; complete -C '$1'" \
    | cut -f1 | sort | paste -sd'|'
}
while IFS=';' read -r line expected; do
  actual=$(complete_fish "$line")
  check "fish completes [$line] as [$expected] (got [$actual])" test "$actual" = "$expected"
done <<EOF
quillmark2 ;help|new
quillmark2 --jo;--journal
quillmark2 new ;
quillmark2 new -a $samples/photo\\ t;$samples/photo two.jpg
quillmark2 new -a x $samples/photo\\ o;$samples/photo one.jpg
EOF

# zsh loads completion functions by their "#compdef" line.
check "zsh reads the completion" zsh -n "$share/zsh/site-functions/_quillmark2"
registered=$(HOME=$root zsh -f -c "fpath=($share/zsh/site-functions \$fpath); autoload -Uz compinit
  compinit -u -D; print -r -- \${_comps[quillmark2]}")
check "zsh completes quillmark2 with _quillmark2 (is '$registered')" test "$registered" = _quillmark2

# --- licences --------------------------------------------------------------------
check "the program's licence" grep -q "GNU GENERAL PUBLIC LICENSE" "$share/doc/quillmark/LICENSE"
check "the licence is version 3" grep -q "Version 3, 29 June 2007" "$share/doc/quillmark/LICENSE"
check "the markdown parser's licence" grep -q "MIT License" "$share/doc/quillmark/remarkable.LICENSE"
check "the time-zone tables' licence" grep -q "CC0 1.0" "$share/doc/quillmark/tz-lookup.LICENSE"

echo "desktop files test: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
