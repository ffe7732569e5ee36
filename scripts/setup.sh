#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Quick on a machine that is already set up: it only asks apt for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold lld pkg-config git clang-format-14
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6sql6-sqlite
  libsqlite3-dev libssl-dev openssl libsodium-dev zlib1g-dev libzip-dev
  nlohmann-json3-dev libicu-dev libplist-dev libjavascriptcoregtk-4.1-dev duktape-dev libcld2-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  libheif-dev libexiv2-dev qt6-pdf-dev libpoppler-qt6-dev qt6-positioning-dev libgeographiclib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-bin libsecret-1-dev gnome-keyring libqrencode-dev libzbar-dev
  fonts-dejavu-core fonts-lato fonts-open-sans fonts-roboto fonts-anonymous-pro fonts-noto-color-emoji fontconfig
  libhunspell-dev hunspell-en-us
  qt6-qpa-plugins qt6-xdgdesktopportal-platformtheme xvfb openbox x11-utils xdotool xclip
  desktop-file-utils xdg-utils shared-mime-info libglib2.0-bin appstream man-db librsvg2-bin
  bash-completion zsh fish qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-multimedia-dev
  qt6-webengine-dev
  libical-dev
  libxcb1-dev libxcb-keysyms1-dev
  libxss-dev libx11-dev
  libqt6svg6 python3-pyatspi at-spi2-core python3-pyflakes
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# Node.js may come from another packaging that bundles npm; only add Debian's when absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
