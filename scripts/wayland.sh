# Sourced by scripts/test: a private Wayland compositor, an Xwayland on it, and a GLFW built for Wayland.
# shellcheck shell=bash

# The compositor, a client that asks it for its globals, the X server it carries, and what the
# Wayland build of GLFW loads.
# shellcheck disable=SC2034  # scripts/test installs them
KANU_WAYLAND_PACKAGES=(weston wayland-utils xwayland libwayland-client0 libwayland-cursor0 libwayland-egl1 libxkbcommon0 libegl1)

# Starts weston with a socket and runtime folder of its own: its process id goes to
# KANU_WESTON_PID, the folder to KANU_WAYLAND_RUNTIME and the socket's name to
# KANU_WAYLAND_SOCKET. Weston runs on its X11 backend, as a window on a private
# Xvfb of the same size, because that backend gives it a seat: the headless one
# offers none, and GLFW 3.4 dies in glfwInit without a wl_seat. The pixman
# renderer draws without a GPU; --debug lets weston-screenshooter take pictures;
# --no-config keeps the developer's weston.ini out; --idle-time=0 never blanks
# the output.
KANU_WESTON_PID=""
KANU_WESTON_XVFB_PID=""
KANU_WAYLAND_RUNTIME=""
KANU_WAYLAND_SOCKET=""
start_compositor() {
  new_xvfb || return
  KANU_WESTON_XVFB_PID=$KANU_NEW_XVFB_PID
  KANU_WAYLAND_RUNTIME=$(mktemp -d /tmp/kanu-wayland-XXXXXX)
  KANU_WAYLAND_SOCKET=kanu-$$
  start_server KANU_WESTON_PID weston "$KANU_WAYLAND_RUNTIME/weston.log" "" wayland_answers -- \
    env DISPLAY="$KANU_NEW_DISPLAY" XDG_RUNTIME_DIR="$KANU_WAYLAND_RUNTIME" weston --backend=x11-backend.so \
    --use-pixman --no-config --debug --idle-time=0 --width=1920 --height=1080 --socket="$KANU_WAYLAND_SOCKET"
}

# Whether the compositor answers: its socket is there and a client gets its globals through it.
wayland_answers() {
  [[ -S $KANU_WAYLAND_RUNTIME/$KANU_WAYLAND_SOCKET ]] &&
    XDG_RUNTIME_DIR=$KANU_WAYLAND_RUNTIME WAYLAND_DISPLAY=$KANU_WAYLAND_SOCKET wayland-info >/dev/null 2>&1
}

# Starts Xwayland as a client of that compositor (weston's own --xwayland always
# takes display :0), on the display choose_display gives; -displayfd says
# which once the server is ready. Its process id goes to KANU_XWAYLAND_PID, its display to
# KANU_XWAYLAND_DISPLAY. Its screen is the compositor's output size: Xwayland 22 takes it
# by itself, a later one that offers -geometry (Debian 13's) makes 640 x 480 unless told.
KANU_XWAYLAND_PID=""
KANU_XWAYLAND_DISPLAY=""
start_xwayland() {
  local numberFile="$KANU_WAYLAND_RUNTIME/display"
  choose_display || return
  : >"$numberFile"
  local size=()
  Xwayland -help 2>&1 | grep -q '^-geometry ' && size=(-geometry 1920x1080)
  # shellcheck disable=SC2094 # the server writes its number to the file that the probe reads
  start_server KANU_XWAYLAND_PID Xwayland "$KANU_WAYLAND_RUNTIME/xwayland.log" "" displayfd_written "$numberFile" -- \
    env XDG_RUNTIME_DIR="$KANU_WAYLAND_RUNTIME" WAYLAND_DISPLAY="$KANU_WAYLAND_SOCKET" \
    Xwayland "${KANU_CHOSEN_DISPLAY[@]}" "${size[@]}" -displayfd 3 -nolisten tcp -noreset 3>"$numberFile" || return
  # shellcheck disable=SC2034  # scripts/test's stage runs on it
  KANU_XWAYLAND_DISPLAY=":$(tr -dc '0-9' <"$numberFile")"
}

# Ends Xwayland, then the compositor and its Xvfb, and removes the runtime folder.
stop_wayland() {
  stop_process "$KANU_XWAYLAND_PID"
  stop_process "$KANU_WESTON_PID"
  stop_process "$KANU_WESTON_XVFB_PID"
  KANU_XWAYLAND_PID=""
  KANU_WESTON_PID=""
  KANU_WESTON_XVFB_PID=""
  [[ -n $KANU_WAYLAND_RUNTIME ]] && rm -rf "$KANU_WAYLAND_RUNTIME"
  KANU_WAYLAND_RUNTIME=""
}

# Prints the folder that holds a libglfw.so.3 built for Wayland, of the installed libglfw3's
# version. GLFW 3.4 (Debian 13) is one library for X11 and Wayland: the installed one, which
# the game uses as built. Before, Debian's libglfw3-wayland is a build of its own that
# conflicts with libglfw3, so it is never installed: it is unpacked into folder $1 and the game
# loads it through LD_LIBRARY_PATH.
wayland_glfw() {
  local folder=$1 arch installed lib version deb
  arch=$(dpkg --print-architecture)
  # The cross-builds' foreign libglfw3 may be installed too: the native one's.
  installed=$(dpkg-query -L "libglfw3:$arch" | grep '/libglfw\.so\.3$' | head -n 1)
  # Its version string names the platforms it was built for ("3.4.0 Wayland X11 GLX ...").
  if grep -aoE '3\.[0-9]+\.[0-9]+ [A-Za-z0-9_ ]+ shared' "$installed" | grep -qw Wayland; then
    dirname "$installed"
    return 0
  fi
  lib="$folder/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -dumpmachine)"
  if [[ ! -e $lib/libglfw.so.3 ]]; then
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
