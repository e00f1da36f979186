#!/usr/bin/env bash
# chosen_names.sh [NAMES] [BIN] [OLD]: runs ysfsort, ysfprolog and ysfgxl on facts over
# NAMES distinct names (default a million) that were chosen to crowd the string pool's
# table (names whose hash, as the pool worked it out unseeded, has its top bits at zero)
# and on facts over as many ordinary names, and prints each tool's processor time on
# both and their ratio. OLD, a folder with earlier builds of the three, is run too. A
# pool that no input can slow keeps every ratio near 1; the promise is at most 2.
# TIMEOUT (default 300) bounds each run, so that an old build that would take hours
# shows as "timeout".
set -euo pipefail
names=${1:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
bin=${2:-$here/../../build/bin}
old=${3:-}
limit=${TIMEOUT:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# As many facts as names: each fact names two, so most names appear.
python3 "$here/gen_ysf.py" "$names" --plain --short --names "$names" > "$work/ordinary.ysf"
python3 "$here/gen_ysf.py" "$names" --plain --short --names "$names" --chosen > "$work/chosen.ysf"

# A small domain of our own that knows every relation drawn, for the converters.
mkdir -p "$work/Yarl/domain/bench"
printf 'Function\n' > "$work/Yarl/domain/bench/Yarlnode"
cut -f1 "$work/ordinary.ysf" | sort -u | sed 's/$/ Function Function/' > "$work/Yarl/domain/bench/Yarlarc"
: > "$work/Yarl/domain/bench/Yarlattr"
export YARL=$work

cpu() {  # cpu PROGRAM INPUT: the processor seconds of one run, or "timeout"
  local options=()
  [ "$(basename "$1")" = ysfsort ] || options=(-d bench)
  if ! /usr/bin/time -f '%U %S' -o "$work/time" timeout "$limit" "$1" "${options[@]}" < "$2" > /dev/null 2> "$work/err"; then
    echo timeout
    return
  fi
  awk '{print $1 + $2}' "$work/time"
}

echo "names: $names, $(wc -l < "$work/chosen.ysf") facts of each kind"
printf '%-6s %-10s %14s %14s %8s\n' build tool "ordinary (s)" "chosen (s)" ratio
for build in new ${old:+old}; do
  dir=$bin
  [ "$build" = new ] || dir=$old
  for tool in ysfsort ysfprolog ysfgxl; do
    o=$(cpu "$dir/$tool" "$work/ordinary.ysf")
    c=$(cpu "$dir/$tool" "$work/chosen.ysf")
    awk -v b="$build" -v t="$tool" -v o="$o" -v c="$c" 'BEGIN {
      r = (o == "timeout" || c == "timeout" || o == 0) ? "-" : sprintf("%.2f", c / o)
      printf "%-6s %-10s %14s %14s %8s\n", b, t, o, c, r }'
  done
done
