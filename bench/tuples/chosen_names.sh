#!/usr/bin/env bash
# chosen_names.sh [NAMES] [BIN] [OLD]: runs ysfsort, ysfprolog, ysfgxl and ysfhtml on
# facts over NAMES distinct names (default a million) that were chosen to crowd the
# string pool's table (names whose hash, as the pool worked it out unseeded, has its top
# bits at zero) and on facts over as many ordinary names, and prints each tool's
# processor time on both and their ratio. OLD, a folder with earlier builds of the four,
# is run too. A pool that no input can slow keeps every ratio near 1; the promise is at
# most 2. TIMEOUT (default 300) bounds each run, so that an old build that would take
# hours shows as "timeout".
# With PAIRS set, the chosen names are instead 2^PAIRS names built against an older
# hash that folded 8-byte words as h = (h ^ w) * odd, h ^= h >> 32: flipping bit 63 of
# one word and bits 63 and 31 of the next cancels whatever the seed, so PAIRS such
# choices give names of one hash, one length and one 8-byte head; the ordinary names
# are as many random ones of the same length (NAMES is not used then).
set -euo pipefail
names=${1:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${2:-$here/../../build/bin}" && pwd)
old=${3:+$(cd "$3" && pwd)}
limit=${TIMEOUT:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "${PAIRS:-}" ]; then
  # As many facts as names: each fact names two, so most names appear.
  python3 "$here/gen_ysf.py" "$names" --plain --short --names "$names" > "$work/ordinary.ysf"
  python3 "$here/gen_ysf.py" "$names" --plain --short --names "$names" --chosen > "$work/chosen.ysf"
else
  python3 - "$PAIRS" "$work" <<'PY'
import random, sys
pairs, work = int(sys.argv[1]), sys.argv[2]
count, length = 1 << pairs, 8 + 16 * pairs
def cancelling(i):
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
for kind, make in (("chosen", cancelling), ("ordinary", ordinary)):
    names = [make(i) for i in range(count)]
    with open("%s/%s.ysf" % (work, kind), "wb") as f:
        for i, name in enumerate(names):
            f.write(b"type\t%s\tFunction\tm.c,%d,1\n" % (name, i + 1))
            f.write(b"calls\t%s\t%s\tm.c,%d,2\n" % (name, names[(i * 7 + 1) % count], i + 1))
PY
fi

# A small domain of our own that knows every relation drawn, for the converters.
mkdir -p "$work/Yarl/domain/bench" "$work/pages"
: > "$work/pages/m.c"
printf 'Function\n' > "$work/Yarl/domain/bench/Yarlnode"
cut -f1 "$work/ordinary.ysf" | sort -u | sed 's/$/ Function Function/' > "$work/Yarl/domain/bench/Yarlarc"
: > "$work/Yarl/domain/bench/Yarlattr"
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

echo "names: ${PAIRS:+2^$PAIRS built against the older hash, }$(wc -l < "$work/chosen.ysf") facts of each kind"
printf '%-6s %-10s %14s %14s %8s\n' build tool "ordinary (s)" "chosen (s)" ratio
for build in new ${old:+old}; do
  dir=$bin
  [ "$build" = new ] || dir=$old
  for tool in ysfsort ysfprolog ysfgxl ysfhtml; do
    o=$(cpu "$dir/$tool" "$work/ordinary.ysf")
    c=$(cpu "$dir/$tool" "$work/chosen.ysf")
    awk -v b="$build" -v t="$tool" -v o="$o" -v c="$c" 'BEGIN {
      r = (o == "timeout" || c == "timeout" || o == 0) ? "-" : sprintf("%.2f", c / o)
      printf "%-6s %-10s %14s %14s %8s\n", b, t, o, c, r }'
  done
done
