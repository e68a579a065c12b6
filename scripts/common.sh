# Shared by the scripts (test, play, bench, cross-test, lint, package, prove-package) and .ci/run: packages,
# jobs, usage errors, build folders from presets, ctest's results; the servers come from servers.sh, which it sources.
# shellcheck shell=bash
# The package sets and usage texts below are read by the scripts that source this file.
# shellcheck disable=SC2034

# The package sets the scripts ask for; each script names only the sets it needs.
# What runs a build on this machine, whichever CPU it builds for (GLM is headers only, for all),
# and reads ctest's results: xsltproc its JUnit files, jq its list of tests.
KANU_BUILD_TOOLS=(cmake make pkg-config libglm-dev xsltproc jq)
# The game alone: the build tools, the compiler, GLFW, GLEW and Mesa's GL driver.
KANU_GAME_PACKAGES=("${KANU_BUILD_TOOLS[@]}" g++ libglfw3-dev libglew-dev libgl1-mesa-dri)
# The pilot and the X tools (pictures, films, pointer and keys) and the virtual X server.
KANU_TOOL_PACKAGES=(libpng-dev libgif-dev libimagequant-dev libx11-dev libxtst-dev xvfb xauth)
# A configure with the tests and benchmarks on (the default) finds these. The input test reads
# GLFW's X11 window through glfw3native.h, which includes Xrandr.h: libglfw3-dev only recommends it.
KANU_TEST_PACKAGES=(libgtest-dev libbenchmark-dev libxrandr-dev)
# What scripts/test runs beside the test binaries: the desktop file, manual page and metainfo
# checks, xprop and xmessage, and mount for the launcher's case with no /dev/null.
KANU_CHECK_PACKAGES=(desktop-file-utils man-db appstream x11-utils mount)
# The window manager stage: openbox and fc-cache, which builds the font caches openbox waits for.
KANU_WM_PACKAGES=(openbox fontconfig x11-utils)

# Installs whichever of the Debian packages named is missing. `--for WHAT` first says what they are
# for (default: the script that runs). A name with an architecture (libglfw3-dev:arm64) adds that
# architecture first. One line says what is installed and why; apt's own output goes to a log of its
# own, whose end is shown when apt fails. apt waits up to ten minutes for a lock that another apt
# holds instead of failing at once; its lists are updated once per script run.
kanuAptUpdated=false
ensure_packages() {
  local why
  why="scripts/$(basename "$0")"
  if [[ ${1:-} == --for ]]; then
    why=$2
    shift 2
  fi
  local wanted=("$@") missing=() p uid native
  [[ ${#wanted[@]} -gt 0 ]] || return 0
  for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo=()
  uid=$(id -u)
  if [[ $uid -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Missing packages for $why. Run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
      return 1
    fi
  fi
  local log status=0 count="${#missing[@]} packages"
  [[ ${#missing[@]} -ne 1 ]] || count="1 package"
  log=$(mktemp -t kanu-apt.XXXXXX)
  echo "Installing $count for $why: ${missing[*]} (apt's output: $log)"
  local arch
  native=$(dpkg --print-architecture)
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    if [[ $arch != "$native" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
      # A new architecture's lists come with the next update.
      kanuAptUpdated=false
    fi
  done
  local wait=(-o DPkg::Lock::Timeout=600)
  if ! $kanuAptUpdated; then
    KANU_APT_LOG=$log apt_waiting "${sudo[@]}" apt-get "${wait[@]}" update >>"$log" || status=$?
    [[ $status -eq 0 ]] && kanuAptUpdated=true
  fi
  [[ $status -ne 0 ]] ||
    KANU_APT_LOG=$log apt_waiting env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y \
      "${missing[@]}" >>"$log" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "apt-get failed (status $status) installing the packages for $why; the end of its log $log:" >&2
    tail -n 30 "$log" >&2
    return "$status"
  fi
  rm -f "$log"
}

# Runs the apt command line given. DPkg::Lock::Timeout waits for dpkg's locks only: while another
# apt holds the lists' lock (an update) or the archives' (a download), apt fails at once with "Could
# not get lock"; then this says what it waits for and tries again, for up to KANU_APT_WAIT seconds
# (default ten minutes) in all. apt's errors go to standard error, or to the file KANU_APT_LOG when set;
# the waits are always said on standard error.
apt_waiting() {
  local errors status limit=${KANU_APT_WAIT:-600} start=$SECONDS lock
  errors=$(mktemp)
  while :; do
    status=0
    "$@" 2>"$errors" || status=$?
    lock=$(sed -n 's/^E: Could not get lock \(.*\)$/\1/p' "$errors" | head -n 1)
    if [[ $status -eq 0 || -z $lock || $((SECONDS - start)) -ge $limit ]]; then
      if [[ -n ${KANU_APT_LOG:-} ]]; then cat "$errors" >>"$KANU_APT_LOG"; else cat "$errors" >&2; fi
      rm -f "$errors"
      return "$status"
    fi
    # "/var/lib/apt/lists/lock. It is held by process 42 (apt-get)"
    echo "Waiting for apt's lock ${lock%%. *}, which another apt holds (${lock#*. It is }): $((SECONDS - start)) of $limit s" >&2
    sleep "${KANU_APT_RETRY:-5}"
  done
}

# The parallel jobs of builds and ctest: KANU_JOBS, else every core.
kanu_jobs() {
  local jobs=${KANU_JOBS:-$(nproc)}
  [[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "KANU_JOBS must be a positive whole number, not \"$jobs\"" >&2; return 2; }
  echo "$jobs"
}

# Bad usage: the script's usage (its function `usage`) on standard error, after the complaint $1; status 2.
usage_error() {
  [[ -z ${1:-} ]] || echo "$(basename "$0"): $1" >&2
  usage >&2
  exit 2
}

# What every script's usage says of the environment it reads.
KANU_ENVIRONMENT_USAGE="KANU_JOBS sets the parallel jobs of builds and tests (default: every core)."
KANU_DISPLAY_USAGE="KANU_DISPLAY=N starts the first virtual X server on display :N (the next on :N+1, and so
on) instead of a free number the server picks; the script fails if such a display is taken."

# The virtual X servers and window manager: started, awaited and stopped by one rule.
# shellcheck source=scripts/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/servers.sh"

# Runs CMake's configure with the arguments (a preset, `--preset NAME`, and what varies per run),
# quietly. A folder keeps the generator it was first made with (CMake reads it from the folder's
# cache and ignores CMAKE_GENERATOR there); a new one gets CMAKE_GENERATOR when set, else Ninja
# when installed, else CMake's default. The presets name no generator, so they serve either.
configure() {
  local generator=${CMAKE_GENERATOR:-}
  [[ -n $generator ]] || ! command -v ninja >/dev/null 2>&1 || generator=Ninja
  if [[ -n $generator ]]; then
    CMAKE_GENERATOR=$generator cmake "$@" >/dev/null
  else
    cmake "$@" >/dev/null
  fi
}

# Each test of ctest's JUnit file $1 (written by --output-junit) as "OUTCOME<tab>SECONDS<tab>NAME",
# OUTCOME passed, failed or skipped; nothing when the file is missing or unreadable.
kanuJunitSheet=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/junit.xsl
junit_results() {
  [[ -s $1 ]] || return 0
  xsltproc "$kanuJunitSheet" "$1" 2>/dev/null || true
}

# The totals of ctest's JUnit file $1 as "PASSED FAILED SKIPPED"; nothing when it holds no test
# (ctest did not get as far, or the selection took none).
ctest_totals() {
  junit_results "$1" | awk -F '\t' '{ n[$1]++ }
    END { if (NR > 0) print n["passed"] + 0, n["failed"] + 0, n["skipped"] + 0 }'
}

# The tests that ctest's JUnit file $1 counts as failed, one name a line.
ctest_failed_tests() {
  junit_results "$1" | awk -F '\t' '$1 == "failed" { print $3 }'
}

# How long test $2 of ctest's JUnit file $1 ran, in seconds.
ctest_test_seconds() {
  junit_results "$1" | awk -F '\t' -v name="$2" '$3 == name { print $2; exit }'
}

# What test $2 of ctest's JUnit file $1 printed.
ctest_test_output() {
  xsltproc --stringparam test "$2" "$kanuJunitSheet" "$1"
}

# LeakSanitizer's own failure: its tracer crashed (seen under heavy load), so nothing was checked.
# A leak it found reads "ERROR: LeakSanitizer: detected memory leaks" and is never retried.
KANU_LSAN_CRASH="LeakSanitizer has encountered a fatal error"

# The predicates below say whether a failed test failed for a reason not this project's: they read
# the test's output on standard input and get its seconds as $1.

# Whether the test failed only through LeakSanitizer's own crash at exit: every case passed, and no
# assertion, sanitizer or leak report says otherwise.
lsan_crash_only() {
  local output
  output=$(cat)
  grep -qF "$KANU_LSAN_CRASH" <<<"$output" || return 1
  grep -qF '[  PASSED  ]' <<<"$output" || return 1
  ! grep -qE '\[  FAILED  \]|: Failure$|ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error: ' <<<"$output"
}

# Whether it is Wine's silent failed start: a failure within a second, having printed nothing at
# all (not even GoogleTest's first line).
wine_silent_start() {
  local output
  output=$(cat)
  [[ -z $output && -n ${1:-} ]] && awk -v s="$1" 'BEGIN { exit !(s < 1) }'
}

# Runs ctest in build folder $1 with the ctest arguments after $2 and --output-on-failure; its
# output goes to $1/ctest.log for a person, its results to the JUnit file $1/ctest-junit.xml, from
# which every count is read. A failed test that predicate $2 (above; "none": no test) says failed
# for a reason not ours runs once more (results in $1/ctest-junit-again.xml), and its second result
# counts; any other failure stands. Sets KANU_PASSED, KANU_FAILED, KANU_SKIPPED and
# KANU_PASSED_AGAIN (the tests that passed only when run again, a name a line). A run whose JUnit
# file holds no test (ctest stopped before it ran one, or the selection took none) counts one
# failure. Status: ctest's, or 0 when every failure was run again and passed.
KANU_PASSED=0
KANU_FAILED=0
KANU_SKIPPED=0
KANU_PASSED_AGAIN=""
ctest_run() {
  local folder=$1 known=$2 status=0 totals name again=() regex againStatus=0 junit
  shift 2
  KANU_PASSED_AGAIN=""
  junit=$(cd "$folder" && pwd)/ctest-junit.xml
  rm -f "$junit" "${junit%.xml}-again.xml"
  # A selection that takes no test is an error, not ctest's "No tests were found!!!" and status 0.
  # A failed test's output is kept whole up to 4 MiB (ctest keeps 300 KB by default), else its
  # middle is cut: the sanitizers' and GoogleTest's last words stay.
  ctest --test-dir "$folder" --output-on-failure --no-tests=error --output-junit "$junit" \
    --test-output-size-failed 4194304 --test-output-truncation middle "$@" 2>&1 | tee "$folder/ctest.log" ||
    status=$?
  totals=$(ctest_totals "$junit")
  [[ -n $totals ]] || totals="0 1 0"
  read -r KANU_PASSED KANU_FAILED KANU_SKIPPED <<<"$totals"
  [[ $status -ne 0 && $known != none && $KANU_FAILED -gt 0 ]] || return "$status"
  while IFS= read -r name; do
    [[ -n $name ]] || continue
    # A single failure not known as ours' makes the run fail whatever the others do.
    if ctest_test_output "$junit" "$name" | "$known" "$(ctest_test_seconds "$junit" "$name")"; then
      again+=("$name")
    else
      return "$status"
    fi
  done < <(ctest_failed_tests "$junit")
  [[ ${#again[@]} -eq $KANU_FAILED ]] || return "$status"
  echo
  echo "Failed for a reason not this project's ($known), so they run once more and that result counts:"
  printf '  %s\n' "${again[@]}"
  regex=$(printf '%s\n' "${again[@]}" | exact_names_regex)
  junit=${junit%.xml}-again.xml
  # The first run's test preset comes along: its environment (the sanitizers' options) is the test's.
  local preset=() argument
  for argument in "$@"; do
    if [[ ${#preset[@]} -eq 1 ]]; then preset+=("$argument"); break; fi
    case $argument in
      --preset) preset=(--preset) ;;
      --preset=*) preset=("$argument"); break ;;
    esac
  done
  ctest --test-dir "$folder" "${preset[@]}" --output-on-failure --output-junit "$junit" --test-output-size-failed 4194304 \
    --test-output-truncation middle -R "$regex" 2>&1 | tee "$folder/ctest.log.again" || againStatus=$?
  totals=$(ctest_totals "$junit")
  [[ -n $totals ]] || return "$status"
  local passedAgain=${totals%% *}
  KANU_PASSED=$((KANU_PASSED + passedAgain))
  KANU_FAILED=$((KANU_FAILED - passedAgain))
  local failedAgain
  failedAgain=$(ctest_failed_tests "$junit")
  for name in "${again[@]}"; do
    grep -qxF "$name" <<<"$failedAgain" || KANU_PASSED_AGAIN+="$name"$'\n'
  done
  echo "Run again: $passedAgain passed, $((${#again[@]} - passedAgain)) failed"
  [[ $againStatus -eq 0 && $KANU_FAILED -eq 0 ]] && return 0
  return "$status"
}

# The number of tests that ctest's arguments after build folder $1 select, from ctest's JSON list.
ctest_count() {
  local listed
  # Inside $(...) errexit is off: ctest's failure is passed on by hand.
  listed=$(ctest --test-dir "$1" -N --show-only=json-v1 "${@:2}") || return
  jq '.tests | length' <<<"$listed"
}

# A regular expression that matches exactly the names on standard input.
exact_names_regex() {
  local names
  names=$(sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd '|')
  echo "^($names)\$"
}
