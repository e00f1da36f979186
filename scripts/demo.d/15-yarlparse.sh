# Extract the facts of the C sample: each file runs through the C preprocessor
# into cfacts, our C fact extractor, which yarlparse finds on the PATH.
set -euo pipefail
export PATH="$BIN:$PATH"
"$BIN/yarlparse" -I"$SAMPLES/c/include" -o "$OUT/rpn.ysf" "$SAMPLES"/c/*.c 2>/dev/null
