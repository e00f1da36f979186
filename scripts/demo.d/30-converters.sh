# Convert the sample facts into Prolog facts and GXL elements (with the shipped
# C domain), and turn the sample source into HTML pages linked by those facts.
set -euo pipefail
export YARL
YARL=$(cd "$BIN/.." && pwd)
if [ -r "$YARL/Yarl/domain/cfacts/Yarlnode" ]; then
  "$BIN/ysfprolog" -4 < "$SAMPLES/ysf/payroll.ysf" > "$OUT/payroll.pl" 2>/dev/null
  "$BIN/ysfgxl" -4 < "$SAMPLES/ysf/payroll.ysf" > "$OUT/payroll.gxl" 2>/dev/null
else
  echo "no domain cfacts under $YARL/Yarl/domain: Prolog and GXL skipped" >&2
fi
# The pages are written beside the source they show.
mkdir -p "$OUT/html"
cp "$SAMPLES/html/payroll.c" "$OUT/html/"
cd "$OUT/html"
cat "$SAMPLES/html/payroll.defs.ysf" "$SAMPLES/ysf/payroll.ysf" |
  "$BIN/ysfhtml" -a call,reference -b type -4 -x -t "$SAMPLES/html/template.html" \
    > "$OUT/payroll.nodeurl.ysf" 2>/dev/null
rm payroll.c
