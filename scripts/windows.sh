# The Windows build, shared by scripts/cross-test windows and scripts/package windows: its libraries, its tree, its zip and installer, the installer's test.
# shellcheck shell=bash
# root (the tree) and jobs (parallel build jobs) are set by the script that sources this file.
# shellcheck disable=SC2154

# MinGW-w64 and Wine; GLM's headers and GoogleTest's sources come from the Debian packages, GLFW's and
# GLEW's from `apt-get source` (dpkg-dev unpacks them); NSIS makes the installer, whose Start-menu
# shortcut lnkinfo (liblnk-utils) reads. The installer is a 32-bit program, which Wine runs only
# with wine32:i386 (without it a start ends at once with status 0 and does nothing); naming it
# here adds the i386 architecture first, which a fresh machine lacks.
# shellcheck disable=SC2034
KANU_WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 wine32:i386 dpkg-dev libglm-dev googletest
  unzip nsis liblnk-utils)
KANU_WINDOWS_TOOLCHAIN=cmake/x86_64-w64-mingw32.cmake

# Fetches the Debian source packages named into the current folder. Without a deb-src line in
# apt's own sources, a list of this script's own in `$1` (apt's lists and cache beside it) serves
# instead, so the machine's apt configuration is never changed: a deb-src line for each Debian
# archive, suite and component that apt's deb lines name, so the sources come from the mirror the
# machine uses.
windows_fetch_sources() {
  local own=$1 targets archives
  shift
  # shellcheck disable=SC2016
  targets=$(apt-get indextargets --format '$(CREATED_BY)')
  if grep -qx Sources <<<"$targets"; then
    apt-get source -qq "$@" && return 0
  fi
  # Debian's own archives among them, known from their Release files once apt has updated; before
  # that (lists cleaned away), every deb line apt has.
  # shellcheck disable=SC2016
  local format='$(REPO_URI) $(RELEASE) $(COMPONENT)'
  archives=$(apt-get indextargets --format "$format" 'Created-By: Packages' 'Origin: Debian')
  [[ -n $archives ]] || archives=$(apt-get indextargets --no-release-info --format "$format" 'Created-By: Packages')
  [[ -n $archives ]] || { echo "apt's sources name no archive to take the sources from" >&2; return 1; }
  mkdir -p "$own/lists/partial"
  sort -u <<<"$archives" | sed 's/^/deb-src /' >"$own/sources.list"
  echo "No deb-src line in apt's sources: using one of its own, $own/sources.list, from the archives apt uses:"
  sed 's/^/  /' "$own/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$own/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$own/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
  apt-get "${opts[@]}" update -qq
  apt-get "${opts[@]}" source -qq "$@"
}

# Builds library source `$2` (a CMake project) statically with MinGW into prefix `$3`; `$1` is the build folder.
windows_cmake_library() {
  local build=$1 source=$2 prefix=$3
  shift 3
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/$KANU_WINDOWS_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

# GLFW, GLEW and GoogleTest built statically, GLM's headers and the licences of what kanu.exe
# links, all under $1/deps/prefix; once: a finished prefix is kept and reused.
windows_libraries() {
  local deps=$root/$1/deps
  local prefix=$deps/prefix
  [[ -f $prefix/done ]] && return 0
  rm -rf "$deps"
  mkdir -p "$deps/sources" "$prefix/include" "$prefix/share/cmake" "$prefix/licenses"
  (cd "$deps/sources" && windows_fetch_sources "$deps/apt" glfw3 glew)
  local glfw glew
  glfw=$(find "$deps/sources" -maxdepth 1 -type d -name 'glfw3-*' | head -n 1)
  glew=$(find "$deps/sources" -maxdepth 1 -type d -name 'glew-*' | head -n 1)
  echo "Building for Windows: $(basename "$glfw"), $(basename "$glew"), googletest"
  windows_cmake_library "$deps/build/glfw" "$glfw" "$prefix" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
    -DGLFW_BUILD_DOCS=OFF
  windows_cmake_library "$deps/build/glew" "$glew/build/cmake" "$prefix" -DBUILD_UTILS=OFF
  windows_cmake_library "$deps/build/gtest" /usr/src/googletest "$prefix" -DBUILD_GMOCK=OFF
  # GLM is headers only: Debian's, with its CMake package copied so that it finds them here.
  ln -s /usr/include/glm "$prefix/include/glm"
  cp -r /usr/share/cmake/glm "$prefix/share/cmake/"
  cp "$glfw/LICENSE.md" "$prefix/licenses/GLFW.txt"
  cp "$glew/LICENSE.txt" "$prefix/licenses/GLEW.txt"
  cp /usr/share/doc/libglm-dev/copyright "$prefix/licenses/GLM.txt"
  touch "$prefix/done"
}

# The licences folder of the zip, $1/deps/licenses: GLFW's, GLEW's and GLM's, MinGW-w64's runtime
# notices as its source has them, and GCC's runtime notice with the GPL and the exception it
# names. Windows players have no Debian: no file may point into one, as Debian's copyright files do.
windows_licenses() {
  local deps=$root/$1/deps
  local out=$deps/licenses mingw=$deps/sources/mingw-w64
  rm -rf "$out"
  mkdir -p "$out" "$mingw"
  local name
  for name in GLFW GLEW GLM; do cp "$deps/prefix/licenses/$name.txt" "$out/"; done
  # The upstream tarball alone, not its signature beside it.
  local tarball
  tarball=$(find "$mingw" -maxdepth 1 -name 'mingw-w64_*.orig.tar.*' ! -name '*.asc' | head -n 1)
  if [[ -z $tarball ]]; then
    (cd "$mingw" && windows_fetch_sources "$deps/apt" --download-only mingw-w64)
    tarball=$(find "$mingw" -maxdepth 1 -name 'mingw-w64_*.orig.tar.*' ! -name '*.asc' | head -n 1)
  fi
  rm -rf "$mingw"/mingw-w64-*/
  tar -xf "$tarball" -C "$mingw" --wildcards '*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt' \
    '*/mingw-w64-libraries/winpthreads/COPYING'
  cp "$mingw"/mingw-w64-*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt "$out/MinGW-w64-runtime.txt"
  cp "$mingw"/mingw-w64-*/mingw-w64-libraries/winpthreads/COPYING "$out/MinGW-w64-winpthreads.txt"

  cp /usr/share/common-licenses/GPL-3 "$out/GPL-3.txt"
  local runtime=/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/requirements of the license of GCC\.$/p' "$runtime" \
    >"$out/GCC-runtime-exception.txt"
  # The notice every file of GCC's C++ runtime carries, taken from one of its headers.
  local header version
  header=$(x86_64-w64-mingw32-g++-posix -print-file-name=include)/c++/vector
  version=$(dpkg-query -W -f '${Version}' gcc-mingw-w64-x86-64-posix-runtime)
  {
    echo "kanu.exe contains parts of GCC's runtime libraries, libgcc and libstdc++, from"
    echo "GCC ${version%%-*}. The notice of libstdc++'s files (libgcc's carry the same terms):"
    echo
    sed -n '/Copyright (C)/,/gnu.org\/licenses/{s|^// \{0,1\}||;p}' "$header"
    echo
    echo "In this folder, COPYING3 is GPL-3.txt and COPYING.RUNTIME is"
    echo "GCC-runtime-exception.txt."
  } >"$out/GCC-runtime.txt"
  # The texts cut out of Debian's files: a changed layout there must not leave one empty.
  if ! grep -q 'Grant of Additional Permission' "$out/GCC-runtime-exception.txt" ||
    ! grep -q 'GCC Runtime Library Exception' "$out/GCC-runtime.txt"; then
    echo "windows_licenses: GCC's runtime notice or its exception not found in $runtime or $header" >&2
    return 1
  fi
}

# Builds the libraries and licences in $1/deps, then configures (with the options after $1) and
# builds the Windows game and its tests in $1/game from the preset windows, which names those
# folders under build/windows: $1 is build/windows.
windows_build() {
  local folder=$1
  shift
  if [[ $folder != build/windows ]]; then
    echo "windows_build: the preset windows builds in build/windows, not $folder" >&2
    return 1
  fi
  windows_libraries "$folder"
  windows_licenses "$folder" || return 1
  configure --preset windows "$@"
  cmake --build --preset windows -j "$jobs"
}

# Packs the players' zip and the installer of the built tree $1/game into $1; their paths in
# KANU_WINDOWS_ZIP and KANU_WINDOWS_INSTALLER.
windows_pack() {
  local name
  name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$1/game/CPackConfig.cmake")
  KANU_WINDOWS_ZIP=$root/$1/$name.zip
  KANU_WINDOWS_INSTALLER=$root/$1/$name-setup.exe
  rm -f "$KANU_WINDOWS_ZIP" "$KANU_WINDOWS_INSTALLER"
  (cd "$1/game" && cpack -B "$root/$1" >/dev/null) || return 1
  rm -rf "$1/_CPack_Packages"
  [[ -f $KANU_WINDOWS_ZIP && -f $KANU_WINDOWS_INSTALLER ]]
}

# scripts/package windows: installs what is missing, builds in $1, packs the zip and the installer and lists them.
windows_package() {
  ensure_packages "${KANU_WINDOWS_PACKAGES[@]}"
  # The build's own output goes to a log; its steps (the sources, the libraries once, the game)
  # show as they start, and the log's end shows when it fails.
  local log=$root/$1/build.log status
  mkdir -p "$root/$1"
  echo "Building the game for Windows in $1 (the build's output: ${log#"$root"/})"
  { windows_build "$1" 2>&1; echo "$?" >"$log.status"; } | tee "$log" |
    grep --line-buffered -E '^(No deb-src line|deb-src |Building for Windows)' || true
  status=$(cat "$log.status")
  rm -f "$log.status"
  if [[ $status -ne 0 ]]; then
    echo "FAILED: the Windows build (status $status); the end of ${log#"$root"/}:" >&2
    tail -n 30 "$log" >&2
    echo "0 passed, 1 failed"
    return 1
  fi
  echo "Packing the zip and the installer (CPack: ZIP and NSIS)"
  local made=0 missing=0
  windows_pack "$1" || true
  if [[ -f $KANU_WINDOWS_ZIP ]]; then
    echo "${KANU_WINDOWS_ZIP#"$root"/} ($(du -k "$KANU_WINDOWS_ZIP" | cut -f1) KiB):"
    unzip -l "$KANU_WINDOWS_ZIP" | awk 'NF == 4 && $4 ~ /\// {print "  " $4}'
    made=$((made + 1))
  else
    echo "FAILED: no players' zip" >&2
    missing=$((missing + 1))
  fi
  if [[ -f $KANU_WINDOWS_INSTALLER ]]; then
    echo "${KANU_WINDOWS_INSTALLER#"$root"/} ($(du -k "$KANU_WINDOWS_INSTALLER" | cut -f1) KiB)"
    made=$((made + 1))
  else
    echo "FAILED: no installer" >&2
    missing=$((missing + 1))
  fi
  echo "$made passed, $missing failed"
  [[ $missing -eq 0 ]]
}

# The installer's test under Wine (scripts/cross-test windows), in the Wine prefix and on the X display
# the caller set up. Wine runs in a UTF-8 locale here, so that folder names reach it and come back intact.
KANU_UNINSTALL_KEY='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\kanu'
KANU_INSTALLER_PASSED=0
KANU_INSTALLER_FAILED=0
windows_wine() { LC_ALL=C.UTF-8 wine "$@"; }
# Windows path $1 as a path of this machine.
windows_unix_path() { LC_ALL=C.UTF-8 winepath -u "$1"; }
# Wine's value of environment variable $1, such as LOCALAPPDATA.
windows_variable() { windows_wine cmd /c "echo %$1%" | tr -d '\r'; }
# String value $1 of the game's entry in the list of installed programs; nothing when there is none.
# Read from regedit's export, whose UTF-16 keeps every letter (reg query writes the OEM code page).
windows_entry() {
  local exported
  # regedit cannot export a key that is not there: Wine 8 says so on standard output, Wine 10 in a
  # message box that waits for a click. reg asks first and only ends with a status.
  windows_wine reg query "$KANU_UNINSTALL_KEY" >/dev/null 2>&1 || return 0
  exported=$(mktemp)
  windows_wine regedit /E "$exported" "$KANU_UNINSTALL_KEY" >/dev/null 2>&1
  # A line "Name"="text", where text has \\ for \ and \" for ".
  iconv -f UTF-16 -t UTF-8 "$exported" 2>/dev/null | tr -d '\r' | sed -n "s/^\"$1\"=\"\(.*\)\"$/\1/p" |
    sed 's/\\\\/\x01/g; s/\\"/"/g; s/\x01/\\/g'
  rm -f "$exported"
}
# Field $2 ("Local path", "Working directory") of shortcut file $1, as lnkinfo reads it. Debian 13's
# lnkinfo writes a path's every \ as \\, Debian 12's as it is; a local path never holds two in a row.
windows_shortcut_field() { LC_ALL=C.UTF-8 lnkinfo "$1" 2>/dev/null | sed -n "s/^\t$2\t*: //p" | sed 's/\\\\/\\/g'; }

# Counts check $1 (what it shows), run as the remaining arguments.
windows_expect() {
  local what=$1
  shift
  if "$@"; then
    KANU_INSTALLER_PASSED=$((KANU_INSTALLER_PASSED + 1))
    echo "ok: $what"
  else
    KANU_INSTALLER_FAILED=$((KANU_INSTALLER_FAILED + 1))
    echo "FAILED: $what" >&2
  fi
}
# Whether $1 (what was found) is $2 (what should be); says both when not.
windows_same() {
  [[ $1 == "$2" ]] && return 0
  echo "  found \"$1\", not \"$2\"" >&2
  return 1
}

# Every file of the prefix's drive C: and the registry's user and machine software keys, into $1.*.
# Not the temporary folders: NSIS's uninstaller runs from a copy of itself there, which cannot
# remove itself while it runs and is left to Windows. Not Wine's own keys (HKEY_CURRENT_USER\Software\Wine),
# where it keeps a session's system parameters once a window has shown.
windows_snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -type f -print | LC_ALL=C sort) >"$1.files"
  local hive
  for hive in user:HKEY_CURRENT_USER machine:'HKEY_LOCAL_MACHINE\Software'; do
    windows_wine regedit /E "$1.reg" "${hive#*:}" >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$1.reg" | tr -d '\r' |
      awk '/^\[/ { wine = index($0, "[HKEY_CURRENT_USER\\Software\\Wine") == 1 } !wine' >"$1.${hive%%:*}"
  done
  rm -f "$1.reg"
}
# Whether snapshot $2 has what snapshot $1 has, no more and no less; the differences when not.
windows_same_snapshot() {
  local part same=0
  for part in files user machine; do
    cmp -s "$1.$part" "$2.$part" && continue
    same=1
    diff "$1.$part" "$2.$part" | head -n 20 >&2
  done
  return "$same"
}

# The installed folder $1 (a Windows path) against the unpacked zip $2: the same files, bit for bit,
# and the uninstaller beside them.
windows_installed_files() {
  local folder
  folder=$(windows_unix_path "$1")
  diff -r -x Uninstall.exe "$2" "$folder" >&2 && [[ -f $folder/Uninstall.exe ]]
}
# The entry in the current user's list of programs for folder $1: name, version $2, publisher $3 and
# the uninstaller; none in the machine's list.
windows_listed() {
  windows_same "$(windows_entry DisplayName)" "ka nu" &&
    windows_same "$(windows_entry DisplayVersion)" "$2" &&
    windows_same "$(windows_entry Publisher)" "$3" &&
    windows_same "$(windows_entry InstallLocation)" "$1" &&
    windows_same "$(windows_entry UninstallString)" "\"$1\\Uninstall.exe\"" &&
    windows_same "$(windows_entry QuietUninstallString)" "\"$1\\Uninstall.exe\" /S" &&
    ! windows_wine reg query "${KANU_UNINSTALL_KEY/#HKEY_CURRENT_USER/HKEY_LOCAL_MACHINE}" >/dev/null 2>&1
}
# Start-menu shortcut $1 starts kanu.exe of folder $2 in $2.
windows_shortcut_to() {
  [[ -f $1 ]] || { echo "  no $1" >&2; return 1; }
  windows_same "$(windows_shortcut_field "$1" "Local path")" "$2\\kanu.exe" &&
    windows_same "$(windows_shortcut_field "$1" "Working directory")" "$2"
}
# The checks of an install into Windows folder $1 ($2 says which install), against the unpacked zip $3,
# version $4 and publisher $5, with the shortcut $6.
windows_check_install() {
  windows_expect "$2: the zip's files and the uninstaller in $1" windows_installed_files "$1" "$3"
  windows_expect "$2: listed for the user as \"ka nu\" $4 by $5, with its uninstaller" windows_listed "$1" "$4" "$5"
  windows_expect "$2: the shortcut \"ka nu\" starts kanu.exe in its folder" windows_shortcut_to "$6" "$1"
}

# Starts the game as shortcut $1 does (its target, in its working folder) from the empty folder $3,
# with the pilot $2, which must win World01 with it.
windows_play_shortcut() {
  local target folder wrapper=$3/kanu-shortcut log=$3/pilot.log
  target=$(windows_shortcut_field "$1" "Local path")
  folder=$(windows_shortcut_field "$1" "Working directory")
  [[ -n $target && -n $folder ]] || return 1
  mkdir -p "$3/elsewhere"
  {
    echo '#!/bin/bash'
    echo '# Starts the installed game as its Start-menu shortcut does: its target, in its working folder.'
    printf 'cd %q && LC_ALL=C.UTF-8 exec wine %q\n' "$(windows_unix_path "$folder")" "$target"
  } >"$wrapper"
  chmod +x "$wrapper"
  "$2" "$wrapper" "$3/elsewhere" - 1 - | tee "$log" && grep -q '^Finished level in: ' "$log"
}

# The silent uninstall as the list of programs runs it. The uninstaller runs a copy of itself from
# the temporary folder and returns at once: this waits up to 30 s for the folder $1 (a path of this
# machine), the shortcut $2 and the entry to go.
windows_uninstall() {
  local command uninstaller
  command=$(windows_entry QuietUninstallString)
  uninstaller=${command#\"}
  uninstaller=${uninstaller%%\"*}
  windows_wine "$uninstaller" /S || return 1
  for _ in $(seq 300); do
    if [[ ! -e $1 && ! -e $2 ]] && ! windows_wine reg query "$KANU_UNINSTALL_KEY" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The installer $1 against the unpacked zip $2 (the folder of its files), with the pilot $3 and
# scratch folder $4: a silent install into the user's default folder, one over it, one moved to a
# folder of another name (spaces, a letter beyond ASCII), the game started as its shortcut starts
# it, the silent uninstall; then no file or registry key of it may be left.
windows_installer_test() {
  local installer=$1 unpacked=$2 pilot=$3 scratch=$4
  local version publisher downloads shortcut default moved
  local config
  config=$(dirname "$installer")/game/CPackConfig.cmake
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
  publisher=$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$config")
  rm -rf "$scratch"
  mkdir -p "$scratch"
  # The installer where a player's download lands; Windows' own paths as Wine gives them.
  downloads="$(windows_variable USERPROFILE)\\Downloads"
  cp "$installer" "$(windows_unix_path "$downloads")/kanu-setup.exe"
  shortcut="$(windows_unix_path "$(windows_variable APPDATA)")/Microsoft/Windows/Start Menu/Programs/ka nu.lnk"
  default="$(windows_variable LOCALAPPDATA)\\Programs\\ka nu"
  moved='C:\users\Public\Spiele für alle\ka nu'
  # The prefix is kept between runs: what an interrupted run installed goes first, by its uninstaller.
  local earlier
  earlier=$(windows_entry InstallLocation)
  if [[ -n $earlier ]]; then
    echo "Uninstalling what an earlier run left in $earlier"
    windows_uninstall "$(windows_unix_path "$earlier")" "$shortcut" || true
  fi
  # Wine writes keys of its own (network cards, mouse settings) once a first game has run in the
  # prefix: the zip's games have run by now, so what differs after the uninstall is the installer's.
  windows_snapshot "$scratch/before"

  windows_expect "silent install (/S)" windows_wine "$downloads\\kanu-setup.exe" /S
  windows_check_install "$default" "first install" "$unpacked" "$version" "$publisher" "$shortcut"
  windows_expect "silent install over the first" windows_wine "$downloads\\kanu-setup.exe" /S
  windows_check_install "$default" "second install" "$unpacked" "$version" "$publisher" "$shortcut"
  # /D= takes the rest of the command line, spaces and all, unquoted: cmd passes it on as it is.
  windows_expect "silent install into another folder (/D=$moved)" \
    windows_wine cmd /c "$downloads\\kanu-setup.exe /S /D=$moved"
  windows_check_install "$moved" "moved install" "$unpacked" "$version" "$publisher" "$shortcut"
  windows_expect "the moved install took the earlier folder away" test ! -e "$(windows_unix_path "$default")"

  echo "The pilot plays World01 of the game the shortcut starts"
  windows_expect "the game started as its shortcut starts it wins World01" windows_play_shortcut "$shortcut" "$pilot" \
    "$scratch"

  windows_expect "silent uninstall (the entry's QuietUninstallString)" windows_uninstall \
    "$(windows_unix_path "$moved")" "$shortcut"
  # Its copy in the temporary folder may still be ending.
  local same=false
  for _ in $(seq 10); do
    windows_snapshot "$scratch/after"
    windows_same_snapshot "$scratch/before" "$scratch/after" 2>/dev/null && { same=true; break; }
    sleep 0.5
  done
  $same || windows_same_snapshot "$scratch/before" "$scratch/after" || true
  windows_expect "the uninstall left no file and no registry key of the game" "$same"
  rm -f "$(windows_unix_path "$downloads")/kanu-setup.exe"
}

# World02's sheet work per frame natively ($1, the Linux kanu_sheet_frame) and under Wine ($2, the
# .exe), $3 runs of each in turn, so that a change in the machine's load touches both alike; prints
# each run, the medians' ratio and whether it is within the 1.2 × target. A measurement, never a
# failure: on a shared machine the ratio moves with the load.
windows_sheet_ratio() {
  local onLinux=() underWine=() line run
  for ((run = 1; run <= $3; run++)); do
    line=$("$1") || { echo "kanu_sheet_frame failed on Linux"; return 0; }
    echo "Linux: $line"
    onLinux+=("$(sed -n 's/^World02 sheet frame \([0-9.]*\) us.*/\1/p' <<<"$line")")
    line=$(wine "$2" | tr -d '\r') || { echo "kanu_sheet_frame.exe failed under Wine"; return 0; }
    echo "Wine:  $line"
    underWine+=("$(sed -n 's/^World02 sheet frame \([0-9.]*\) us.*/\1/p' <<<"$line")")
  done
  local native emulated
  native=$(printf '%s\n' "${onLinux[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  emulated=$(printf '%s\n' "${underWine[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  awk -v l="$native" -v w="$emulated" -v n="$3" 'BEGIN {
    if (l <= 0 || w <= 0) { print "World02 sheet frame: no time read"; exit }
    r = w / l
    printf "World02 sheet frame under Wine against Linux: %.2f x (medians of %d runs: %s us against %s us), %s\n",
      r, n, w, l, (r <= 1.2 ? "within the 1.2 x target" : "above the 1.2 x target")
  }'
}
