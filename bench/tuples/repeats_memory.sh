#!/usr/bin/env bash
# repeats_memory.sh [LINES] [DISTINCT] [BIN] [OLD]: pipes LINES facts (default 16
# million) that repeat DISTINCT facts (default 10,000) over and over, as C facts repeat
# a header's declarations in every file, into ysfsort, ysfsort -4, ysfprolog, ysfgxl and
# ysfhtml, and into a plain text sort -u, and prints each one's peak memory and
# processor time. The facts carry locations (one per distinct fact), so -4 keeps the
# records of located tuples. OLD, a folder with earlier builds of the tools, is run on
# the same streams too and must write the same bytes. A set that drops repeats as it
# reads stays near the memory of DISTINCT lines, whatever LINES is.
set -euo pipefail
lines=${1:-16000000}
distinct=${2:-10000}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${3:-$here/../../build/bin}" && pwd)
old=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$distinct" 'BEGIN { for (i = 0; i < n; i++)
  printf "%s\tf%d\tg%d\tinc/h%d.h,%d,5\n", (i % 10 == 0 ? "type" : "calls"), i % 997, i, i % 50, i }' > "$work/block.ysf"
reps=$(( (lines + distinct - 1) / distinct ))
stream() { for ((i = 0; i < reps; i++)); do cat "$work/block.ysf"; done; }

mkdir -p "$work/Yarl/domain/bench" "$work/pages"
printf 'Function\n' > "$work/Yarl/domain/bench/Yarlnode"
printf 'calls Function Function\n' > "$work/Yarl/domain/bench/Yarlarc"
: > "$work/Yarl/domain/bench/Yarlattr"
export YARL=$work

measure() {  # measure OUT COMMAND...: "peak-MB cpu-s" of COMMAND on the stream
  local out=$work/$1; shift
  stream | (cd "$work/pages" && /usr/bin/time -f '%M %U %S' -o "$work/time" "$@" > "$out" 2> /dev/null) || true
  awk '{ printf "%.1f %.2f\n", $1 / 1024, $2 + $3 }' "$work/time"
}

echo "lines: $((reps * distinct)), distinct: $distinct"
printf '%-14s %12s %10s %12s %10s %s\n' tool "peak (MB)" "cpu (s)" "old (MB)" "old cpu" same
run() {  # run NAME PROGRAM ARGS...
  local name=$1 program=$2; shift 2
  read -r peak cpu < <(measure "new.$name" "$bin/$program" "$@")
  local opeak=- ocpu=- same=-
  if [ -n "$old" ]; then
    read -r opeak ocpu < <(measure "old.$name" "$old/$program" "$@")
    cmp -s "$work/new.$name" "$work/old.$name" && same=yes || same=NO
  fi
  printf '%-14s %12s %10s %12s %10s %s\n' "$name" "$peak" "$cpu" "$opeak" "$ocpu" "$same"
}
run ysfsort ysfsort
run "ysfsort -4" ysfsort -4
run ysfprolog ysfprolog -d bench
run ysfgxl ysfgxl -d bench
run ysfhtml ysfhtml -a calls -b type
read -r peak cpu < <(measure sort.out env LC_ALL=C sort -u)
printf '%-14s %12s %10s\n' "sort -u" "$peak" "$cpu"
