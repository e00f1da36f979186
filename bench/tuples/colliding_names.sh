#!/usr/bin/env bash
# colliding_names.sh [PAIRS] [BIN] [OLD]: runs ysfsort, ysfprolog, ysfgxl and ysfhtml on
# facts over 2^PAIRS names (default 15: 32,768) built against the string pool's hash of
# old, which folded 8-byte words as h = (h ^ w) * odd, h ^= h >> 32: flipping bit 63 of
# one word and bits 63 and 31 of the next cancels whatever the seed, so PAIRS such
# choices give 2^PAIRS names of one hash, one length and one 8-byte head. The same
# facts over as many random names of the same length are run too, and each tool's
# processor time on both and their ratio is printed; OLD, a folder with earlier builds
# of the four, is run as well. The promise is a ratio of at most 2 in every tool.
# TIMEOUT (default 300) bounds each run.
set -euo pipefail
pairs=${1:-15}
here=$(cd "$(dirname "$0")" && pwd)
bin=${2:-$here/../../build/bin}
old=${3:-}
limit=${TIMEOUT:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$pairs" "$work" <<'PY'
import random, sys
pairs, work = int(sys.argv[1]), sys.argv[2]
count = 1 << pairs
length = 8 + 16 * pairs
def colliding(i):
    b = bytearray(b"a" * length)
    for j in range(pairs):
        if i >> j & 1:
            w = 8 + 16 * j            # the pair's first word; its second follows
            b[w + 7] ^= 0x80          # bit 63 of the first
            b[w + 8 + 3] ^= 0x80      # bits 31 and 63 of the second
            b[w + 8 + 7] ^= 0x80
    return bytes(b)
rng = random.Random(1)
def ordinary(i):
    return b"a" * 8 + bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(length - 8))
for kind, make in (("colliding", colliding), ("ordinary", ordinary)):
    names = [make(i) for i in range(count)]
    with open("%s/%s.ysf" % (work, kind), "wb") as f:
        for i, name in enumerate(names):
            f.write(b"type\t%s\tFunction\tm.c,%d,1\n" % (name, i + 1))
            f.write(b"calls\t%s\t%s\tm.c,%d,2\n" % (name, names[(i * 7 + 1) % count], i + 1))
PY

mkdir -p "$work/Yarl/domain/bench" "$work/pages"
printf 'Function\n' > "$work/Yarl/domain/bench/Yarlnode"
printf 'calls Function Function\n' > "$work/Yarl/domain/bench/Yarlarc"
: > "$work/Yarl/domain/bench/Yarlattr"
: > "$work/pages/m.c"
export YARL=$work

cpu() {  # cpu PROGRAM INPUT: the processor seconds of one run, or "timeout"
  local options=()
  case $(basename "$1") in
    ysfsort) ;;
    ysfhtml) options=(-a calls -b type) ;;
    *) options=(-d bench) ;;
  esac
  if ! (cd "$work/pages" && /usr/bin/time -f '%U %S' -o "$work/time" timeout "$limit" "$1" "${options[@]}" \
          < "$2" > /dev/null 2> "$work/err"); then
    echo timeout
    return
  fi
  awk '{print $1 + $2}' "$work/time"
}

echo "pairs: $pairs, $((1 << pairs)) names of $((8 + 16 * pairs)) bytes, $(wc -l < "$work/colliding.ysf") facts of each kind"
printf '%-6s %-10s %14s %14s %8s\n' build tool "ordinary (s)" "colliding (s)" ratio
for build in new ${old:+old}; do
  dir=$bin
  [ "$build" = new ] || dir=$old
  for tool in ysfsort ysfprolog ysfgxl ysfhtml; do
    o=$(cpu "$dir/$tool" "$work/ordinary.ysf")
    c=$(cpu "$dir/$tool" "$work/colliding.ysf")
    awk -v b="$build" -v t="$tool" -v o="$o" -v c="$c" 'BEGIN {
      r = (o == "timeout" || c == "timeout" || o == 0) ? "-" : sprintf("%.2f", c / o)
      printf "%-6s %-10s %14s %14s %8s\n", b, t, o, c, r }'
  done
done
