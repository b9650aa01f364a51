#!/usr/bin/env bash
# The real viewer started as a file manager's "Open with" starts it, with logs on its command
# line (here relative ones, after one of Qt's own options, the last named in Latin-1, which is no
# UTF-8): the logs are loaded, which the "S" button shows by saving a picture named after the
# last one, with the bytes of its name, into the program folder: the PNG, and the bitmap it was
# made from gone.
# Usage: x11_open_with_test.sh PATH/TO/orlin-rt-viewer PATH/TO/orlin-rt-genlog
set -euo pipefail

viewer=$1
genlog=$2
if [ -z "${ORLIN_INSIDE_XVFB:-}" ]; then
  export ORLIN_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A copy of the program in a scratch folder of its own, which is writable: its pictures land
# there. HOME and the XDG folders point into it, so no conf.ini of the user's is read.
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/program" "$work/home" "$work/in"
cp "$viewer" "$work/program/orlin-rt-viewer"
"$genlog" --lines 30 -o "$work/in/Orlinrttelemetry20180303.log"
latin1_log=$(printf 'Orlinrttelemetry20180304caf\xe9.log')
picture=$(printf 'Orlinrttelemetry20180304caf\xe9.png')
bitmap=$(printf 'Orlinrttelemetry20180304caf\xe9.bmp')
cp "$work/in/Orlinrttelemetry20180303.log" "$work/in/$latin1_log"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
unset QT_QPA_PLATFORM
cd "$work/in"
# Were "-style Fusion" taken for two logs, their "Open Error" boxes would block the click below.
"$work/program/orlin-rt-viewer" -style Fusion Orlinrttelemetry20180303.log "$latin1_log" &
pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ORLIN RT Telemetry Decoder  \(N0CALL\)$' |
  head -n 1) || fail "no window with the caption appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"
# "S" sits at 8,568 (33 x 21) in the 750 x 598 client area, which lies below the menu bar.
menu_bar=$((HEIGHT - 598))
sleep 0.5
xdotool mousemove --window "$window" 24 $((menu_bar + 578)) click 1

for _ in $(seq 50); do
  [ -e "$work/program/$picture" ] && [ ! -e "$work/program/$bitmap" ] && break
  sleep 0.1
done
[ -e "$work/program/$picture" ] && [ ! -e "$work/program/$bitmap" ] ||
  fail "no picture named after the last log: $(ls -b "$work/program")"
echo "PASS"
