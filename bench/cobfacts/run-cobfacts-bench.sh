#!/usr/bin/env bash
# Times cobfacts beside "cobc -fsyntax-only" on the same generated COBOL programs,
# one program per file: 100 files of 1,000 lines and 100 files of 10,000 lines.
# Usage: run-cobfacts-bench.sh [bin-dir] (default: build/bin of the checkout)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
bin=${1:-$top/build/bin}
files=${FILES:-100}
[ -x "$bin/cobfacts" ] || { echo "no cobfacts in $bin" >&2; exit 1; }
have_cobc=1
command -v cobc >/dev/null || { have_cobc=0; echo "cobc not found: timing cobfacts alone" >&2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

# Runs a command on every file of a folder; prints the seconds taken.
time_all() {
  local dir=$1; shift
  local start end
  start=$(now)
  for f in "$dir"/*.cbl; do
    "$@" "$f" >/dev/null 2>&1 || { echo "failed: $* $f" >&2; exit 1; }
  done
  end=$(now)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

printf '%-11s %6s %8s %12s %10s %8s %16s\n' "lines/file" files lines "cobfacts s" "cobc s" ratio "cobfacts us/line"
for lines in 1000 10000; do
  dir=$work/$lines
  mkdir -p "$dir"
  for i in $(seq 1 "$files"); do
    awk -v LINES="$lines" -v NAME="G${lines}N$i" -f "$here/gen-cobol.awk" > "$dir/g$i.cbl"
  done
  total=$(cat "$dir"/*.cbl | wc -l)
  ours=$(time_all "$dir" "$bin/cobfacts")
  theirs=-
  ratio=-
  if [ $have_cobc = 1 ]; then
    theirs=$(time_all "$dir" cobc -fsyntax-only)
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
  fi
  per_line=$(awk -v a="$ours" -v n="$total" 'BEGIN { printf "%.3f", a * 1e6 / n }')
  printf '%-11s %6s %8s %12s %10s %8s %16s\n' "$lines" "$files" "$total" "$ours" "$theirs" "$ratio" "$per_line"
done
