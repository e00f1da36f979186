#!/usr/bin/env bash
# run-fuzzers.sh BUILD SECONDS [JOBS] [OUT]: runs every fuzz target of the build (one made
# with -DYARL_FUZZ=ON), or those named in ONLY, for SECONDS each, JOBS targets at a time (4
# by default). Each starts
# from its saved corpus, which it only reads; what it adds goes to OUT/<target>/corpus and
# what fails to OUT/<target>/ (OUT is fuzz-out by default); a failure does not end the run.
# A summary per target at the end. Faults already known can be passed over by the editor's
# targets through YARL_FUZZ_TOLERATE (see fuzz/support/EditorHarness.h).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-4}
out=$(mkdir -p "${4:-fuzz-out}" && cd "${4:-fuzz-out}" && pwd)
top=$(cd "$here/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_one() {
  local dir=$1 name=$2
  local bin=$build/fuzz/$dir/$name
  mkdir -p "$out/$name/corpus"
  # One job at a time that goes on after a failure, keeping its input; the targets' own
  # messages would fill the log, so they show only when a kept input is replayed.
  "$bin" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -close_fd_mask=2 -timeout=25 -rss_limit_mb=3072 \
    -artifact_prefix="$out/$name/" "$out/$name/corpus" "$here/$dir/corpus" >"$out/$name/log" 2>&1
  echo "$name: status $?, $(ls "$out/$name/corpus" | wc -l) inputs in its corpus," \
    "$(ls "$out/$name" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-') kept failures," \
    "$(grep -oE '^#[0-9]+' "$out/$name/log" | tail -1 | tr -d '#') runs"
}

only=${ONLY:-}
targets=()
for list in "$here"/*/CMakeLists.txt; do
  dir=$(basename "$(dirname "$list")")
  for name in $(sed -n 's/^yarl_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$list"); do
    if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then continue; fi
    [ -x "$build/fuzz/$dir/$name" ] && targets+=("$dir $name")
  done
done
running=0
for t in "${targets[@]}"; do
  run_one $t > "$out/.summary-${t#* }" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
cat "$out"/.summary-* && rm -f "$out"/.summary-*
