# Throwaway Debian roots for the package scripts: made by mmdebstrap (other CPUs through qemu-user), entered by chroot with a /proc of their own, removed without crossing into a mount.
# shellcheck shell=bash
# The names below are read by the scripts that source this file.
# shellcheck disable=SC2034

# The Debian releases the package is made for, oldest first: it is built on the oldest, so that
# what the build's shared libraries ask for is there on each.
KANU_RELEASES=(bookworm trixie)

# The release this machine runs (its codename).
host_release() {
  # shellcheck source=/dev/null
  (. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
}

# Lets this machine run programs for Debian architecture $1 through qemu-user, registered with
# binfmt_misc (F: the emulator is opened once, so a root needs no copy of it). Nothing for its own.
enable_architecture() {
  local arch=$1 qemu
  [[ $arch == "$(dpkg --print-architecture)" ]] && return 0
  case $arch in
    arm64) qemu="qemu-aarch64" ;;
    *) echo "no emulator known for $arch" >&2; return 1 ;;
  esac
  ensure_packages qemu-user-static binfmt-support || return
  local misc=/proc/sys/fs/binfmt_misc
  [[ -e $misc/status ]] || mount -t binfmt_misc binfmt_misc "$misc" || return
  [[ -e $misc/$qemu ]] || update-binfmts --enable "$qemu" || return
  grep -qx enabled "$misc/$qemu" ||
    { echo "binfmt_misc does not run $arch programs ($misc/$qemu is not enabled)" >&2; return 1; }
}

# Makes a bare Debian root of release $1 for architecture $2 at $3, a folder or a .tar (from which
# copies are extracted); mmdebstrap's log goes to $4.
make_root() {
  local release=$1 arch=$2 dest=$3 log=$4
  enable_architecture "$arch" || return
  ensure_packages mmdebstrap || return
  root_maker "$release" "$arch" "$dest"
  "${rootMaker[@]}" >"$log" 2>&1 || { tail -n 20 "$log" >&2; return 1; }
}
# Sets rootMaker to the mmdebstrap command that makes that root (release $1, architecture $2, at $3).
rootMaker=()
root_maker() {
  rootMaker=(mmdebstrap --variant=apt --arch="$2" --quiet "$1" "$3")
}

# Sets rootCommand to the command prefix that runs a command in root folder $1 with its own /proc:
# in a private mount namespace, where /proc goes away with the command. Inside a chroot "/" is no
# mount point and cannot be made private: then rootCommand is a plain chroot, and rootProc names
# the root's /proc, which the caller mounts once (mount_root_proc) and unmounts (remove_root does).
rootCommand=()
rootProc=""
enter_root() {
  if unshare --mount --propagation private true 2>/dev/null; then
    # shellcheck disable=SC2016 # expanded by the inner sh
    rootCommand=(unshare --mount --propagation private sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$1")
    rootProc=""
  else
    rootCommand=(chroot "$1")
    rootProc=$1/proc
  fi
}
mount_root_proc() {
  [[ -z $rootProc ]] || mountpoint -q "$rootProc" || mount -t proc proc "$rootProc"
}

# Removes root folder $1: first whatever is still mounted inside it, then the files, never
# crossing into a mount that would not go.
remove_root() {
  local folder=$1 mounted
  [[ -d $folder ]] || return 0
  folder=$(readlink -f -- "$folder")
  while IFS= read -r mounted; do
    umount -l "$mounted" 2>/dev/null || true
  done < <(awk -v top="$folder" 'index($2, top "/") == 1 { print $2 }' /proc/self/mounts | sort -r)
  rm -rf --one-file-system "$folder"
}
