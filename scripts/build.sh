#!/usr/bin/env bash
# build.sh DIR [cmake options...] [-- targets...]: configures the project into DIR and
# builds it, or only the targets named after "--". YARL_JOBS, when set, is the number of
# parallel build jobs (otherwise the build tool's default, about one per core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    targets=("$@")
    break
  fi
  options+=("$1")
  shift
done
jobs=()
[ -z "${YARL_JOBS:-}" ] || jobs=(-j "$YARL_JOBS")
cmake -S "$top" -B "$dir" -G Ninja "${options[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" "${jobs[@]}" --target "${targets[@]}"
else
  cmake --build "$dir" "${jobs[@]}"
fi
