# The servers the scripts start (Xvfb, openbox; wayland.sh's weston and Xwayland): started, awaited and stopped by one rule.
# shellcheck shell=bash

# The seconds a server has to answer unless its caller gives more (a first run on a fresh machine
# may build caches first), and the seconds a stopped process has between TERM and KILL.
KANU_SERVER_LIMIT=30
KANU_STOP_LIMIT=5

# Microseconds since the epoch, to time waits finer than $SECONDS does.
kanu_microseconds() {
  local now=$EPOCHREALTIME
  echo "${now/[.,]/}"
}

# Waits until the probe (the arguments after $4, run in this shell, so that it may set what it
# found) succeeds: the thing named $1 is then ready. A probe keeps itself quiet: output redirected
# around a function would hold for a signal's trap that runs inside it, and the script's own
# clean-up would print to nowhere. Fails early once process $2 has ended, and after $3 seconds
# (empty: KANU_SERVER_LIMIT); either way with one message naming it, the limit, why and its log
# $4, followed by the log's end.
await_ready() {
  local name=$1 pid=$2 limit=${3:-$KANU_SERVER_LIMIT} log=$4 start why status
  shift 4
  start=$(kanu_microseconds)
  while :; do
    "$@" && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" 2>/dev/null || status=$?
      why="it ended after $((($(kanu_microseconds) - start) / 1000000)) s, with status $status"
      break
    fi
    if (($(kanu_microseconds) - start >= limit * 1000000)); then
      why="it never answered"
      break
    fi
    sleep 0.1
  done
  echo "$name did not come up within $limit s: $why (its log: $log)" >&2
  if [[ -s $log ]]; then
    echo "The end of $log:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
  fi
  return 1
}

# start_server VAR NAME LOG LIMIT PROBE... -- COMMAND...: starts COMMAND in the background, its
# output in LOG, its process id in the variable VAR at once (so that a clean-up on a signal finds
# it), and awaits it by the probe (await_ready). A server that does not come up is stopped, its log
# kept. Redirections of the call (3>FILE for -displayfd) reach the server.
start_server() {
  local var=$1 name=$2 log=$3 limit=$4 probe=()
  shift 4
  while [[ $# -gt 0 && $1 != -- ]]; do
    probe+=("$1")
    shift
  done
  [[ $# -gt 1 && ${#probe[@]} -gt 0 ]] || { echo "start_server $name: no probe or no command" >&2; return 2; }
  shift
  "$@" >"$log" 2>&1 &
  printf -v "$var" '%s' "$!"
  await_ready "$name" "${!var}" "$limit" "$log" "${probe[@]}" && return 0
  stop_process "${!var}"
  return 1
}

# Waits up to $2 seconds for process $1 (one this script started) to end; its status then goes
# to KANU_END_STATUS. Fails while it still runs.
KANU_END_STATUS=""
# shellcheck disable=SC2034 # its callers read KANU_END_STATUS
await_end() {
  local pid=$1 limit=$2 start
  start=$(kanu_microseconds)
  while kill -0 "$pid" 2>/dev/null; do
    (($(kanu_microseconds) - start < limit * 1000000)) || return 1
    sleep 0.1
  done
  KANU_END_STATUS=0
  wait "$pid" 2>/dev/null || KANU_END_STATUS=$?
}

# Ends process $1 (one this script started) and waits for it: TERM, then KILL when it is still
# there KANU_STOP_LIMIT seconds later.
stop_process() {
  local pid=$1
  [[ -n $pid ]] || return 0
  if kill "$pid" 2>/dev/null && ! await_end "$pid" "$KANU_STOP_LIMIT"; then
    echo "process $pid ($(cat "/proc/$pid/comm" 2>/dev/null)) was still there $KANU_STOP_LIMIT s after TERM: killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# The display argument of the next X server a script starts, in KANU_CHOSEN_DISPLAY: none without
# KANU_DISPLAY (the server picks a free number through -displayfd, so runs started together never
# race for one), else ":N" for KANU_DISPLAY, KANU_DISPLAY + 1, ... in the order the servers start.
# Fails with the reason when that display is taken.
KANU_CHOSEN_DISPLAY=()
kanuXServerCount=0
choose_display() {
  KANU_CHOSEN_DISPLAY=()
  [[ -n ${KANU_DISPLAY:-} ]] || return 0
  [[ $KANU_DISPLAY =~ ^[0-9]+$ ]] || { echo "KANU_DISPLAY must be a display number, not \"$KANU_DISPLAY\"" >&2; return 2; }
  local number=$((KANU_DISPLAY + kanuXServerCount))
  kanuXServerCount=$((kanuXServerCount + 1))
  if [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; then
    echo "display :$number is taken (KANU_DISPLAY=$KANU_DISPLAY); choose another number, or unset KANU_DISPLAY" >&2
    return 1
  fi
  KANU_CHOSEN_DISPLAY=(":$number")
}

# Whether an X server has written its display number to its -displayfd file $1, which it does once
# it takes clients.
displayfd_written() {
  [[ -n $(tr -dc '0-9' <"$1" 2>/dev/null) ]]
}

# Starts one more Xvfb, on the display choose_display gives: its process id goes to
# KANU_NEW_XVFB_PID and its display (":N") to KANU_NEW_DISPLAY. -noreset keeps it up when its last
# client leaves: a reset refuses the connections that the next test makes meanwhile. Its log is
# kept only when it did not come up.
KANU_NEW_XVFB_PID=""
KANU_NEW_DISPLAY=""
new_xvfb() {
  local numberFile log
  choose_display || return
  numberFile=$(mktemp)
  log=$(mktemp -t kanu-xvfb.XXXXXX)
  # shellcheck disable=SC2094 # the server writes its number to the file that the probe reads
  if ! start_server KANU_NEW_XVFB_PID "Xvfb${KANU_CHOSEN_DISPLAY[0]:+ on ${KANU_CHOSEN_DISPLAY[0]}}" "$log" "" \
    displayfd_written "$numberFile" -- \
    Xvfb "${KANU_CHOSEN_DISPLAY[@]}" -displayfd 3 -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset \
    3>"$numberFile"; then
    rm -f "$numberFile"
    return 1
  fi
  KANU_NEW_DISPLAY=":$(tr -dc '0-9' <"$numberFile")"
  rm -f "$numberFile" "$log"
}

# Starts Xvfb when DISPLAY is unset and exports its DISPLAY; stop_xvfb ends it.
KANU_XVFB_PID=""
start_xvfb() {
  [[ -n ${DISPLAY:-} ]] && return 0
  new_xvfb || return 1
  KANU_XVFB_PID=$KANU_NEW_XVFB_PID
  export DISPLAY=$KANU_NEW_DISPLAY
}
stop_xvfb() {
  stop_process "$KANU_XVFB_PID"
  KANU_XVFB_PID=""
}

# A private X server with openbox on it, a reparenting window manager, logging to file $1; its
# display goes to wmDisplay, and stop_window_manager ends both. Openbox is ready once it names its
# check window on the root and has framed a window of the script's own (an xmessage), within $2
# seconds: its first frame on a new machine waits for fontconfig's caches, longer than a test waits
# for the game's window. The caches come first (fast once built).
wmXvfbPid=""
wmPid=""
wmDisplay=""
wmProbePid=""
start_window_manager() {
  local log=$1 limit=$2
  fc-cache
  new_xvfb || return
  wmXvfbPid=$KANU_NEW_XVFB_PID
  wmDisplay=$KANU_NEW_DISPLAY
  wmProbePid=""
  # The packaged configuration, not the developer's own.
  start_server wmPid "openbox on $wmDisplay" "$log" "$limit" openbox_frames_probe -- \
    env DISPLAY="$wmDisplay" openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml || {
    stop_process "$wmProbePid"
    return 1
  }
  stop_process "$wmProbePid"
  # The test looks for the game's window alone: the probe is gone from openbox's list first.
  await_ready "openbox's list of windows without the probe on $wmDisplay" "$wmPid" "" "$log" openbox_lists_none
}
stop_window_manager() {
  stop_process "$wmProbePid"
  stop_process "$wmPid"
  stop_process "$wmXvfbPid"
  wmProbePid=""
  wmPid=""
  wmXvfbPid=""
}

# Whether openbox lists a window it manages, and the contrary. An empty list still reads
# "_NET_CLIENT_LIST(WINDOW): window id # ": a window is its id.
openbox_manages_a_window() {
  DISPLAY=$wmDisplay xprop -root _NET_CLIENT_LIST 2>/dev/null | grep 'window id # 0x' >/dev/null
}
openbox_lists_none() { ! openbox_manages_a_window; }
# Whether openbox has taken the screen (its check window on the root) and framed the probe window,
# which this maps once openbox is there.
openbox_frames_probe() {
  DISPLAY=$wmDisplay xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id # 0x' >/dev/null || return 1
  if [[ -z $wmProbePid ]] || ! kill -0 "$wmProbePid" 2>/dev/null; then
    DISPLAY=$wmDisplay xmessage -name kanu-probe -title kanu-probe "openbox is ready" >/dev/null 2>&1 &
    wmProbePid=$!
  fi
  openbox_manages_a_window
}
