#!/bin/sh
# render --all on one processor and on every processor (--jobs 1 against the default), in
# turns, ROUNDS times: the wall clock of each run and the processor time the kernel counts for
# it (perf stat's task clock, where perf works), their medians and the median of the
# round-by-round ratio of the wall clocks. The pictures go to the disk (a folder in TMPDIR), as
# a user's do: every file is flushed to it before it takes its name.
# Usage: bench/batch-jobs.sh [CLI] [DOCUMENT] [ROUNDS]
set -eu
cli=$(realpath "${1:-build/src/ramiflor-cli}")
doc=${2:-$(dirname "$0")/../tests/data/fractint/horizons.l}
rounds=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/ramiflor-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT
perf_ok=no
command -v perf >/dev/null 2>&1 && perf stat -x, -e task-clock true >/dev/null 2>&1 && perf_ok=yes

# "wall-ms cpu-ms" of one run with the jobs given.
run() {
  rm -rf "$work/out"
  start=$(date +%s%N)
  if [ $perf_ok = yes ]; then
    perf stat -x, -e task-clock -o "$work/perf" "$cli" render "$doc" --all -o "$work/out" \
      --jobs "$1" >/dev/null 2>&1 || true
  else
    "$cli" render "$doc" --all -o "$work/out" --jobs "$1" >/dev/null 2>&1 || true
  fi
  end=$(date +%s%N)
  cpu=0
  [ $perf_ok = yes ] && cpu=$(awk -F, '/task-clock/ {printf "%d", $1}' "$work/perf")
  echo "$(((end - start) / 1000000)) $cpu"
}

all=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)
: >"$work/rounds"
i=0
while [ $i -lt "$rounds" ]; do
  echo "$(run 1) $(run "$all")" >>"$work/rounds"
  i=$((i + 1))
done
median() { awk -v k="$1" '{print $k}' "$work/rounds" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio=$(awk '{print $3 / $1}' "$work/rounds" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
echo "render --all of $doc, $rounds rounds in turns (medians):"
echo "  --jobs 1:    wall $(median 1) ms, processor $(median 2) ms"
echo "  --jobs $all:    wall $(median 3) ms, processor $(median 4) ms"
echo "  wall clock of --jobs $all / --jobs 1: $ratio"
