# Lay out the sample graph in levels and with the spring embedder.
set -euo pipefail
"$BIN/layerlayout" < "$SAMPLES/graph/payroll.graph" > "$OUT/payroll.layered.graph"
"$BIN/springlayout" < "$SAMPLES/graph/payroll.graph" > "$OUT/payroll.spring.graph"
