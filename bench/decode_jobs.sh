#!/usr/bin/env bash
# Wall time of orlin-rt-decode with one job and with two, against cat of the same log in the same
# run: RUNS runs of each in turn, warm cache, medians. The machine's load average is printed too,
# as other builds on it slow every figure.
#   bench/decode_jobs.sh [BUILD_DIR] [LINES] [RUNS]
set -euo pipefail
build=${1:-build}
lines=${2:-1000000}
runs=${3:-5}
log=${TMPDIR:-/tmp}/decode_jobs_${lines}.log
[[ -f $log ]] || "$build/tools/orlin-rt-genlog" --lines "$lines" -o "$log"
cat "$log" >/dev/null

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

declare -A times
for ((i = 0; i < runs; i++)); do
  times[cat]+="$(seconds cat "$log") "
  times[jobs1]+="$(seconds "$build/app/orlin-rt-decode" --jobs 1 -o /dev/null "$log") "
  times[jobs2]+="$(seconds "$build/app/orlin-rt-decode" --jobs 2 -o /dev/null "$log") "
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
cat_s=$(median "${times[cat]}")
one=$(median "${times[jobs1]}")
two=$(median "${times[jobs2]}")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in cat jobs1 jobs2; do echo "$name: ${times[$name]}"; done
printf 'median: cat %.3f s, --jobs 1 %.3f s (%.1fx cat), --jobs 2 %.3f s (%.1fx cat, %.2fx --jobs 1)\n' \
  "$cat_s" "$one" "$(echo "$one / $cat_s" | bc -l)" "$two" "$(echo "$two / $cat_s" | bc -l)" \
  "$(echo "$two / $one" | bc -l)"
