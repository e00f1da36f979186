# Extract the facts of the sample COBOL program, plain and with source locations.
set -euo pipefail
for program in "$SAMPLES"/cobol/*.cbl; do
  name=$(basename "$program" .cbl)
  "$BIN/cobfacts" "$program" > "$OUT/$name.ysf" 2>/dev/null
  "$BIN/cobfacts" -4 "$program" > "$OUT/$name.located.ysf" 2>/dev/null
done
