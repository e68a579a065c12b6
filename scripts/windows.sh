# The Windows build, shared by scripts/cross-test windows and scripts/package windows: its libraries, its tree, its zip.
# shellcheck shell=bash
# root (the tree) and jobs (parallel build jobs) are set by the script that sources this file.
# shellcheck disable=SC2154

# MinGW-w64 and Wine; GLM's headers and GoogleTest's sources come from the Debian packages, GLFW's and
# GLEW's from `apt-get source` (dpkg-dev unpacks them).
# shellcheck disable=SC2034
KANU_WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev libglm-dev googletest unzip)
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

# Configures (with the options after $1) and builds the Windows game and its tests in $1/game.
windows_build() {
  local folder=$1 prefix=$root/$1/deps/prefix
  shift
  windows_libraries "$folder"
  windows_licenses "$folder" || return 1
  configure "$folder/game" -DCMAKE_TOOLCHAIN_FILE="$root/$KANU_WINDOWS_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DKANU_WINDOWS_PREFIX="$prefix" -DKANU_THIRD_PARTY_LICENSES="$root/$folder/deps/licenses" "$@"
  cmake --build "$folder/game" -j "$jobs"
}

# Packs the players' zip of the built tree $1/game into $1; prints its path.
windows_zip() {
  (cd "$1/game" && cpack -B "$root/$1" >/dev/null)
  rm -rf "$1/_CPack_Packages"
  ls "$root/$1"/kanu-*-windows-x86_64.zip
}

# scripts/package windows: installs what is missing, builds in $1, packs the zip and lists it.
windows_package() {
  ensure_packages "${KANU_WINDOWS_PACKAGES[@]}"
  local zip
  if windows_build "$1" >/dev/null && zip=$(windows_zip "$1"); then
    echo "$zip ($(du -k "$zip" | cut -f1) KiB):"
    unzip -l "$zip" | awk 'NF == 4 && $4 ~ /\// {print "  " $4}'
    echo "1 passed, 0 failed"
  else
    echo "0 passed, 1 failed"
    return 1
  fi
}
