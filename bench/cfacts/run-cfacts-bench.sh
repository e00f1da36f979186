#!/usr/bin/env bash
# Times cfacts programs side by side on generated C with very long lines: a table
# of 1.2 MB on one line, 16,000 and 32,000 calls on one line read with -4 (the
# columns come from the original file, as it stands or before a macro expansion),
# and 1,000 to 16,000 short lines that a line marker each places on the table's line.
# The best of $RUNS runs (default 5) is shown. The facts of the programs before
# "--" must equal those of the first, or the run fails; the programs after it
# (builds that wrote no columns) are only timed.
# Usage: run-cfacts-bench.sh [cfacts...] [-- cfacts...] (default: build/bin/cfacts)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
checked=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do checked+=("$1"); shift; done
[ $# -gt 0 ] && shift
[ ${#checked[@]} -gt 0 ] || checked=("$top/build/bin/cfacts")
set -- "${checked[@]}" "$@"
for p in "$@"; do [ -x "$p" ] || { echo "no program $p" >&2; exit 1; }; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A preprocessed input and the original file its line marker names.
awk -v n=600000 'BEGIN { printf "int t[]={7"; for (i = 1; i < n; ++i) printf ",7"; print "};" }' \
  > "$work/table.c"
for calls in 16000 32000; do
  awk -v n=$calls 'BEGIN { printf "void f(void){"; for (i = 0; i < n; ++i) printf " g%d(1);", i; print " }" }' \
    > "$work/calls$calls.c"
  awk -v n=$calls 'BEGIN { printf "void f(void){"; for (i = 0; i < n; ++i) printf " g(%d);", i; print " }" }' \
    > "$work/same$calls.c"
done
for f in "$work"/*.c; do
  { printf '# 1 "%s"\n' "$f"; cat "$f"; } > "${f%.c}.i"
done
# Short lines, each marked as line 1 of an original whose first line is the table.
for lines in 1000 4000 16000; do
  awk -v n=$lines -v f="$work/table.c" \
    'BEGIN { for (i = 0; i < n; ++i) printf "# 1 \"%s\"\nvoid f%d(void) { g%d(); }\n", f, i, i }' \
    > "$work/marked$lines.i"
done
# The original of a line that a macro expansion changed.
for calls in 16000 32000; do
  { printf '# 1 "%s"\n' "$work/expanded$calls.c"; cat "$work/calls$calls.c"; } > "$work/expanded$calls.i"
  { printf 'EXPORT '; cat "$work/calls$calls.c"; } > "$work/expanded$calls.c"
done

# Best of $RUNS, in seconds.
best() {
  local best=
  for _ in $(seq 1 "${RUNS:-5}"); do
    local start end took
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    took=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    if [ -z "$best" ] || awk -v a="$took" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$took; fi
  done
  echo "$best"
}

printf '%-28s' input
for p in "$@"; do printf ' %12s' "$(basename "$(dirname "$p")")"; done
printf '\n'
for case in "table.i" "-4 calls16000.i" "-4 calls32000.i" "-4 same16000.i" "-4 same32000.i" \
  "-4 expanded16000.i" "-4 expanded32000.i" "-4 marked1000.i" "-4 marked4000.i" "-4 marked16000.i"; do
  set -f
  words=($case)
  set +f
  input=${words[-1]}
  options=("${words[@]:0:${#words[@]}-1}")
  printf '%-28s' "$case ($(($(wc -c < "$work/$input") / 1000)) kB)"
  first=
  n=0
  for p in "$@"; do
    n=$((n + 1))
    out=$work/out.$n
    printf ' %12s' "$(best sh -c '"$0" "$@" < "'"$work/$input"'" > "'"$out"'"' "$p" "${options[@]}")"
    if [ -z "$first" ]; then first=$out; elif [ $n -le ${#checked[@]} ] && ! cmp -s "$first" "$out"; then
      printf '\n%s: facts differ from those of %s\n' "$p" "$1" >&2
      exit 1
    fi
  done
  printf '\n'
done
