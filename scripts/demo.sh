#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool chain on the bundled samples.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh build
bin=$top/build/bin
out=$top/out
mkdir -p "$out"

"$bin/ysfsort" < samples/ysf/payroll.ysf > "$out/payroll.sorted.ysf"
"$bin/ysfsort" -l -m < samples/ysf/payroll.ysf > "$out/payroll.merged.ysf"

echo "results in $out:"
ls -1 "$out" | sed 's/^/  /'
