#!/bin/sh
# Whole processes, as a user times them: ramiflor-cli expanding the Koch curve (axiom F,
# F=F+F--F+F) 11 times (9,786,708 characters), beside the yardsticks run in the same rounds,
# one after the other: the physical floor (bench/huge_page_floor.cpp: a static program that
# writes ten million characters into fresh huge pages and exits), the plain std::string
# expander as a program of its own, and the npm package lindenmayer under node (installed into
# a scratch folder the first time).
#
# Each run is timed by the processor time the kernel counts for it, to the nanosecond (perf
# stat's task clock), where perf works; else by the wall clock. Ratios are taken round by
# round, then their median.
#
#   sh bench/whole-process.sh [BUILD_DIR] [ROUNDS]
set -eu
BUILD_DIR=${1:-build-bench}
ROUNDS=${2:-15}
HERE=$(cd "$(dirname "$0")" && pwd)
CLI="$BUILD_DIR/src/ramiflor-cli"
PLAIN="$BUILD_DIR/bench/plain_expander"
FLOOR="$BUILD_DIR/bench/huge_page_floor"
NPM_DIR=${RAMIFLOR_NPM_DIR:-/tmp/ramiflor-bench-npm}
ITERATIONS=11

for p in "$CLI" "$PLAIN" "$FLOOR"; do [ -x "$p" ] || { echo "no $p"; exit 1; }; done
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

CLOCK="wall clock"
if command -v perf >/dev/null 2>&1 && perf stat -x, -e task-clock true >/dev/null 2>&1; then
  CLOCK="task clock"
fi

# Microseconds of one run of the command given, its output thrown away.
us() {
  if [ "$CLOCK" = "task clock" ]; then
    # One line "msec,,task-clock,..." in the file.
    perf stat -x, -e task-clock -o "$SCRATCH/perf" "$@" >/dev/null
    awk -F, '/task-clock/ {printf "%d\n", $1 * 1000}' "$SCRATCH/perf"
  else
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  fi
}

# The lengths agree before anything is timed.
"$CLI" expand "$DOC" --index 0 --iterations $ITERATIONS --stats | grep '^length'
"$FLOOR"
"$PLAIN" $ITERATIONS
[ $HAVE_NODE = yes ] && NODE_PATH="$NPM_DIR/node_modules" node "$HERE/lindenmayer_koch.js" $ITERATIONS
export NODE_PATH="$NPM_DIR/node_modules"

: >"$SCRATCH/rounds"
i=0
while [ $i -lt "$ROUNDS" ]; do
  c=$(us "$CLI" expand "$DOC" --index 0 --iterations $ITERATIONS --stats)
  f=$(us "$FLOOR")
  p=$(us "$PLAIN" $ITERATIONS)
  n=0
  [ $HAVE_NODE = yes ] && n=$(us node "$HERE/lindenmayer_koch.js" $ITERATIONS)
  echo "$c $f $p $n" >>"$SCRATCH/rounds"
  i=$((i + 1))
done

# min, median and max in ms of column k; the median of the round-by-round ratio c/k.
stats() { awk -v k="$1" '{print $k}' "$SCRATCH/rounds" | sort -n |
  awk '{v[NR]=$1} END {printf "%.2f %.2f %.2f", v[1]/1000, v[int((NR+1)/2)]/1000, v[NR]/1000}'; }
ratio() { awk -v k="$1" '{print $1 / $k}' "$SCRATCH/rounds" | sort -g |
  awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "whole process, $ROUNDS rounds, one after the other ($CLOCK; min / median / max ms):"
echo "  ramiflor-cli expand --stats  $(stats 1)"
echo "  huge-page floor              $(stats 2)"
echo "  plain expander program       $(stats 3)"
[ $HAVE_NODE = yes ] && echo "  node + lindenmayer           $(stats 4)"
awk -v r="$(ratio 2)" 'BEGIN {printf "  ramiflor-cli / floor: %.2f (median of the rounds; target at most 1.5)\n", r}'
awk -v r="$(ratio 3)" 'BEGIN {printf "  ramiflor-cli / plain: %.3f (target at most 0.2)\n", r}'
if [ $HAVE_NODE = yes ]; then
  awk -v r="$(ratio 4)" 'BEGIN {printf "  ramiflor-cli / lindenmayer: 1/%.0f (target 1/40 or less)\n", 1 / r}'
fi

# Peak resident memory against the result and the program's own start-up size.
if [ -x /usr/bin/time ]; then
  START=$(/usr/bin/time -f %M "$CLI" expand "$DOC" --index 0 --iterations 0 --stats 2>&1 >/dev/null | tail -1)
  PEAK=$(/usr/bin/time -f %M "$CLI" expand "$DOC" --index 0 --iterations $ITERATIONS --stats 2>&1 >/dev/null | tail -1)
  awk -v s="$START" -v p="$PEAK" 'BEGIN {
    r = 9786708 / 1024;
    printf "  peak resident memory: %d KB; start-up %d KB; (peak - start-up) / result %.2f (target at most 1.5)\n", p, s, (p - s) / r }'
fi
if ldd "$CLI" 2>/dev/null | grep -q libQt || nm "$CLI" 2>/dev/null | grep -q _ZN7QString; then
  echo "  (this ramiflor-cli links Qt)"
else
  echo "  (this ramiflor-cli links no Qt)"
fi
if file "$CLI" 2>/dev/null | grep -q 'statically linked'; then echo "  (linked statically)"; fi
# How much of the start-up order the program still has: names that have gone from it are
# left unordered (scripts/cli-start-order writes the list again).
ORDER="$HERE/../src/cli/start-order.txt"
if [ -f "$ORDER" ] && command -v nm >/dev/null 2>&1; then
  nm "$CLI" | awk '{print $NF}' | sort -u >"$SCRATCH/names"
  sort -u "$ORDER" >"$SCRATCH/order"
  echo "  (start-up order: $(comm -12 "$SCRATCH/names" "$SCRATCH/order" | wc -l) of $(wc -l <"$SCRATCH/order") names found in the program)"
fi
