#!/usr/bin/env bash
# ysfsort_loc_memory.sh [N] [NAMES] [BIN] [OLD]: the peak memory of ysfsort with and
# without -l on N generated facts (default 1.9 million) over NAMES distinct names
# (default 1.1 million), "loc" facts among them; with OLD, a saved earlier ysfsort,
# its peaks too. Both outputs of each option must be the same bytes.
set -euo pipefail
n=${1:-1900000}
names=${2:-1100000}
here=$(cd "$(dirname "$0")" && pwd)
bin=${3:-$here/../../build/bin}
old=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/gen_ysf.py" "$n" --names "$names" > "$work/in.ysf"
echo "facts: $n over $names names, $(grep -c '^loc' "$work/in.ysf") loc facts"
printf '%-8s %-6s %12s\n' build option "peak (MB)"
for build in new ${old:+old}; do
  program=$bin/ysfsort
  [ "$build" = new ] || program=$old
  for option in none -l; do
    args=()
    [ "$option" = none ] || args=("$option")
    /usr/bin/time -f '%M' -o "$work/peak" "$program" "${args[@]}" < "$work/in.ysf" > "$work/$build$option.out"
    printf '%-8s %-6s %12.1f\n' "$build" "$option" "$(awk '{print $1 / 1024}' "$work/peak")"
  done
done
if [ -n "$old" ]; then
  cmp -s "$work/newnone.out" "$work/oldnone.out" && cmp -s "$work/new-l.out" "$work/old-l.out" &&
    echo "outputs identical: yes" || { echo "outputs identical: NO"; exit 1; }
fi
