#!/usr/bin/env bash
# ysfhtml_long_line.sh [BIN] [OLD]: one source line of N calls g1(1); g2(1); ...,
# each a located "calls" tuple with a bookmark on the next line, through
# ysfhtml -a calls -b type -4, for each N in COUNTS (default "16000 32000 64000").
# Prints the processor time of each run (best of RUNS, default 3) and, with OLD,
# a saved earlier ysfhtml, its time too and whether both wrote the same pages.
# Linear work shows as a time that doubles with N.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
old=${2:-}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu() {  # cpu DIR PROGRAM: best processor time of ysfhtml in DIR
  local best=""
  for _ in $(seq "$runs"); do
    rm -f "$1"/*.html
    /usr/bin/time -f '%U %S' -o "$1/time" "$2" -a calls -b type -4 < "$work/in.ysf" > "$1/out.ysf"
    local t
    t=$(awk '{print $1 + $2}' "$1/time")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}

printf '%-8s %12s %12s %s\n' calls "new cpu (s)" "old cpu (s)" "same pages"
for n in ${COUNTS:-16000 32000 64000}; do
  python3 - "$n" "$work" <<'PY'
import sys
n, work = int(sys.argv[1]), sys.argv[2]
line, tuples, col = [], [], 0
for i in range(1, n + 1):
    call = "g%d(1); " % i
    tuples.append("calls\tmain\tg%d\tm.c,1,%d\n" % (i, col + 1))
    line.append(call)
    col += len(call)
with open(work + "/m.c", "w") as f:
    f.write("".join(line) + "\n")
    f.write("".join("int g%d;\n" % i for i in range(1, n + 1)))
with open(work + "/in.ysf", "w") as f:
    f.write("".join(tuples))
    f.write("".join("type\tg%d\tFunction\tm.c,%d,5\n" % (i, i + 1) for i in range(1, n + 1)))
PY
  mkdir -p "$work/new" "$work/old"
  cp "$work/m.c" "$work/new/"; cp "$work/m.c" "$work/old/"
  new=$(cd "$work/new" && cpu "$work/new" "$bin/ysfhtml")
  old_t=- same=-
  if [ -n "$old" ]; then
    old_t=$(cd "$work/old" && cpu "$work/old" "$old")
    if cmp -s "$work/new/m.c_0001.html" "$work/old/m.c_0001.html" && cmp -s "$work/new/out.ysf" "$work/old/out.ysf"; then
      same=yes
    else
      same=NO
    fi
  fi
  printf '%-8s %12s %12s %s\n' "$n" "$new" "$old_t" "$same"
done
