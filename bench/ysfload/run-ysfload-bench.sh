#!/bin/bash
# Times the editor's structured YSF load on one generated file of 1M tuples (100k nodes in a
# 3-level hierarchy, 900k arcs of four types): ysfsort reading and sorting it, the model-only
# load in-process, and yarledit -ysf from its start to the base window shown. Prints each
# time with its peak resident size and the lines each wrote on stderr.
# Usage: run-ysfload-bench.sh [build folder] [nodes] [arcs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
nodes=${2:-100000}
arcs=${3:-900000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/db"
python3 "$here/gen_structured_ysf.py" "$nodes" "$arcs" > "$work/db/ysf"
echo "file: $(wc -l < "$work/db/ysf") tuples, $(($(stat -c %s "$work/db/ysf") / 1048576)) MB"

/usr/bin/time -f "ysfsort:        %e s, peak RSS %M KB" -o "$work/sort.time" \
  "$build/bin/ysfsort" < "$work/db/ysf" > /dev/null
cat "$work/sort.time"
/usr/bin/time -f "  (process: %e s, peak RSS %M KB)" \
  "$build/bench/ysfload/ysfload_measure" "$build/Yarl/domain" c "$work/db/ysf" 2> "$work/load.err"
grep -v "process:" "$work/load.err" || true
echo "model load stderr lines (besides time): $(grep -vc "process:" "$work/load.err" || true)"

cat > "$work/yarlcfg.env" <<EOF2
YARLYCL = \$YARL/Yarl/ycl/rc.ycl
YARLSTY = \$YARL/Yarl/ycl/sty/yarl.ycl
YARLDOMAIN = c
DBDIR = $work/db
EOF2
cat > "$work/shown.tcl" <<'EOF2'
update
puts "shown [clock milliseconds]"
exit 0
EOF2
cd "$work"
YARL=$build xvfb-run -a bash -c '
  start=$(date +%s%3N)
  /usr/bin/time -f "%M" -o rss "$0" shown.tcl -env yarlcfg.env -ysf > out 2> err
  shown=$(sed -n "s/^shown //p" out)
  echo "yarledit -ysf:  $(( shown - start )) ms to the base window shown, peak RSS $(cat rss) KB"
  echo "yarledit stderr lines: $(wc -l < err)"
' "$build/bin/yarledit"
