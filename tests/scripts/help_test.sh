#!/usr/bin/env bash
# Whether a script's --help names what the script itself builds and runs: its build folders, stages, checks, targets, steps and output files, read from the script.
# Usage: help_test.sh SCRIPT (scripts/play, scripts/test, ..., .ci/run, from the repository's root)
# The checks are shell text, expanded when check runs them; the names read are single words.
# shellcheck disable=SC2016,SC2034,SC2013
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
script=$1
source "$root/tests/scripts/check.sh"

status=0
help=$(bash "$script" --help 2>&1) || status=$?
check "--help ends with status 0" '[[ $status -eq 0 ]]'
check "--help opens with its usage line" '[[ $help == "Usage: $script"* ]]'
# The script without its usage, with the files it sources: where the names it uses are written.
text=$(sed '/^usage() {$/,/^}$/d' "$script")
for sourced in $(sed -nE 's|^ *source "?(\$root/)?(scripts/[a-z]+\.sh)"?$|\2|p' "$script"); do
  text+=$'\n'$(cat "$sourced")
done
# CMakePresets.json's facts, "KIND NAME KEY VALUE" a line (presets.cmake); $(preset_fact KIND NAME KEY) is VALUE.
facts=$(cmake -P "$root/tests/scripts/presets.cmake")
preset_fact() {
  awk -v kind="$1" -v name="$2" -v key="$3" '$1 == kind && $2 == name && $3 == key { sub(/^[^ ]+ [^ ]+ [^ ]+ /, ""); print }' \
    <<<"$facts"
}
# The configure presets the script itself configures from (scripts/test's build stages among them), and
# the folders of every preset it or the files it sources name: its folders live in the presets.
configured=$(sed -nE 's/.*configure --preset "?([a-z0-9-]+)"?( .*)?$/\1/p; s/^ *build_stage "[^"]+" ([a-z0-9-]+)$/\1/p' \
  "$script" | sort -u)
for preset in $(grep -oE -- '--preset "?[a-z0-9-]+' <<<"$text" | sed -E 's/^--preset "?//' | sort -u) $configured; do
  text+=$'\n'$(preset_fact configure "$preset" folder)$'\n'$(preset_fact test "$preset" folder)
done

# No check pipes into grep -q: grep ends at the first match, and the writer's SIGPIPE would fail the
# pipeline (pipefail) on a loaded machine.
# Whether the help names $1 (a fixed string).
names() { grep -qF -- "$1" <<<"$help"; }
# The help's entry for $1: its line "  $1  ..." and the deeper-indented lines that go on with it.
entry() {
  awk -v name="$1" '
    index($0, "  " name " ") == 1 && substr($0, length(name) + 3) ~ /^ +[^ ]/ { inside = 1; print; next }
    inside && /^      +[^ ]/ { print; next }
    { inside = 0 }' <<<"$help"
}

# Every build folder the help names is one the script uses; every folder it configures is named.
# A name ends at a character that no folder name here has; a sentence's full stop is not part of it.
for folder in $(grep -oE 'build/[a-z0-9_.-]+' <<<"$help" | sed 's/\.$//' | sort -u); do
  check "the help's $folder is a folder the script uses" 'grep -qE "$folder([^a-z0-9_.-]|$)" <<<"$text"'
done
for preset in $configured; do
  check "the script's configure preset $preset is in CMakePresets.json" '[[ -n $(preset_fact configure "$preset" folder) ]]'
done
for folder in $( (sed -nE 's/.*folder= *"?(build\/[a-z0-9_.-]+)"?( .*)?$/\1/p' "$script"
  for preset in $configured; do preset_fact configure "$preset" folder; done) | sort -u); do
  check "the help names $folder, which the script builds" 'names "$folder"'
done

# The path of architecture $1's package as scripts/package writes it, version as VERSION.
package_path() {
  local out deb
  out=$(sed -nE 's|^out=\$root/||p' scripts/package)
  deb=$(sed -nE 's|^ *deb=(\$out/\$arch/kanu_\$\{version\}_\$arch\.deb)$|\1|p' scripts/package)
  [[ -n $out && -n $deb ]] || { echo "scripts/package no longer writes \"deb=\$out/\$arch/...\"" >&2; return 1; }
  deb=${deb//\$\{version\}/VERSION}
  deb=${deb//\$arch/$1}
  echo "${deb//\$out/$out}"
}

case $script in
  scripts/test)
    # The stage table, the stages the script starts, and the help's list must be the same.
    mapfile -t stages < <(sed -nE 's/^stage "([^"]+)" .*/\1/p' "$script")
    check "the script has stages" '[[ ${#stages[@]} -gt 3 ]]'
    mapfile -t started < <(sed -nE 's/^ *([A-Z_]+=[^ ]+ )*(begin|build_stage|ctest_stage|selects|no_match) "([^"$]+)".*/\3/p' "$script" |
      sort -u)
    stageList=$(printf '%s\n' "${stages[@]}")
    startedList=$(printf '%s\n' "${started[@]}")
    for stage in "${started[@]}"; do
      check "the stage \"$stage\" that the script starts is in its stages" 'grep -qxF "$stage" <<<"$stageList"'
    done
    for stage in "${stages[@]}"; do
      check "the help lists the stage \"$stage\"" '[[ -n $(entry "$stage") ]]'
      check "the script starts the stage \"$stage\"" 'grep -qxF "$stage" <<<"$startedList"'
    done
    # Each build stage's folder, and each test stage's folder and labels, in that stage's entry; the
    # folder of a stage's preset is the stage's.
    buildStages='s/^ *build_stage "([^"]+)" ([a-z0-9-]+)$/\1|\2/p'
    testStages='s/^ *([A-Z_]+=[^ ]+ )*ctest_stage "([^"]+)" (build\/[a-z0-9_]+) --preset ([a-z0-9-]+)( .*)?$/\2|\3|\4/p'
    # Every such line is read, or the script's form has changed under this test.
    check "every build stage is read" \
      '[[ $(grep -c "^ *build_stage \"" "$script") -eq $(sed -nE "$buildStages" "$script" | wc -l) ]]'
    check "every test stage is read" \
      '[[ $(grep -cE "^ *([A-Z_]+=[^ ]+ )*ctest_stage \"" "$script") -eq $(sed -nE "$testStages" "$script" | wc -l) ]]'
    while IFS='|' read -r stage preset; do
      folder=$(preset_fact configure "$preset" folder)
      check "the build stage \"$stage\" has a configure and a build preset" \
        '[[ -n $folder && $(preset_fact build "$preset" folder) == "$folder" ]]'
      check "the help's \"$stage\" names $folder" 'grep -qF "$folder" <<<"$(entry "$stage")"'
    done < <(sed -nE "$buildStages" "$script")
    while IFS='|' read -r stage folder preset; do
      check "the help's \"$stage\" names $folder" 'grep -qF "$folder" <<<"$(entry "$stage")"'
      check "the test preset $preset of \"$stage\" tests $folder" '[[ $(preset_fact test "$preset" folder) == "$folder" ]]'
      labels="$(preset_fact test "$preset" labels)|$(preset_fact test "$preset" not-labels)"
      check "the test preset $preset of \"$stage\" selects by label" '[[ $labels != "|" ]]'
      for label in ${labels//|/ }; do
        # Where the entry says which tests: before its first ": ", or all of it.
        check "the help's \"$stage\" names the label $label" \
          'grep -qwF "$label" <<<"$(entry "$stage" | tr -s " \n" " " | sed "s/: .*//")"'
      done
    done < <(sed -nE "$testStages" "$script")
    ;;
  scripts/lint)
    mapfile -t checks < <(sed -nE 's/^report ([^ ]+) .*/\1/p' "$script")
    check "the script has checks" '[[ ${#checks[@]} -gt 0 ]]'
    for name in "${checks[@]}"; do
      check "the help lists the check $name" '[[ -n $(entry "$name") ]]'
    done
    ;;
  scripts/cross-test)
    targets=$(sed -nE 's/^  ([a-z0-9]+( \| [a-z0-9]+)+)\) shift ;;$/\1/p' "$script")
    check "the script has targets" '[[ -n $targets ]]'
    check "the usage line names the targets" '[[ $help == "Usage: scripts/cross-test ${targets// | /|} "* ]]'
    for target in ${targets//|/}; do
      check "the help explains the target $target" '[[ -n $(entry "$target") ]]'
    done
    ;;
  scripts/package)
    for arch in $(sed -nE 's/^for arch in ([a-z0-9 ]+); do$/\1/p' "$script" | head -n 1); do
      deb=$(package_path "$arch")
      check "the help names $deb, which the script writes" 'names "$deb"'
    done
    ;;
  scripts/prove-package)
    pictures=$(sed -nE 's|^pictures=\$root/||p' "$script")
    check "the help names $pictures/proof-RELEASE-ARCH.png, where the screenshot goes" \
      '[[ -n $pictures ]] && grep -qF "\$pictures/proof-\$release-\$arch.png" "$script" &&
        names "$pictures/proof-RELEASE-ARCH.png"'
    deb=$(package_path ARCH)
    check "the help names $deb, the package that scripts/package writes" 'names "$deb"'
    ;;
  .ci/run)
    mapfile -t steps < <(sed -n '/^steps=(/,/^)$/p' "$script" | grep -oE '"[^"]+"' | tr -d '"')
    check "the script has steps" '[[ ${#steps[@]} -gt 0 ]]'
    for step in "${steps[@]}"; do
      check "the help lists the step \"$step\"" 'grep -qE "^  $step +[0-9]+ s$" <<<"$help"'
      read -r command argument <<<"$step"
      check "the step \"$step\" runs a script there is" '[[ -f $command ]]'
      # The step's argument is one that the step's own help explains.
      if [[ -n ${argument:-} ]]; then
        stepHelp=$(bash "$command" --help 2>&1 || true)
        check "the help of $command explains \"$argument\"" 'grep -qE "^ +$argument( |$)" <<<"$stepHelp"'
      fi
    done
    ;;
esac

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
