#!/bin/sh
# Renders every L-system of a document twice: once with `render --all` in one process, once
# with one `render --index K` process per L-system; prints both wall-clock times.
# Usage: bench/batch-render.sh [CLI] [DOCUMENT] [FORMAT]
set -eu
cli=${1:-build/src/ramiflor-cli}
doc=${2:-/work/shared/corpus/fractint/horizons.l}
format=${3:-png}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count=$("$cli" check "$doc" | grep -c -e ' compiles$' -e ': Error in line number ' || true)
now() { date +%s.%N; }

start=$(now)
"$cli" render "$doc" --all -o "$out/all" --format "$format" >/dev/null || true
batch=$(echo "$(now) - $start" | bc)

mkdir -p "$out/one"
start=$(now)
k=0
while [ "$k" -lt "$count" ]; do
  "$cli" render "$doc" --index "$k" -o "$out/one/$k.$format" >/dev/null 2>&1 || true
  k=$((k + 1))
done
single=$(echo "$(now) - $start" | bc)

echo "$count L-systems of $doc as $format"
echo "  render --all, one process:      ${batch} s ($(ls "$out/all" | wc -l) files)"
echo "  render --index K, one per call: ${single} s ($(ls "$out/one" | wc -l) files)"
