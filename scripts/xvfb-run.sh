#!/usr/bin/env bash
# Runs one command on an X server of its own with a window manager, as the
# window tests run (scripts/xvfb-display.sh), and stops both by their pids
# when it ends; the command's exit status is the script's.
#   scripts/xvfb-run.sh COMMAND [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/xvfb-display.sh"
trap stop_xvfb EXIT
start_display 0 >&2
status=0
DISPLAY=":${numbers[0]}" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
