#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in a plain build and
# in a build under AddressSanitizer and UndefinedBehaviorSanitizer. YARL_JOBS sets the
# number of parallel build jobs and test runs (default: one per core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
jobs=${YARL_JOBS:-$(nproc)}

bash scripts/build.sh build -DYARL_WERROR=ON
(cd build && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
CC=clang CXX=clang++ bash scripts/build.sh build-san -DYARL_WERROR=ON -DYARL_SANITIZE=ON \
  -DYARL_FUZZ=ON -DYARL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-san && ctest --output-on-failure -j "$jobs")
