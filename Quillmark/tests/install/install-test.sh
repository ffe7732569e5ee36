#!/usr/bin/env bash
# Installs the build into a fresh prefix that is also the desktop's data
# home, then checks what a user's desktop would see there: every desktop
# entry valid, Quillmark the handler of both link schemes, its file kinds
# known, its icon in place, and the installed programs finding every
# library they need.
set -euo pipefail

build_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
export XDG_DATA_HOME=$prefix/share
export XDG_CONFIG_HOME=$root/config
export HOME=$root/home
export XDG_DATA_DIRS=$prefix/share:/usr/share
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID DESTDIR || true
mkdir -p "$XDG_CONFIG_HOME" "$HOME"

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >"$root/install.log" 2>&1 || { cat "$root/install.log"; fail "cmake --install"; }

apps=$prefix/share/applications
for entry in quillmark.desktop quillmark-share.desktop quillmark-widgets.desktop; do
  [ -f "$apps/$entry" ] || fail "$entry not installed"
done
for entry in "$apps"/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
done
grep -qx 'Exec=Quillmark %u' "$apps/quillmark.desktop" || fail "the application's Exec line"
grep -q '^MimeType=x-scheme-handler/quillmark;x-scheme-handler/quillmark2;' "$apps/quillmark.desktop" \
  || fail "the application's link schemes"
grep -qx 'NoDisplay=true' "$apps/quillmark-share.desktop" || fail "the share target is listed in menus"
grep -q '^Exec=Quillmark_Share_Extension %U$' "$apps/quillmark-share.desktop" || fail "the share target's Exec line"
[ -f "$apps/mimeinfo.cache" ] || fail "update-desktop-database did not run"
grep -qx "Exec=$prefix/libexec/QMWidgetsExtension --add-widget" "$apps/quillmark-widgets.desktop" || fail "the widgets' Add Widget action"

# The browsers find the extension's host.
for manifest in lib/mozilla/native-messaging-hosts share/quillmark/native-messaging-hosts/chromium; do
  grep -qF "\"path\": \"$prefix/libexec/Quillmark_Safari_Extension\"" "$prefix/$manifest/com.fernwright.quillmark.json" \
    || fail "the host manifest in $manifest"
done
[ -f "$prefix/share/quillmark/webextension/manifest.json" ] || fail "the browser extension"

for scheme in quillmark quillmark2; do
  handler=$(xdg-mime query default "x-scheme-handler/$scheme")
  [ "$handler" = quillmark.desktop ] || fail "handler of $scheme: is '$handler'"
done

# The shared MIME database of the prefix knows the file kinds by name.
globs=$prefix/share/mime/globs2
[ -f "$globs" ] || fail "update-mime-database did not run"
for pair in "*.quillmark application/x-quillmark-journal" "*.qmentry application/x-quillmark-entry" \
            "*.quillmarkkey application/x-quillmark-key"; do
  set -f; set -- $pair; set +f
  grep -qF ":$2:$1" "$globs" || fail "no file kind $2 for $1"
done

[ -f "$prefix/share/icons/hicolor/scalable/apps/quillmark.svg" ] || fail "icon"

for program in bin/Quillmark bin/Quillmark_Share_Extension bin/quillmark2 libexec/QMWidgetsExtension \
               libexec/Quillmark_Safari_Extension libexec/QMIntentsExtension; do
  [ -x "$prefix/$program" ] || fail "$program not installed"
  if ldd "$prefix/$program" | grep -q 'not found'; then
    ldd "$prefix/$program" | grep 'not found' >&2
    fail "$program misses libraries"
  fi
  # Our own libraries come from the prefix, not from the build tree.
  if ldd "$prefix/$program" | grep -F "$build_dir/" | grep -q .; then
    fail "$program loads libraries from the build tree"
  fi
done
[ -f "$prefix/share/quillmark/QMCore/Info.plist" ] || fail "the core's bundle"
# The npm scripts' licences travel beside them; the manual page is where man looks.
for file in share/quillmark/QMCore/remarkable.LICENSE share/quillmark/QMCore/tz-lookup/LICENSE \
            share/doc/quillmark/LICENSE share/man/man1/quillmark2.1 share/man/man1/Quillmark.1 share/man/man1/QuillmarkAgent.1 share/metainfo/com.fernwright.quillmark.metainfo.xml; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done
echo "install test: 1 passed, 0 failed"
