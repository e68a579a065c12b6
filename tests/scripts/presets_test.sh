#!/usr/bin/env bash
# Whether the scripts and the docs stay in step with CMakePresets.json (every preset they name is there, of the kind they use; HACKING.md lists each with its folder), and configure's generator rule.
# The checks are shell text, expanded when check runs them; the names read are single words.
# shellcheck disable=SC2016,SC2034,SC2013
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source "$root/tests/scripts/check.sh"

status=0
listed=$(cmake --list-presets=all 2>&1) || status=$?
# CMake checks the file itself: its schema, every inherits and every step's preset.
check "cmake --list-presets=all reads CMakePresets.json" '[[ $status -eq 0 ]]'
facts=$(cmake -P tests/scripts/presets.cmake)
check "presets.cmake reads the presets cmake lists" \
  '[[ $(grep -c " preset$" <<<"$facts") -eq $(grep -cE "^  \"[^\"]+\"" <<<"$listed") ]]'
# Whether there is a preset of kind $1 (configure, build, test, workflow) named $2.
exists() { grep -qxF "$1 $2 preset" <<<"$facts"; }
# $(folder KIND NAME): the build folder of that preset.
folder() { awk -v kind="$1" -v name="$2" '$1 == kind && $2 == name && $3 == "folder" { print $4 }' <<<"$facts"; }

# Every preset named in the scripts and the docs, as "KIND NAME" from the way it is used: a workflow,
# a build, a ctest run (ctest itself or the scripts' ctest_run, ctest_stage, ctest_count) or a
# configure (cmake --preset, the scripts' configure); scripts/test's build stages configure and build.
# A name that is a shell variable is checked below where its values are known.
# Globbed, not listed by git: the release test's tree is an export without .git.
files=(scripts/* .ci/run ./*.md docs/*.md)
used=$(
  for file in "${files[@]}"; do
    sed -nE 's/.*--workflow --preset "?([a-z0-9-]+)"?.*/workflow \1/p' "$file"
    sed -nE 's/.*--build --preset "?([a-z0-9-]+)"?.*/build \1/p' "$file"
    sed -nE 's/.*(ctest|ctest_run|ctest_stage|ctest_count)( [^|;]*)? --preset "?([a-z0-9-]+)"?.*/test \3/p' "$file"
    sed -nE 's/.*(cmake|configure) --preset "?([a-z0-9-]+)"?.*/configure \2/p' "$file"
    sed -nE 's/^ *build_stage "[^"]+" ([a-z0-9-]+)$/configure \1\nbuild \1/p' "$file"
  done | sort -u
)
check "the scripts name presets" '[[ $(grep -c . <<<"$used") -gt 10 ]]'
while read -r kind name; do
  check "the $kind preset \"$name\" that the scripts or docs use is in CMakePresets.json" 'exists "$kind" "$name"'
done <<<"$used"

# scripts/cross-test TARGET runs the configure, build and test presets named after its target.
targets=$(sed -nE 's/^  ([a-z0-9]+( \| [a-z0-9]+)+)\) shift ;;$/\1/p' scripts/cross-test)
check "scripts/cross-test has targets" '[[ -n $targets ]]'
check "scripts/cross-test runs ctest with the preset named after its target" \
  'grep -qE "^ctest_run \"\\\$folder\" [a-z_]+ --preset \"\\\$target\" " scripts/cross-test'
for target in ${targets//|/}; do
  for kind in configure build test; do
    check "the $kind preset \"$target\" of scripts/cross-test $target is in CMakePresets.json" 'exists "$kind" "$target"'
  done
  # The last ctest run, with the preset named after the target, runs in the folder the target's
  # branch sets; windows runs its own in folders inside its folder, below.
  if [[ $target != windows ]] && grep -qE "^  folder=build/$target$" scripts/cross-test; then
    check "the test preset \"$target\" tests build/$target" '[[ $(folder test "$target") == "build/$target" ]]'
  fi
done
# A ctest run in a folder inside "$folder" with a preset of its own: the preset's folder is that
# one, "$folder" being what the line "folder=..." before it set.
while IFS='|' read -r inside preset; do
  check "scripts/cross-test's ctest run in $inside is that of its test preset \"$preset\"" \
    '[[ $(folder test "$preset") == "$inside" ]]'
done < <(awk '/^ *folder=build\// { sub(/^ *folder=/, ""); set = $0 }
  /^ *ctest_run "\$folder\/[a-z]+" [a-z_]+ --preset [a-z0-9-]+ / {
    inside = $2; gsub(/"/, "", inside); sub(/^\$folder/, set, inside)
    print inside "|" $5
  }' scripts/cross-test)
check "scripts/cross-test's Windows runs are read" \
  '[[ $(grep -cE "^ *ctest_run \"\\\$folder/" scripts/cross-test) -eq 2 ]]'

# HACKING.md's table of build folders: one row per preset that configures, "| `NAME` | `FOLDER` | ...",
# the folder that of the preset; each preset that configures has its row.
rows=$(sed -nE 's/^\| `([a-z0-9-]+)` \| `(build\/[^`]+)` \|.*/\1 \2/p' HACKING.md)
check "HACKING.md has a table of the presets" '[[ -n $rows ]]'
while read -r name dir; do
  check "HACKING.md's row \"$name\" is a configure preset with folder $dir" '[[ $(folder configure "$name") == "$dir" ]]'
done <<<"$rows"
for name in $(awk '$1 == "configure" && $3 == "preset" { print $2 }' <<<"$facts"); do
  check "HACKING.md lists the configure preset \"$name\"" 'grep -qE "^$name " <<<"$rows"'
done

# configure (scripts/common.sh) on a mock project with a preset: a new folder gets Ninja when it is
# installed, or CMAKE_GENERATOR when that is set; a folder keeps the generator it was made with.
source scripts/common.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mock"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(mock NONE)\n' >"$scratch/mock/CMakeLists.txt"
cat >"$scratch/mock/CMakePresets.json" <<'EOF_PRESETS'
{"version": 6, "configurePresets": [{"name": "mock", "binaryDir": "${sourceDir}/build/${presetName}"}]}
EOF_PRESETS
# The generator that folder $1 of the mock project was made with.
generator() { sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$scratch/mock/$1/CMakeCache.txt"; }
# Linux's default, without Ninja.
fresh="Unix Makefiles"
command -v ninja >/dev/null 2>&1 && fresh=Ninja
status=0
(unset CMAKE_GENERATOR && cd "$scratch/mock" && configure --preset mock) || status=$?
check "configure gives a new folder $fresh" '[[ $status -eq 0 && $(generator build/mock) == "$fresh" ]]'
status=0
(unset CMAKE_GENERATOR && cd "$scratch/mock" && cmake -S . -B build/made -G "Unix Makefiles" >/dev/null &&
  configure --preset mock -B build/made) || status=$?
check "configure keeps the generator a folder was made with" '[[ $status -eq 0 && $(generator build/made) == "Unix Makefiles" ]]'
# Only where Ninja would be the choice does a CMAKE_GENERATOR of Makefiles show.
if [[ $fresh == Ninja ]]; then
  status=0
  (cd "$scratch/mock" && CMAKE_GENERATOR="Unix Makefiles" configure --preset mock -B build/chosen) || status=$?
  check "configure gives a new folder CMAKE_GENERATOR when it is set" \
    '[[ $status -eq 0 && $(generator build/chosen) == "Unix Makefiles" ]]'
fi

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
