#!/bin/sh
# render --all over 50,000 tiny L-systems that all have one name, side by side with 50,000
# that have names of their own: naming the files must cost the same either way. The pictures
# go to a folder in memory (/dev/shm when there is one), so that the disk does not drown the
# difference. Usage: bench/batch-names.sh [CLI] [RUNS]
set -eu
cli=$(realpath "${1:-build/src/ramiflor-cli}")
runs=${2:-3}
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/ramiflor-names.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(work + "/same.lin", "w") as f:
    f.write("".join("Koch {\nDirs 4\nAxiom F\n}\n" for _ in range(50000)))
with open(work + "/different.lin", "w") as f:
    f.write("".join("Koch%d {\nDirs 4\nAxiom F\n}\n" % i for i in range(50000)))
PY
run() { echo "rm -rf '$work/$1' && exec '$cli' render '$work/$1.lin' --all -o '$work/$1' --size 8x8"; }
# Whole processes in turns, each timed by /usr/bin/time: wall seconds, user and system
# processor seconds.
timed() { /usr/bin/time -f "%e s wall, %U s user, %S s system" sh -c "$1" 2>&1 >/dev/null | tail -n 1; }
for r in $(seq "$runs"); do
  echo "round $r: one name: $(timed "$(run same)")"
  echo "round $r: own names: $(timed "$(run different)")"
done
