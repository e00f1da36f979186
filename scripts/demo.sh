#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool chain on the bundled samples.
# Each step of the chain is a fragment in scripts/demo.d, run in name order with
# BIN (the programs), SAMPLES and OUT (the results folder) set. Only the programs and
# data that the steps run are built; scripts/test.sh builds the rest. YARL_JOBS sets the
# number of parallel build jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh build -- cobfacts cfacts yarlparse ysfsort ysfprolog ysfgxl ysfhtml \
  layerlayout springlayout yarledit ycl_library c_domain cfacts_domain cobol_domain yarl_folders
export BIN=$top/build/bin SAMPLES=$top/samples OUT=$top/out
rm -rf "$OUT"
mkdir -p "$OUT"
for step in scripts/demo.d/*.sh; do
  echo "== $(basename "$step" .sh)"
  bash "$step"
done
echo "results in $OUT:"
(cd "$OUT" && find . -type f | sort | sed 's|^\./|  |')
