#!/usr/bin/env bash
# Makes the two pictures the README shows, each by the programs themselves, from a finished
# build (scripts/build):
#   docs/viewer.png  the viewer's window on the bundled sample, as its own "S" button saves it
#   docs/plot.png    orlin-rt-plot's line chart of a battery temperature over the same sample
# The viewer runs on a private Xvfb display, so no window appears and any desktop may run it.
#
#   docs/make_screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
sample=$PWD/samples/Orlinrttelemetry_20180303.log
for program in build/app/orlin-rt-viewer build/app/orlin-rt-plot; do
  [ -x "$program" ] || { echo "$program is missing: run scripts/build first" >&2; exit 1; }
done
# Xvfb and xdotool come with the project's packages; python3 turns the bitmap into a PNG.
scripts/install-deps python3

scratch=$(mktemp -d)
server=
viewer=
cleanup() {
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

build/app/orlin-rt-plot --channel "Batt A Temp" --line --size 750x300 -o docs/plot.png "$sample" \
  >/dev/null

# A copy of the viewer in a folder of its own: a writable program folder keeps the picture and
# any day file there, and the empty configuration folder leaves a conf.ini of the user's out,
# so the picture is the default window, whatever build/app/ holds.
cp build/app/orlin-rt-viewer "$scratch/"
mkdir "$scratch/config"

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(cat "$scratch/display")

# PATH without a picture converter: the viewer then keeps its bitmap as it is (it would hand it
# to nconvert, which deletes it).
XDG_CONFIG_HOME=$scratch/config PATH=/usr/bin:/bin "$scratch/orlin-rt-viewer" "$sample" \
  >"$scratch/viewer.log" 2>&1 &
viewer=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^ORLIN RT Telemetry Decoder')
window=${window%%$'\n'*}
sleep 2  # the sample's load and the first paint

# "S" sits 8 pixels from the left and 20 above the bottom of the window, whose lowest part is
# the fixed client area (viewer/form_layout.cpp, in twips: 15 to a pixel).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 24 $((HEIGHT - 20)) click 1
bitmap=$scratch/Orlinrttelemetry_20180303.bmp
for _ in $(seq 100); do
  [ -s "$bitmap" ] && break
  sleep 0.1
done
[ -s "$bitmap" ] || { echo "the viewer saved no picture: $(cat "$scratch/viewer.log")" >&2; exit 1; }

# The viewer saves a bitmap; the README wants a PNG. Python's standard library suffices for
# the uncompressed 24- or 32-bit bitmaps Qt writes.
python3 - "$bitmap" docs/viewer.png <<'EOF'
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
if data[:2] != b"BM" or bits not in (24, 32) or compression not in (0, 3):
    sys.exit(f"{sys.argv[1]}: a bitmap of {bits} bits, compression {compression}, not read here")
step = bits // 8
stride = (width * step + 3) & ~3
rows = []
for y in range(abs(height)):
    at = offset + stride * (abs(height) - 1 - y if height > 0 else y)
    row = data[at:at + width * step]
    rgb = bytearray(width * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = row[2::step], row[1::step], row[0::step]
    rows.append(b"\0" + bytes(rgb))

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

with open(sys.argv[2], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n")
    png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0)))
    png.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
    png.write(chunk(b"IEND", b""))
EOF
echo "docs/viewer.png and docs/plot.png written"
