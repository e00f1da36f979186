#!/usr/bin/env bash
# ysfsort_vs_sort.sh [N] [BIN] [OLD]: sorts N generated facts (default 10 million,
# about 230 MB) with ysfsort and with a plain text sort doing the same job on one
# thread, checks that both outputs agree, and prints each one's wall time and peak
# memory and their ratios. It does so for each number of distinct names in NAMES
# (default "150000 1250000 3000000": below and above 2^20 distinct texts), one run
# at a time. OLD, a saved build of an earlier ysfsort, is run on the same input too
# and must write the same bytes. SHORT=no in the environment makes longer names.
# On a shared machine one run says little: each tool runs RUNS times (default 3),
# taking turns, and its best time and its largest peak are shown.
set -euo pipefail
n=${1:-10000000}
here=$(cd "$(dirname "$0")" && pwd)
bin=${2:-$here/../../build/bin}
old=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

short=--short
[ "${SHORT:-yes}" = yes ] || short=

runs=${RUNS:-3}

measure() {  # measure NAME OUTPUT COMMAND...: runs COMMAND < in.ysf > OUTPUT
  local name=$1 out=$2; shift 2
  /usr/bin/time -v "$@" < "$work/in.ysf" > "$out" 2> "$work/$name.time"
  local wall rss cpu
  cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {print s}' "$work/$name.time")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/$name.time")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/$name.time")
  # m:ss.ss or h:mm:ss to seconds
  wall=$(echo "$wall" | awk -F: '{s=0; for (i=1;i<=NF;i++) s=s*60+$i; print s}')
  echo "$wall $rss $cpu"
}

best() {  # best "WALL RSS CPU" lines: the least wall and cpu, the largest peak
  awk 'NF { if (!n || $1 < w) w = $1; if (!n || $3 < c) c = $3; if ($2 > r) r = $2; n++ }
       END { print w, r, c }'
}

run() {  # run NAMES: one comparison over that many distinct names
  local names=$1
  python3 "$here/gen_ysf.py" "$n" --plain --names "$names" $short > "$work/in.ysf"
  sync
  local ys="" gs="" os=""
  for _ in $(seq "$runs"); do
    ys+=$(measure ysfsort "$work/ysfsort.out" "$bin/ysfsort")$'\n'
    gs+=$(measure sort "$work/sort.out" \
      env LC_ALL=C sort -t "$(printf '\t')" -k2,2 -k3,3 -k1,1 -u --parallel=1)$'\n'
    if [ -n "$old" ]; then os+=$(measure old "$work/old.out" "$old")$'\n'; fi
  done
  read -r ys_wall ys_rss ys_cpu < <(echo "$ys" | best)
  read -r gs_wall gs_rss gs_cpu < <(echo "$gs" | best)

  if cmp -s "$work/ysfsort.out" "$work/sort.out"; then same=yes; else same=NO; fi
  echo "names:            $names"
  echo "runs:             $runs each, best shown"
  echo "facts:            $n ($(wc -l < "$work/ysfsort.out") distinct, $(du -m "$work/in.ysf" | cut -f1) MB)"
  echo "outputs identical: $same"
  if [ -n "$old" ]; then
    read -r old_wall old_rss old_cpu < <(echo "$os" | best)
    if cmp -s "$work/ysfsort.out" "$work/old.out"; then old_same=yes; else old_same=NO; same=NO; fi
    echo "old build:        $old_wall s ($old_cpu s of processor), $((old_rss / 1024)) MB, output identical: $old_same"
  fi
  echo "machine:          $(nproc) cores, $(free -m | awk '/Mem:/ {print $2}') MB memory"
  # On a shared machine the processor time is the fairer measure of the two times.
  printf '%-8s %10s %10s %12s\n' tool "wall (s)" "cpu (s)" "peak (MB)"
  awk -v yw="$ys_wall" -v yr="$ys_rss" -v yc="$ys_cpu" -v gw="$gs_wall" -v gr="$gs_rss" \
      -v gc="$gs_cpu" 'BEGIN {
    printf "%-8s %10.2f %10.2f %12.1f\n", "ysfsort", yw, yc, yr / 1024
    printf "%-8s %10.2f %10.2f %12.1f\n", "sort", gw, gc, gr / 1024
    printf "ratio ysfsort/sort: time %.2f (cpu %.2f), memory %.2f\n", yw / gw, yc / gc, yr / gr
  }' 
  rm -f "$work"/*.out "$work/in.ysf"
  [ "$same" = yes ]
}

status=0
for names in ${NAMES:-150000 1250000 3000000}; do
  run "$names" || status=1
  echo
done
exit $status
