#!/usr/bin/env bash
# The scripts' counting, reruns, waits and step limits against mock ctest projects, mock steps and a mock apt-get.
# The checks are shell text, expanded when check runs them.
# shellcheck disable=SC2016
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/common.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$root/tests/scripts/check.sh"

# A ctest project of its own in folder $1 whose tests are the "NAME|shell line" arguments; a line
# may read the file "runs" in its folder, which counts its runs, to fail once and then pass.
mock_project() {
  local folder=$1 entry name line
  shift
  mkdir -p "$folder"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(mock NONE)'
    echo 'enable_testing()'
    for entry in "$@"; do
      name=${entry%%|*} line=${entry#*|}
      printf 'add_test(NAME [=[%s]=] COMMAND sh -c [=[%s]=])\n' "$name" "$line"
      printf 'set_tests_properties([=[%s]=] PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")\n' "$name"
    done
  } >"$folder/CMakeLists.txt"
  cmake -S "$folder" -B "$folder/build" >/dev/null
}
# Counts this test's runs in file $1 and succeeds from the second on.
secondRun='n=$(cat runs.$T 2>/dev/null || echo 0); echo $((n + 1)) > runs.$T; [ "$n" -ge 1 ]'

# Skipped tests are counted apart from the passed ones.
mock_project "$scratch/skip" 'Passes|echo ok' 'Skips|echo "[  SKIPPED ] no such CPU"' 'Fails|exit 1'
status=0
ctest_run "$scratch/skip/build" none >/dev/null || status=$?
check "a skip is counted as skipped" '[[ "$KANU_PASSED $KANU_FAILED $KANU_SKIPPED" == "1 1 1" && $status -ne 0 ]]'

# A selection that takes nothing fails and counts one failure.
status=0
ctest_run "$scratch/skip/build" none -R NoSuchTest >/dev/null || status=$?
check "an empty selection fails" '[[ $status -ne 0 && $KANU_FAILED -eq 1 ]]'

# ctest's JUnit file marks "notrun" both a test that skipped itself and one it could not start; only
# the first is a skip. A time-out fails; a disabled test did not run. The counts and the names of
# the failed come from the JUnit file, so a test that prints ctest's own summary changes nothing.
mkdir -p "$scratch/kinds"
cat >"$scratch/kinds/CMakeLists.txt" <<'EOF_KINDS'
cmake_minimum_required(VERSION 3.25)
project(kinds NONE)
enable_testing()
add_test(NAME Liar COMMAND sh -c "echo '100% tests passed, 0 tests failed out of 1'; exit 1")
add_test(NAME SkipsByCode COMMAND sh -c "exit 77")
set_tests_properties(SkipsByCode PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME NoProgram COMMAND /nonexistent/kanu-test)
add_test(NAME NoFile COMMAND true)
set_tests_properties(NoFile PROPERTIES REQUIRED_FILES /nonexistent/kanu-file)
add_test(NAME Hangs COMMAND sleep 30)
set_tests_properties(Hangs PROPERTIES TIMEOUT 1)
add_test(NAME Off COMMAND true)
set_tests_properties(Off PROPERTIES DISABLED TRUE)
add_test(NAME [=[Kinds/Passes.Case/0  # GetParam() = "a b"]=] COMMAND true)
EOF_KINDS
cmake -S "$scratch/kinds" -B "$scratch/kinds/build" >/dev/null
status=0
ctest_run "$scratch/kinds/build" none >/dev/null || status=$?
check "a test that could not start or timed out fails; a skip and a disabled test are skipped" \
  '[[ $status -ne 0 && "$KANU_PASSED $KANU_FAILED $KANU_SKIPPED" == "1 4 2" ]]'
check "the failed tests are named from the JUnit file" \
  '[[ $(ctest_failed_tests "$scratch/kinds/build/ctest-junit.xml" | sort | paste -sd " ") == "Hangs Liar NoFile NoProgram" ]]'
check "the count of a selection comes from ctest's list" \
  '[[ $(ctest_count "$scratch/kinds/build" -R "^No") -eq 2 && $(ctest_count "$scratch/kinds/build" -R NoSuch) -eq 0 ]]'
check "a test's output is read back as printed" \
  '[[ $(ctest_test_output "$scratch/kinds/build/ctest-junit.xml" Liar) == "100% tests passed, 0 tests failed out of 1" ]]'

# LeakSanitizer's own crash after every case passed: run again, passes, and is named.
crash="echo '[  PASSED  ] 3 tests.'; echo '==1==$KANU_LSAN_CRASH'"
mock_project "$scratch/lsan" "Crashes|T=a; $crash; $secondRun" 'Passes|echo ok'
status=0
ctest_run "$scratch/lsan/build" lsan_crash_only >/dev/null || status=$?
check "LeakSanitizer's crash alone runs again and counts its pass" \
  '[[ $status -eq 0 && "$KANU_PASSED $KANU_FAILED" == "2 0" && $KANU_PASSED_AGAIN == $'"'"'Crashes\n'"'"' ]]'

# The same crash beside a failed assertion is a failure, never run again.
mock_project "$scratch/lsan-fail" \
  "Asserts|T=b; echo 'x.cpp:3: Failure'; echo '[  FAILED  ] 1 test'; $crash; $secondRun"
status=0
ctest_run "$scratch/lsan-fail/build" lsan_crash_only >/dev/null || status=$?
check "a failed assertion with LeakSanitizer's crash is not run again" \
  '[[ $status -ne 0 && $KANU_FAILED -eq 1 && -z $KANU_PASSED_AGAIN && $(cat "$scratch/lsan-fail/build/runs.b") -eq 1 ]]'

# The run again keeps the first run's test preset, whose environment the test needs.
mock_project "$scratch/preset" "Crashes|T=p; [ \"\$KANU_MOCK_PRESET\" = on ] || exit 3; $crash; $secondRun"
cat >"$scratch/preset/CMakePresets.json" <<'EOF_PRESETS'
{ "version": 6,
  "configurePresets": [{ "name": "mock", "binaryDir": "${sourceDir}/build" }],
  "testPresets": [{ "name": "mock", "configurePreset": "mock", "environment": { "KANU_MOCK_PRESET": "on" } }] }
EOF_PRESETS
status=0
(cd "$scratch/preset" && ctest_run build lsan_crash_only --preset mock >/dev/null && echo "$KANU_PASSED $KANU_FAILED") \
  >"$scratch/preset.out" || status=$?
check "a test run again runs with its preset's environment" '[[ $status -eq 0 && $(cat "$scratch/preset.out") == "1 0" ]]'

# One unknown failure beside a known one: nothing runs again.
mock_project "$scratch/mixed" "Crashes|T=c; $crash; $secondRun" 'Fails|exit 1'
status=0
ctest_run "$scratch/mixed/build" lsan_crash_only >/dev/null || status=$?
check "a known failure beside another is not run again" '[[ $status -ne 0 && $KANU_FAILED -eq 2 ]]'

# Wine's silent failed start (nothing printed, under a second) runs again; a failure that printed does not.
# The silent one is named as GoogleTest's parameterised cases are, which a rerun must select exactly.
silent="Kinds/Silent.Starts/0  # GetParam() = 0"
mock_project "$scratch/wine" "$silent|T=d; $secondRun" "Speaks|T=e; echo 'x.cpp:9: Failure'; $secondRun"
status=0
ctest_run "$scratch/wine/build" wine_silent_start -R Silent >/dev/null || status=$?
check "a silent failed start runs again" '[[ $status -eq 0 && $KANU_PASSED_AGAIN == "$silent"$'"'"'\n'"'"' ]]'
status=0
ctest_run "$scratch/wine/build" wine_silent_start -R Speaks >/dev/null || status=$?
check "a failure that printed is not run again" '[[ $status -ne 0 && $KANU_FAILED -eq 1 ]]'

# apt_waiting waits while another apt holds a lock and fails at once on anything else.
cat >"$scratch/apt-get" <<'EOF_APT'
#!/bin/sh
# Fails with apt's lock message as many times as the file "locked" says, then does as $1 says.
n=$(cat "$(dirname "$0")/locked")
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) >"$(dirname "$0")/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (apt-get)" >&2
  exit 100
fi
[ "$1" = ok ] || { echo "E: The repository is broken" >&2; exit 100; }
EOF_APT
chmod +x "$scratch/apt-get"
echo 2 >"$scratch/locked"
status=0
KANU_APT_RETRY=0 apt_waiting "$scratch/apt-get" ok 2>"$scratch/apt.log" || status=$?
check "apt waits for a lock another apt holds" \
  '[[ $status -eq 0 && $(grep -c "Waiting for apt'"'"'s lock /var/lib/apt/lists/lock" "$scratch/apt.log") -eq 2 ]]'
echo 1 >"$scratch/locked"
status=0
KANU_APT_WAIT=0 KANU_APT_RETRY=0 apt_waiting "$scratch/apt-get" ok 2>"$scratch/apt.log" || status=$?
check "the wait for apt's lock is bounded" '[[ $status -eq 100 ]]'
echo 0 >"$scratch/locked"
status=0
KANU_APT_RETRY=0 apt_waiting "$scratch/apt-get" broken 2>"$scratch/apt.log" || status=$?
check "another apt failure fails at once" '[[ $status -eq 100 ]] && ! grep -q Waiting "$scratch/apt.log"'

# ensure_packages over a mock apt: one line says what it installs and for what, apt's own output
# goes to a log, and a failure shows that log's end. The mock dpkg knows no package; id says root.
bin=$scratch/bin
mkdir -p "$bin"
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\necho amd64\n' >"$bin/dpkg"
printf '#!/bin/sh\necho 0\n' >"$bin/id"
cat >"$bin/apt-get" <<'EOF_APT'
#!/bin/sh
# Prints as apt does; "install" fails when the file "broken" beside it exists.
for n in 1 2 3 4 5; do echo "Unpacking package $n ..."; done
case " $* " in
  *" install "*) [ ! -e "$(dirname "$0")/broken" ] || { echo "E: Unable to locate package nosuch" >&2; exit 100; } ;;
esac
EOF_APT
chmod +x "$bin"/*
status=0
(PATH=$bin:$PATH ensure_packages --for "the tests" alpha beta alpha) >"$scratch/install.out" 2>"$scratch/install.err" ||
  status=$?
check "an installation says in one line what it installs and why" \
  '[[ $status -eq 0 && $(wc -l <"$scratch/install.out") -eq 1 ]] &&
    grep -q "^Installing 2 packages for the tests: alpha beta (apt.s output: .*)$" "$scratch/install.out"'
check "apt's own output stays out of sight when it succeeds" '! grep -q Unpacking "$scratch/install.out" "$scratch/install.err"'
touch "$bin/broken"
status=0
(PATH=$bin:$PATH ensure_packages nosuch) >"$scratch/install.out" 2>"$scratch/install.err" || status=$?
check "a failed installation fails and names the script by default" \
  '[[ $status -eq 100 ]] && grep -q "^Installing 1 package for scripts/counting_test.sh: nosuch" "$scratch/install.out"'
check "a failed installation shows the end of apt's log, its error too" \
  'grep -q "^apt-get failed (status 100)" "$scratch/install.err" && grep -q "Unpacking package 5" "$scratch/install.err" &&
    grep -q "^E: Unable to locate package nosuch$" "$scratch/install.err"'

# .ci/run over mock steps: a failing total with status 0 fails, a skipped suffix is read, a hang is
# stopped at its limit with the step's name.
ci=$scratch/ci
mkdir -p "$ci/.ci" "$ci/scripts"
cp "$root/scripts/common.sh" "$root/scripts/servers.sh" "$ci/scripts/"
sed -e 's|^  \["scripts/lint"\]=[0-9]*$|  ["scripts/lint"]=2|' "$root/.ci/run" >"$ci/.ci/run"
printf '#!/bin/sh\necho "0 passed, 1 failed"\n' >"$ci/scripts/test"
printf '#!/bin/sh\necho "5 passed, 0 failed, 2 skipped"\n' >"$ci/scripts/cross-test"
printf '#!/bin/sh\necho "1 passed, 0 failed"\n' >"$ci/scripts/package"
printf '#!/bin/sh\nsleep 30\necho "1 passed, 0 failed"\n' >"$ci/scripts/lint"
status=0
(cd "$ci" && bash .ci/run) >"$scratch/ci.log" 2>&1 || status=$?
check ".ci/run fails" '[[ $status -ne 0 ]]'
check "a step whose totals count a failure fails whatever its status" \
  'grep -qE "^scripts/test +0 +1 +0 +[0-9]+  FAILED \(its totals\)$" "$scratch/ci.log"'
check "a step's skipped tests are read" 'grep -qE "^scripts/cross-test arm64 +5 +0 +2 +[0-9]+  ok$" "$scratch/ci.log"'
check "a step past its limit is stopped and named" \
  'grep -q "^=== scripts/lint: stopped at its time limit of 2 s$" "$scratch/ci.log"'
check "the sum keeps the skipped count" 'tail -n 1 "$scratch/ci.log" | grep -qE "^[0-9]+ passed, [0-9]+ failed, 8 skipped$"'

# A Ctrl-C (an INT to .ci/run's process group, as the terminal sends it) reaches the step, which
# timeout keeps in a group of its own: the step's exit trap runs, and no later step starts.
cat >"$ci/scripts/lint" <<EOF_LINT
#!/bin/bash
trap 'echo cleaned >"$ci/lint.trap"' EXIT
echo "\$\$" >"$ci/lint.pid"
sleep 30
EOF_LINT
printf '#!/bin/sh\necho ran >"%s/test.ran"\n' "$ci" >"$ci/scripts/test"
cp "$root/.ci/run" "$ci/.ci/run"
(cd "$ci" && exec setsid bash .ci/run) >"$scratch/ci-int.log" 2>&1 &
ciPid=$!
for _ in $(seq 50); do
  [[ -s $ci/lint.pid ]] && break
  sleep 0.1
done
sleep 0.5
kill -INT -- "-$ciPid" 2>/dev/null || true
# Within ten seconds, long before the step's own 30 s are up (a loaded machine is slow to pass the INT on).
for _ in $(seq 100); do
  kill -0 "$(cat "$ci/lint.pid")" 2>/dev/null || break
  sleep 0.1
done
check "a Ctrl-C ends the step through its exit trap" '[[ -s $ci/lint.trap ]] && ! kill -0 "$(cat "$ci/lint.pid")" 2>/dev/null'
status=0
wait "$ciPid" || status=$?
check "a Ctrl-C stops .ci/run" '[[ $status -eq 130 && ! -e $ci/test.ran ]]'

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
