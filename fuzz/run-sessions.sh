#!/usr/bin/env bash
# run-sessions.sh BUILD FIRST LAST CALLS [JOBS]: random editor sessions of the seeds FIRST
# to LAST, CALLS calls each, in JOBS processes at a time (2 by default), with the sanitizer
# build's yarledit under Xvfb. Each failing seed is listed with its last call and fault;
# add it to fuzz/sessions/seeds once mended. The pools can be widened through
# YARL_SESSION_NUMBERS and YARL_SESSION_COMMANDS (see fuzz/sessions/session.tcl).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
first=$2 last=$3 calls=$4 jobs=${5:-2}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export YARL_SESSION_CALLS=$calls
logs=$(mktemp -d)
span=$(( (last - first + jobs) / jobs ))
for ((j = 0; j < jobs; j++)); do
  from=$((first + j * span)); to=$((from + span - 1)); [ "$to" -gt "$last" ] && to=$last
  [ "$from" -gt "$to" ] && continue
  YARL_SESSION_SEEDS="$from-$to" "$build/fuzz/sessions/random_session_tests" >"$logs/$j" 2>&1 &
done
wait
grep -h -A3 "^seed [0-9]* (" "$logs"/* | grep -E "^seed|^FAULT|runtime error|ERROR:" || true
clean=$(grep -h "^clean calls:" "$logs"/* | awk '{s += $3} END {print s + 0}')
echo "clean calls: $clean of $(( (last - first + 1) * calls ))"
rm -rf "$logs"
