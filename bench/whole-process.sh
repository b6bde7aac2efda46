#!/bin/sh
# Whole processes, as a user times them: ramiflor-cli expanding the Koch curve (axiom F,
# F=F+F--F+F) 11 times (9,786,708 characters), beside the two yardsticks run in the same
# rounds: the plain std::string expander as a program of its own, and the npm package
# lindenmayer under node (installed into a scratch folder the first time).
#
#   sh bench/whole-process.sh [BUILD_DIR] [ROUNDS]
set -eu
BUILD_DIR=${1:-build-bench}
ROUNDS=${2:-9}
HERE=$(cd "$(dirname "$0")" && pwd)
CLI="$BUILD_DIR/src/ramiflor-cli"
PLAIN="$BUILD_DIR/bench/plain_expander"
NPM_DIR=${RAMIFLOR_NPM_DIR:-/tmp/ramiflor-bench-npm}
ITERATIONS=11

[ -x "$CLI" ] || { echo "no $CLI"; exit 1; }
[ -x "$PLAIN" ] || { echo "no $PLAIN"; exit 1; }
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
DOC="$SCRATCH/koch.lin"
printf 'Koch {\nDirs 6\nAxiom F\nF=F+F--F+F\n}\n' >"$DOC"

HAVE_NODE=no
if command -v node >/dev/null 2>&1; then
  if [ ! -d "$NPM_DIR/node_modules/lindenmayer" ] && command -v npm >/dev/null 2>&1; then
    npm install --silent --no-audit --no-fund --prefix "$NPM_DIR" lindenmayer >/dev/null 2>&1 || true
  fi
  [ -d "$NPM_DIR/node_modules/lindenmayer" ] && HAVE_NODE=yes
fi

run_cli() { "$CLI" expand "$DOC" --index 0 --iterations "$1" --stats >/dev/null; }
run_plain() { "$PLAIN" "$1" >/dev/null; }
run_node() { NODE_PATH="$NPM_DIR/node_modules" node "$HERE/lindenmayer_koch.js" "$1" >/dev/null; }

# Wall-clock milliseconds of one run of the function named.
ms() {
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# The lengths agree before anything is timed.
"$CLI" expand "$DOC" --index 0 --iterations $ITERATIONS --stats | grep '^length'
"$PLAIN" $ITERATIONS
[ $HAVE_NODE = yes ] && NODE_PATH="$NPM_DIR/node_modules" node "$HERE/lindenmayer_koch.js" $ITERATIONS

: >"$SCRATCH/cli" ; : >"$SCRATCH/plain" ; : >"$SCRATCH/node"
i=0
while [ $i -lt "$ROUNDS" ]; do
  ms run_cli $ITERATIONS >>"$SCRATCH/cli"
  ms run_plain $ITERATIONS >>"$SCRATCH/plain"
  [ $HAVE_NODE = yes ] && ms run_node $ITERATIONS >>"$SCRATCH/node"
  i=$((i + 1))
done

# min, median and max in ms of a file of microseconds.
stats() { sort -n "$1" | awk '{v[NR]=$1} END {printf "%.1f %.1f %.1f", v[1]/1000, v[int((NR+1)/2)]/1000, v[NR]/1000}'; }
median() { sort -n "$1" | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "whole process, $ROUNDS rounds side by side (min / median / max ms):"
echo "  ramiflor-cli expand --stats  $(stats "$SCRATCH/cli")"
echo "  plain expander program       $(stats "$SCRATCH/plain")"
[ $HAVE_NODE = yes ] && echo "  node + lindenmayer           $(stats "$SCRATCH/node")"
C=$(median "$SCRATCH/cli")
P=$(median "$SCRATCH/plain")
awk -v c="$C" -v p="$P" 'BEGIN {printf "  ramiflor-cli / plain: %.3f (median over median; target at most 0.2)\n", c / p}'
if [ $HAVE_NODE = yes ]; then
  N=$(median "$SCRATCH/node")
  awk -v c="$C" -v n="$N" 'BEGIN {printf "  ramiflor-cli / lindenmayer: 1/%.0f (target 1/40 or less)\n", n / c}'
fi

# Peak resident memory against the result and the program's own start-up size.
if [ -x /usr/bin/time ]; then
  START=$(/usr/bin/time -f %M "$CLI" expand "$DOC" --index 0 --iterations 0 --stats 2>&1 >/dev/null | tail -1)
  PEAK=$(/usr/bin/time -f %M "$CLI" expand "$DOC" --index 0 --iterations $ITERATIONS --stats 2>&1 >/dev/null | tail -1)
  awk -v s="$START" -v p="$PEAK" 'BEGIN {
    r = 9786708 / 1024;
    printf "  peak resident memory: %d KB; start-up %d KB; (peak - start-up) / result %.2f (target at most 1.5)\n", p, s, (p - s) / r }'
fi
if ldd "$CLI" 2>/dev/null | grep -q libQt; then echo "  (this ramiflor-cli links Qt)"; else echo "  (this ramiflor-cli links no Qt)"; fi
