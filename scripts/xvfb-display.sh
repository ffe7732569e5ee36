# Shared by the scripts that run programs on X servers of their own
# (scripts/xvfb-run-tests.sh, scripts/xvfb-run.sh); sourced, not run.
# Sets `work` (a temporary folder), `pids` and `numbers`; start_display N
# starts an X server and a window manager on a free display, stop_xvfb
# stops them all by their pids and removes the folder.
work=$(mktemp -d)
pids=()
numbers=()
stop_xvfb() {
  # Window managers first (the last started first), then their servers.
  local index
  for (( index = ${#pids[@]} - 1; index >= 0; index-- )); do
    kill "${pids[index]}" 2>/dev/null || true
    wait "${pids[index]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
# start_display N: an X server and a window manager in $work/N; appends the
# display's number to `numbers` and both pids to `pids`.
start_display() {
  local folder=$work/$1 xvfb_pid wm_pid
  mkdir -p "$folder/config"
  # -displayfd picks a free display and writes its number once it accepts
  # connections.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 1 100); do
    [ -s "$folder/display" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$folder/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$folder/display" ]; then
    echo "Xvfb gave no display number" >&2
    exit 1
  fi
  local number
  number=$(head -n1 "$folder/display")
  # An EWMH window manager with its stock configuration; --startup runs once
  # it manages the screen. A private config home keeps a developer's own
  # settings out of the run.
  DISPLAY=":$number" XDG_CONFIG_HOME="$folder/config" \
    openbox --sm-disable --startup "touch $folder/wm-ready" >"$folder/wm.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  for _ in $(seq 1 100); do
    [ -e "$folder/wm-ready" ] && break
    if ! kill -0 "$wm_pid" 2>/dev/null; then
      echo "the window manager did not start:" >&2
      cat "$folder/wm.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -e "$folder/wm-ready" ]; then
    echo "the window manager did not take the screen" >&2
    exit 1
  fi
  echo "Xvfb and openbox on display :$number (pids $xvfb_pid, $wm_pid)"
  numbers+=("$number")
}

