#!/usr/bin/env bash
# The real viewer under a real X server: its window appears with its caption at the design's
# client size, it cannot be resized, and "File", "Exit" ends it with status 0.
# Usage: x11_window_test.sh PATH/TO/orlin-rt-viewer
set -euo pipefail

viewer=$1
if [ -z "${ORLIN_INSIDE_XVFB:-}" ]; then
  export ORLIN_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The viewer writes nothing at start or exit; a scratch working folder keeps it that way anyway.
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
unset QT_QPA_PLATFORM
"$viewer" &
pid=$!

# xdotool's --name is a regular expression: the caption, with its two blanks, exactly.
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ORLIN RT Telemetry Decoder  \(N0CALL\)$' |
  head -n 1) || fail "no window with the caption appeared"

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window ${WIDTH}x${HEIGHT} at ${X},${Y}"
# Without a window manager the X window is exactly the Qt window: the menu bar on top of the
# 750 x 598 client area. The menu bar's height depends on the font, so it is bounded here; the
# in-process tests check that the client area is exactly 750 x 598 below the menu bar.
[ "$WIDTH" -eq 750 ] || fail "width $WIDTH, expected 750"
menu_bar=$((HEIGHT - 598))
[ "$menu_bar" -ge 15 ] && [ "$menu_bar" -le 40 ] ||
  fail "height $HEIGHT is not 598 plus a menu bar"
# Centred on the 1024 x 768 screen.
[ $((X - (1024 - WIDTH) / 2)) -ge -1 ] && [ $((X - (1024 - WIDTH) / 2)) -le 1 ] || fail "x $X"
[ $((Y - (768 - HEIGHT) / 2)) -ge -1 ] && [ $((Y - (768 - HEIGHT) / 2)) -le 1 ] || fail "y $Y"

# A window manager learns that the size is fixed from equal minimum and maximum sizes.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "minimum size: ${WIDTH} by ${HEIGHT}" <<<"$hints" || fail "minimum size: $hints"
grep -q "maximum size: ${WIDTH} by ${HEIGHT}" <<<"$hints" || fail "maximum size: $hints"

# "File" by its access key, then "Exit", the last item.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key Up Return

for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
