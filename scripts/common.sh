# Shared by the scripts (test, play, bench, cross-test, lint, package, prove-package): package set-up, build folders and the virtual X server.
# shellcheck shell=bash

# The package sets the scripts ask for; each script names only the sets it needs.
KANU_GAME_PACKAGES=(cmake g++ make pkg-config libglfw3-dev libglew-dev libglm-dev libgl1-mesa-dri)
KANU_TOOL_PACKAGES=(libpng-dev libgif-dev libimagequant-dev libx11-dev libxtst-dev xvfb xauth)
KANU_TEST_PACKAGES=(libgtest-dev libbenchmark-dev desktop-file-utils openbox x11-utils man-db appstream)
KANU_PACKAGES=("${KANU_GAME_PACKAGES[@]}" "${KANU_TOOL_PACKAGES[@]}" "${KANU_TEST_PACKAGES[@]}")

# Installs whichever Debian package named is missing (all of KANU_PACKAGES when none is named).
# A name with an architecture (libglfw3-dev:arm64) adds that architecture first. apt waits up to
# ten minutes for a lock that another apt holds instead of failing at once.
ensure_packages() {
  local wanted=("$@") missing=() p
  [[ ${#wanted[@]} -gt 0 ]] || wanted=("${KANU_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Missing packages. Run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    if [[ $arch != "$(dpkg --print-architecture)" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
  done
  local wait=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y -qq "${missing[@]}"
}

# Starts one more Xvfb on a display of its own choosing: its process id goes
# to KANU_NEW_XVFB_PID and its display (":N") to KANU_NEW_DISPLAY.
# -displayfd makes the server pick a free number and write it once it is ready,
# so runs started together never race for the same display. -noreset keeps it
# up when its last client leaves: a reset refuses the connections that the
# next test makes meanwhile.
KANU_NEW_XVFB_PID=""
KANU_NEW_DISPLAY=""
new_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  KANU_NEW_XVFB_PID=$!
  local n=""
  for _ in $(seq 200); do
    n=$(tr -dc '0-9' <"$numberFile")
    [[ -n $n ]] && break
    kill -0 "$KANU_NEW_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numberFile"
  [[ -n $n ]] || { echo "Xvfb did not start" >&2; return 1; }
  KANU_NEW_DISPLAY=":$n"
}

# Ends process $1 (a server this script started) and waits for it.
stop_process() {
  [[ -n $1 ]] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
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

# Configures build folder $1 from this tree with the remaining arguments. A
# folder keeps the generator it was first made with (CMake refuses to switch);
# a new one gets Ninja when it is installed, else CMake's default.
configure() {
  local folder=$1 generator=() cached
  shift
  if [[ -f $folder/CMakeCache.txt ]]; then
    cached=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$folder/CMakeCache.txt")
    [[ -n $cached ]] && generator=(-G "$cached")
  elif command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
  fi
  cmake -S . -B "$folder" "${generator[@]}" "$@" >/dev/null
}
