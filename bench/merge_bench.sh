#!/usr/bin/env bash
# orlin-rt-merge over STATIONS station logs of about LINES lines each (orlin-rt-genlog --stations:
# a tenth of the frames missed by each station, clocks off by up to 10 s, 20 wrong digits each),
# against orlin-rt-decode --jobs 1 of the same lines (the same logs, one after the other) in the
# same run: RUNS runs of each in turn, warm cache, medians of the wall time, and the merge's peak
# resident set from /usr/bin/time -v. Fails when that peak reaches 64 MiB or the merge takes more
# than twice the decoder's time. The machine's load average is printed too, as other builds on
# it slow every figure.
#   bench/merge_bench.sh [BUILD_DIR] [STATIONS] [LINES] [RUNS]
set -euo pipefail
build=${1:-build}
stations=${2:-10}
lines=${3:-100000}
runs=${4:-3}
folder=${TMPDIR:-/tmp}/merge_bench_${stations}x${lines}
frames=$((lines * 10 / 9))
if [[ ! -d $folder ]]; then
  "$build/tools/orlin-rt-genlog" --lines "$frames" --stations "$stations" --drop 0.1 \
    --clock-offset 10 --bit-errors 20 -o "$folder"
fi
logs=("$folder"/station*/Orlinrttelemetry.log)
cat "${logs[@]}" >/dev/null
echo "$(cat "${logs[@]}" | wc -l) lines in ${#logs[@]} logs"

# Wall seconds and peak resident KiB of one run.
measure() {
  local start end report
  report=$(mktemp)
  start=$(date +%s.%N)
  /usr/bin/time -v -o "$report" "$@" >/dev/null 2>/dev/null
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(awk -F': ' '/Maximum resident/ {print $2}' "$report")"
  rm -f "$report"
}

decode_times=""
merge_times=""
decode_peak=0
merge_peak=0
for ((i = 0; i < runs; i++)); do
  read -r seconds peak < <(measure "$build/app/orlin-rt-decode" --jobs 1 -o /dev/null "${logs[@]}")
  decode_times+="$seconds "
  ((peak > decode_peak)) && decode_peak=$peak
  read -r seconds peak < <(measure "$build/app/orlin-rt-merge" -o /dev/null "${logs[@]}")
  merge_times+="$seconds "
  ((peak > merge_peak)) && merge_peak=$peak
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
decode_s=$(median "$decode_times")
merge_s=$(median "$merge_times")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "decode --jobs 1: $decode_times s; peak $((decode_peak / 1024)) MiB"
echo "merge:           $merge_times s; peak $((merge_peak / 1024)) MiB"
ratio=$(echo "$merge_s / $decode_s" | bc -l)
printf 'median: decode --jobs 1 %.3f s, merge %.3f s (%.2fx decode); merge peak %d KiB\n' \
  "$decode_s" "$merge_s" "$ratio" "$merge_peak"
status=0
if ((merge_peak >= 64 * 1024)); then
  echo "FAIL: the merge's peak resident set is 64 MiB or more" >&2
  status=1
fi
if (($(echo "$merge_s > 2 * $decode_s" | bc -l))); then
  echo "FAIL: the merge takes more than twice the decoder's time" >&2
  status=1
fi
exit $status
