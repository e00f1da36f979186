#!/usr/bin/env bash
# converters_bench.sh [N] [BIN]: times ysfprolog and ysfgxl beside ysfsort on N
# generated facts (default 10 million), with default options and with -4, and
# ysfhtml beside source-highlight on 500 generated source files of 3,000 lines.
# Prints each run's wall time, peak memory, tuples per second and the ratios.
set -euo pipefail
n=${1:-10000000}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${2:-$here/../../build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v source-highlight > /dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends source-highlight
fi

# A small domain of our own, so the figures do not depend on a shipped one.
mkdir -p "$work/Yarl/domain/bench"
printf 'Function\nVariable\n' > "$work/Yarl/domain/bench/Yarlnode"
printf 'call Function Function\n' > "$work/Yarl/domain/bench/Yarlarc"
printf 'size\n' > "$work/Yarl/domain/bench/Yarlattr"
export YARL=$work

python3 "$here/../tuples/gen_ysf.py" "$n" > "$work/in.ysf"

calc() { awk "BEGIN { print $1 }"; }

measure() {  # measure NAME DIR INPUT COMMAND...: prints "seconds kilobytes"
  local name=$1 dir=$2 input=$3; shift 3
  (cd "$dir" && /usr/bin/time -v "$@" < "$input" > "$work/$name.out" 2> "$work/$name.time")
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/$name.time" |
    awk -F: '{s=0; for (i=1;i<=NF;i++) s=s*60+$i; print s}')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/$name.time")
  echo "$wall $rss"
}

echo "facts:   $n ($(wc -l < "$work/in.ysf") lines, $(du -m "$work/in.ysf" | cut -f1) MB)"
echo "machine: $(nproc) cores, $(free -m | awk '/Mem:/ {print $2}') MB memory"
printf '%-16s %9s %10s %12s %11s %13s\n' run "wall (s)" "peak (MB)" "tuples/s" "out (MB)" "vs ysfsort"
for opts in "" "-4"; do
  read -r sw sr < <(measure sort "$work" "$work/in.ysf" "$bin/ysfsort" $opts)
  printf '%-16s %9.2f %10.1f %12.0f %11.1f\n' "ysfsort $opts" "$sw" "$((sr / 1024))" \
    "$(calc "$n / $sw")" "$(du -m "$work/sort.out" | cut -f1)"
  for tool in ysfprolog ysfgxl; do
    read -r w r < <(measure "$tool" "$work" "$work/in.ysf" "$bin/$tool" -d bench $opts)
    printf '%-16s %9.2f %10.1f %12.0f %11.1f   time %.2f mem %.2f\n' "$tool $opts" "$w" \
      "$((r / 1024))" "$(calc "$n / $w")" "$(du -m "$work/$tool.out" | cut -f1)" \
      "$(calc "$w / $sw")" "$(calc "$r / $sr")"
  done
  rm -f "$work"/*.out
done
rm -f "$work/in.ysf"

mkdir -p "$work/html" "$work/hl"
python3 "$here/gen_sources.py" "$work/html" 500 3000 > "$work/facts.ysf"
facts=$(wc -l < "$work/facts.ysf")
read -r hw hr < <(measure ysfhtml "$work/html" "$work/facts.ysf" "$bin/ysfhtml" -a call -b type -x)
pages=$(find "$work/html" -maxdepth 1 -name '*.html' | wc -l)
cd "$work/html"
read -r gw gr < <(measure highlight "$work/html" /dev/null \
  source-highlight -s c -f html --output-dir="$work/hl" src/*.c)
echo
echo "sources: 500 files of 3000 lines, $facts located facts"
printf '%-16s %9s %10s %7s\n' run "wall (s)" "peak (MB)" pages
printf '%-16s %9.2f %10.1f %7d\n' ysfhtml "$hw" "$((hr / 1024))" "$pages"
printf '%-16s %9.2f %10.1f %7d\n' source-highlight "$gw" "$((gr / 1024))" \
  "$(find "$work/hl" -name '*.html' | wc -l)"
printf 'ratio ysfhtml/source-highlight: time %.3f\n' "$(calc "$hw / $gw")"
