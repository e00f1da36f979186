# Start yarledit under Xvfb on a short script that shows it started, then quit; then start it
# with "-ysf" on the bundled structured sample and save a screenshot of its base window.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$(cd "$BIN/.." && pwd)
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
mkdir -p "$work/db"
cp "$src/samples/ysf/structured.ysf" "$work/db/ysf"
cat > "$work/yarlcfg.env" <<EOF2
YARLYCL = \$YARL/Yarl/ycl/rc.ycl
YARLSTY = \$YARL/Yarl/ycl/sty/yarl.ycl
YARLDOMAIN = c
DBDIR = $work/db
EOF2
cat > "$work/hello.tcl" <<'EOF2'
set library [expr {[llength [info procs canvas_build]] ? "loaded" : "missing"}]
puts "yarledit is up: Tk [package require Tk], script library $library"
exit 0
EOF2
cat > "$work/shot.tcl" <<'EOF2'
update
puts "base window: [wm title .window1]"
exec xwd -silent -id [winfo id .window1] -out [file join [pwd] yarledit-ysf.xwd]
exit 0
EOF2
cd "$work"
YARL=$root xvfb-run -a "$BIN/yarledit" hello.tcl -env "$work/yarlcfg.env" > "$OUT/yarledit.txt" 2>&1
YARL=$root xvfb-run -a "$BIN/yarledit" shot.tcl -env "$work/yarlcfg.env" -ysf >> "$OUT/yarledit.txt" 2>&1
cp yarledit-ysf.xwd "$OUT/"
if command -v convert > /dev/null; then
  convert "xwd:$OUT/yarledit-ysf.xwd" "$OUT/yarledit-ysf.png"
fi
