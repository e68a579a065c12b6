# The script tests' one assertion: `check NAME TEST` runs TEST (shell text, through eval) and
# counts a pass, or a failure that names NAME and TEST; `passes` and `failures` hold the counts.
# shellcheck shell=bash
passes=0
failures=0
check() {
  if eval "$2"; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    echo "FAILED: $1 ($2)"
  fi
}
