# The whole chain on the COBOL sample: facts with locations, sorted, then
# converted against the COBOL domain.
set -euo pipefail
export YARL
YARL=$(cd "$BIN/.." && pwd)
"$BIN/cobfacts" -4 "$SAMPLES/cobol/payroll.cbl" 2>/dev/null | "$BIN/ysfsort" -4 > "$OUT/payroll-cobol.ysf"
"$BIN/ysfprolog" -4 -d cobol < "$OUT/payroll-cobol.ysf" > "$OUT/payroll-cobol.pl"
"$BIN/ysfgxl" -4 -d cobol < "$OUT/payroll-cobol.ysf" > "$OUT/payroll-cobol.gxl"
