# Sort the sample facts, and sort them again merging locations and parallel arcs.
set -euo pipefail
"$BIN/ysfsort" < "$SAMPLES/ysf/payroll.ysf" > "$OUT/payroll.sorted.ysf" 2>/dev/null
"$BIN/ysfsort" -l -m < "$SAMPLES/ysf/payroll.ysf" > "$OUT/payroll.merged.ysf" 2>/dev/null
