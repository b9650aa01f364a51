#!/usr/bin/env bash
# Wall time of orlin-rt-decode with one job and with two, against cat of the same log in the same
# run: RUNS runs of each in turn, warm cache, medians. The machine's load average is printed too,
# as other work on it slows every figure; so is each program's CPU time (user and system, all
# threads), which others' work changes much less than the wall time.
#   bench/decode_jobs.sh [BUILD_DIR] [LINES] [RUNS]
set -euo pipefail
build=${1:-build}
lines=${2:-1000000}
runs=${3:-5}
log=${TMPDIR:-/tmp}/decode_jobs_${lines}.log
[[ -f $log ]] || "$build/tools/orlin-rt-genlog" --lines "$lines" -o "$log"
cat "$log" >/dev/null
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT

# Appends "wall cpu" of one run of the command to the list named by the first argument.
measure() {
  local -n list=$1
  shift
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>"$timing"
  read -r wall user system <"$timing"
  list+=("$wall $(echo "$user + $system" | bc)")
}

declare -a cat_runs=() one_runs=() two_runs=()
for ((i = 0; i < runs; i++)); do
  measure cat_runs cat "$log"
  measure one_runs "$build/app/orlin-rt-decode" --jobs 1 -o /dev/null "$log"
  measure two_runs "$build/app/orlin-rt-decode" --jobs 2 -o /dev/null "$log"
done

# The median of column $2 of the lines given.
median() { cut -d' ' -f"$2" <<<"$1" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
lines_of() { printf '%s\n' "$@"; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "cat (wall cpu): ${cat_runs[*]}"
echo "jobs1 (wall cpu): ${one_runs[*]}"
echo "jobs2 (wall cpu): ${two_runs[*]}"
cat_s=$(median "$(lines_of "${cat_runs[@]}")" 1)
one=$(median "$(lines_of "${one_runs[@]}")" 1)
two=$(median "$(lines_of "${two_runs[@]}")" 1)
one_cpu=$(median "$(lines_of "${one_runs[@]}")" 2)
two_cpu=$(median "$(lines_of "${two_runs[@]}")" 2)
printf 'median wall: cat %.3f s, --jobs 1 %.3f s (%.1fx cat), --jobs 2 %.3f s (%.1fx cat, %.2fx --jobs 1)\n' \
  "$cat_s" "$one" "$(echo "$one / $cat_s" | bc -l)" "$two" "$(echo "$two / $cat_s" | bc -l)" \
  "$(echo "$two / $one" | bc -l)"
printf 'median CPU: --jobs 1 %.2f s, --jobs 2 %.2f s\n' "$one_cpu" "$two_cpu"
