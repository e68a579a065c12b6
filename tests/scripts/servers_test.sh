#!/usr/bin/env bash
# The scripts' one rule for servers against fake ones: ready when it answers, the limit, an early end, and a stop past an ignored TERM.
# The checks are shell text, expanded when check runs them (so the variables they read look unused).
# shellcheck disable=SC2016,SC2034
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/common.sh"
scratch=$(mktemp -d)
source "$root/tests/scripts/check.sh"
# A short grace after TERM keeps the stop case quick; the rule is the same.
KANU_STOP_LIMIT=1
pid=""
trap 'kill -KILL "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Milliseconds since $1 (from kanu_microseconds).
since() { echo $((($(kanu_microseconds) - $1) / 1000)); }
# Whether process $1 still runs.
running() { kill -0 "$1" 2>/dev/null; }

# Ready: the fake answers (its file appears) a moment after it starts and keeps running.
status=0
start=$(kanu_microseconds)
start_server pid "fake-ready" "$scratch/ready.log" 10 test -e "$scratch/up" -- \
  sh -c 'sleep 0.3; touch "$1"; exec sleep 30' sh "$scratch/up" 2>"$scratch/ready.err" || status=$?
took=$(since "$start")
check "a server that answers is ready" '[[ $status -eq 0 && -z $(cat "$scratch/ready.err") ]]'
check "ready once it answers, not at once and not at the limit" '((took >= 250 && took < 5000))'
check "its process id is given and it runs" '[[ -n $pid ]] && running "$pid"'
start=$(kanu_microseconds)
stop_process "$pid" 2>"$scratch/stop-ready.err"
took=$(since "$start")
check "a server that heeds TERM stops at once, without KILL" \
  '! running "$pid" && ((took < 1000)) && [[ -z $(cat "$scratch/stop-ready.err") ]]'

# Never answers: it runs, its probe never succeeds; it fails at the limit, named, and is stopped.
status=0
start=$(kanu_microseconds)
start_server pid "fake-silent" "$scratch/silent.log" 1 false -- \
  sh -c 'echo "listening nowhere"; exec sleep 30' 2>"$scratch/silent.err" || status=$?
took=$(since "$start")
message=$(cat "$scratch/silent.err")
check "a server that never answers fails" '[[ $status -ne 0 ]]'
check "it fails at its limit of 1 s" '((took >= 1000 && took < 3000))'
check "the message names it, the limit, the reason and its log" \
  '[[ $message == *"fake-silent did not come up within 1 s: it never answered (its log: $scratch/silent.log)"* ]]'
check "the message shows the end of its log" '[[ $message == *"  listening nowhere"* ]]'
check "the server that never answered is stopped" '! running "$pid"'

# Dies at once: it fails as soon as the process has ended, long before the default limit.
status=0
start=$(kanu_microseconds)
start_server pid "fake-dying" "$scratch/dying.log" "" false -- \
  sh -c 'echo "cannot open the screen" >&2; exit 3' 2>"$scratch/dying.err" || status=$?
took=$(since "$start")
message=$(cat "$scratch/dying.err")
check "a server that ends at once fails" '[[ $status -ne 0 ]]'
check "it fails early, not at the default limit of $KANU_SERVER_LIMIT s" '((took < 3000 && KANU_SERVER_LIMIT >= 10))'
check "the message names it, the default limit, its status and its log" \
  '[[ $message == *"fake-dying did not come up within $KANU_SERVER_LIMIT s: it ended after "[0-9]*" s, with status 3 (its log: $scratch/dying.log)"* ]]'
check "the message shows the end of its log" '[[ $message == *"  cannot open the screen"* ]]'

# Ignores TERM: the stop kills it after KANU_STOP_LIMIT and says so. It answers once its trap is set.
status=0
start_server pid "fake-stubborn" "$scratch/stubborn.log" 10 test -e "$scratch/trapped" -- \
  bash -c 'trap "" TERM; touch "$1"; while :; do sleep 0.1; done' bash "$scratch/trapped" || status=$?
check "the server that ignores TERM came up" '[[ $status -eq 0 ]] && running "$pid"'
# A stop that never kills would wait for ever: a watchdog ends the fake first, and the checks fail.
(sleep 5 && kill -KILL "$pid") 2>/dev/null &
watchdog=$!
start=$(kanu_microseconds)
stop_process "$pid" 2>"$scratch/stubborn.err"
took=$(since "$start")
kill "$watchdog" 2>/dev/null || true
check "a server that ignores TERM is gone after the stop" '! running "$pid"'
check "it is killed after the grace of $KANU_STOP_LIMIT s, not at once nor much later" '((took >= 1000 && took < 3000))'
check "the stop says it killed it" '[[ $(cat "$scratch/stubborn.err") == *"was still there $KANU_STOP_LIMIT s after TERM: killed"* ]]'

# A signal while a probe runs: the script's trap and clean-up print where the script's output goes,
# and the clean-up finds the server by the process id given at once.
cat >"$scratch/interrupted.sh" <<'EOF_SCRIPT'
source "$1/scripts/common.sh"
pid=""
trap 'echo "interrupted"; exit 143' TERM
trap 'stop_process "$pid"; echo "cleaned up"' EXIT
slow_probe() {
  echo "$pid" >"$2/probing"
  sleep 1
  return 1
}
start_server pid "fake-interrupted" "$2/interrupted.log" 10 slow_probe "$@" -- sleep 30
EOF_SCRIPT
bash "$scratch/interrupted.sh" "$root" "$scratch" >"$scratch/interrupted.out" 2>&1 &
interrupted=$!
for _ in $(seq 100); do
  [[ -s $scratch/probing ]] && break
  sleep 0.1
done
kill -TERM "$interrupted"
status=0
wait "$interrupted" || status=$?
pid=$(cat "$scratch/probing")
check "a signal while the probe runs reaches the script's trap" '[[ $status -eq 143 ]]'
check "the trap and the clean-up print to the script's output" \
  '[[ $(cat "$scratch/interrupted.out") == *interrupted*"cleaned up"* ]]'
check "the clean-up stopped the server" '[[ -n $pid ]] && ! running "$pid"'

# A process awaited to end by itself gives its status, or fails at the limit while it runs.
sh -c 'sleep 0.2; exit 5' &
pid=$!
status=0
await_end "$pid" 5 || status=$?
check "await_end gives the status of a process that ended" '[[ $status -eq 0 && $KANU_END_STATUS -eq 5 ]]'
sleep 30 &
pid=$!
status=0
start=$(kanu_microseconds)
await_end "$pid" 1 || status=$?
took=$(since "$start")
check "await_end fails at its limit while the process runs" '[[ $status -ne 0 ]] && ((took >= 1000 && took < 3000)) && running "$pid"'
stop_process "$pid"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
