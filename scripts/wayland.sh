# Sourced by scripts/test: a private headless Wayland compositor, an Xwayland on it, and Debian's Wayland GLFW unpacked.
# shellcheck shell=bash

# The compositor, the X server it carries, and what the Wayland build of GLFW loads.
# shellcheck disable=SC2034  # scripts/test installs them
KANU_WAYLAND_PACKAGES=(weston xwayland libwayland-client0 libwayland-cursor0 libwayland-egl1 libxkbcommon0 libegl1)

# Starts weston on the headless backend with a socket and runtime folder of its
# own: its process id goes to KANU_WESTON_PID, the folder to
# KANU_WAYLAND_RUNTIME and the socket's name to KANU_WAYLAND_SOCKET. The
# headless backend draws nothing without the pixman renderer; --debug lets
# weston-screenshooter take pictures; --no-config keeps the developer's
# weston.ini out; --idle-time=0 never blanks the output.
KANU_WESTON_PID=""
KANU_WAYLAND_RUNTIME=""
KANU_WAYLAND_SOCKET=""
start_compositor() {
  KANU_WAYLAND_RUNTIME=$(mktemp -d /tmp/kanu-wayland-XXXXXX)
  KANU_WAYLAND_SOCKET=kanu-$$
  XDG_RUNTIME_DIR=$KANU_WAYLAND_RUNTIME weston --backend=headless-backend.so --use-pixman --no-config --debug \
    --idle-time=0 --width=1920 --height=1080 --socket="$KANU_WAYLAND_SOCKET" \
    >"$KANU_WAYLAND_RUNTIME/weston.log" 2>&1 &
  KANU_WESTON_PID=$!
  for _ in $(seq 100); do
    [[ -S $KANU_WAYLAND_RUNTIME/$KANU_WAYLAND_SOCKET ]] && return 0
    kill -0 "$KANU_WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "weston did not start:" >&2
  cat "$KANU_WAYLAND_RUNTIME/weston.log" >&2
  return 1
}

# Starts Xwayland as a client of that compositor (weston's own --xwayland always
# takes display :0), on the display choose_display gives; -displayfd says
# which once the server is ready. Its process id goes to KANU_XWAYLAND_PID, its display to
# KANU_XWAYLAND_DISPLAY.
KANU_XWAYLAND_PID=""
KANU_XWAYLAND_DISPLAY=""
start_xwayland() {
  local numberFile="$KANU_WAYLAND_RUNTIME/display" n=""
  choose_display || return
  : >"$numberFile"
  XDG_RUNTIME_DIR=$KANU_WAYLAND_RUNTIME WAYLAND_DISPLAY=$KANU_WAYLAND_SOCKET \
    Xwayland "${KANU_CHOSEN_DISPLAY[@]}" -displayfd 3 -nolisten tcp -noreset 3>"$numberFile" >"$KANU_WAYLAND_RUNTIME/xwayland.log" 2>&1 &
  KANU_XWAYLAND_PID=$!
  n=$(displayfd_number "$numberFile" "$KANU_XWAYLAND_PID")
  if [[ -z $n ]]; then
    echo "Xwayland did not start:" >&2
    cat "$KANU_WAYLAND_RUNTIME/xwayland.log" >&2
    return 1
  fi
  # shellcheck disable=SC2034  # scripts/test's stage runs on it
  KANU_XWAYLAND_DISPLAY=":$n"
}

# Ends Xwayland, then the compositor, and removes the runtime folder.
stop_wayland() {
  stop_process "$KANU_XWAYLAND_PID"
  stop_process "$KANU_WESTON_PID"
  KANU_XWAYLAND_PID=""
  KANU_WESTON_PID=""
  [[ -n $KANU_WAYLAND_RUNTIME ]] && rm -rf "$KANU_WAYLAND_RUNTIME"
  KANU_WAYLAND_RUNTIME=""
}

# Unpacks Debian's libglfw3-wayland, of the installed libglfw3's version, into
# folder $1 and prints the folder that holds libglfw.so.3. It conflicts with
# libglfw3, so it is never installed: the game loads it through LD_LIBRARY_PATH.
unpack_wayland_glfw() {
  local folder=$1 arch lib version deb
  arch=$(dpkg --print-architecture)
  lib="$folder/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -dumpmachine)"
  if [[ ! -e $lib/libglfw.so.3 ]]; then
    # The cross-builds' foreign libglfw3 may be installed too: the native one's version.
    version=$(dpkg-query -W -f='${Version}' "libglfw3:$arch")
    mkdir -p "$folder"
    # apt's lists may be missing on a fresh machine whose packages were all there.
    if ! (cd "$folder" && apt-get download -qq "libglfw3-wayland:$arch=$version" 2>/dev/null); then
      local sudo=()
      [[ $(id -u) -eq 0 ]] || sudo=(sudo)
      "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
      (cd "$folder" && apt-get download -qq "libglfw3-wayland:$arch=$version")
    fi
    deb=$(ls "$folder"/libglfw3-wayland_*.deb)
    dpkg -x "$deb" "$folder"
    rm -f "$deb"
  fi
  [[ -e $lib/libglfw.so.3 ]] || { echo "no libglfw.so.3 in $lib" >&2; return 1; }
  echo "$lib"
}
