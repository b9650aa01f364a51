#!/usr/bin/env bash
# orlin-rt-plot on a long log against orlin-rt-decode --jobs 1 -o /dev/null of the same log in the
# same run: wall time (medians of RUNS runs in turn, warm cache) and peak resident memory of each
# plot. The plots read every record into bins, so their memory should not grow with the log.
#   bench/plot_stream.sh [BUILD_DIR] [LINES] [RUNS]
set -euo pipefail
build=${1:-build}
lines=${2:-1000000}
runs=${3:-3}
dir=${TMPDIR:-/tmp}
log=$dir/plot_stream_${lines}.log
[[ -f $log ]] || "$build/tools/orlin-rt-genlog" --lines "$lines" -o "$log" 2>/dev/null
cat "$log" >/dev/null

plot=$build/app/orlin-rt-plot
declare -A cases=(
  [bars]="--channel 9"
  [line]="--channel 9 --line"
  [time3]="--channel 9 --channel 10 --channel 0 --time-axis"
  [collapsed2]="--channel 9 --channel 33 --collapse-gaps"
  [svg]="--channel 9 --channel 10 --time-axis"
)
names=(bars line time3 collapsed2 svg)

# Seconds and peak resident KiB of one run, as "S KIB".
measure() {
  /usr/bin/time -f '%e %M' -o "$dir/plot_stream.time" "$@" >/dev/null 2>&1
  cat "$dir/plot_stream.time"
}

declare -A times memory
for ((i = 0; i < runs; i++)); do
  read -r s _ < <(measure "$build/app/orlin-rt-decode" --jobs 1 -o /dev/null "$log")
  times[decode]+="$s "
  for name in "${names[@]}"; do
    out=$dir/plot_stream.png
    [[ $name == svg ]] && out=$dir/plot_stream.svg
    # shellcheck disable=SC2086  # the options are words
    read -r s kib < <(measure "$plot" ${cases[$name]} -o "$out" "$log")
    times[$name]+="$s "
    memory[$name]=$kib
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
decode=$(median "${times[decode]}")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'decode --jobs 1: %.2f s\n' "$decode"
for name in "${names[@]}"; do
  t=$(median "${times[$name]}")
  printf '%-11s %.2f s (%.2fx decode), peak %d MiB: %s\n' "$name" "$t" \
    "$(echo "$t / $decode" | bc -l)" $((memory[$name] / 1024)) "${cases[$name]}"
done
