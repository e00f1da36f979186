# Start yarledit under Xvfb on a short script that shows it started, then quit.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$(cd "$BIN/.." && pwd)
cat > "$work/yarlcfg.env" <<'EOF'
YARLYCL = $YARL/Yarl/ycl/rc.ycl
YARLSTY = $YARL/Yarl/ycl/sty/yarl.ycl
EOF
cat > "$work/hello.tcl" <<'EOF'
set library [expr {[llength [info procs canvas_build]] ? "loaded" : "missing"}]
puts "yarledit is up: Tk [package require Tk], script library $library"
exit 0
EOF
cd "$work"
YARL=$root xvfb-run -a "$BIN/yarledit" hello.tcl -env "$work/yarlcfg.env" > "$OUT/yarledit.txt" 2>&1
