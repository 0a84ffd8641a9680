#!/usr/bin/env bash
# The desktop window under a virtual X server: it opens on the game day, a scripted click on the
# Pause button changes what is drawn, Escape continues the day and Escape again pauses it, the S key saves fsd.png enlarged by the camera's
# SuperSize, after each resize the picture keeps 16:9 with black bars, and a broken scene asked
# for during play is refused while the window plays on. Usage: window_smoke.sh STUDYROOM_BINARY [SOURCE_ROOT]. Exit 77 (skipped) without
# xvfb-run.
set -euo pipefail

binary="$1"
root="${2:-$(cd "$(dirname "$0")/.." && pwd)}"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window_smoke: xvfb-run is not installed; skipped"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Where the Pause button sits in the 1280 x 720 window, and the camera's SuperSize, from the scene.
read -r pause < <(python3 "$root/tests/window_points.py" "$root/data/scenes/InGame.json" 1280 720 \
  Canvas/Buttons/Pause)
pause_x=${pause%,*}
pause_y=${pause#*,}
super_size=$(python3 -c 'import json, sys
scene = json.load(open(sys.argv[1]))
print(next(c.get("SuperSize", 1) for o in scene["objects"] for c in o.get("components", [])
           if c["type"] == "Screenshot"))' "$root/data/scenes/InGame.json")

export STUDYROOM_WINDOW_EVENTS="wait 20; shot $work/before.png; click $pause_x $pause_y; wait 10; \
shot $work/after.png; key Escape; wait 10; shot $work/escaped.png; key Escape; wait 10; \
shot $work/paused.png; key S; wait 5; resize 1000 800; wait 15; shot $work/narrow.png; \
resize 1400 600; wait 15; shot $work/wide.png; quit"
status=0
# In a sanitizer build: the software GL driver and D-Bus keep a few blocks to the end of the
# process, which is theirs to answer for; our own leaks are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" --data-dir "$work/save" --seed 5 --stage 1 \
  >"$work/out.txt" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  cat "$work/out.txt"
  echo "window_smoke: the game exited with $status"
  exit 1
fi

python3 - "$work" "$super_size" <<'PY'
import struct, sys, zlib

def png_size(path):
    data = open(path, "rb").read(24)
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", path + " is not a PNG"
    return struct.unpack(">II", data[16:24])

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, path + ": unexpected PNG format"
    bpp = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for r in range(h):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows

work, super_size = sys.argv[1], int(sys.argv[2])
failures = []
w, h, bpp, before = read_png(work + "/before.png")
if (w, h) != (1280, 720):
    failures.append(f"the window drew {w} x {h}, not 1280 x 720")
_, _, _, after = read_png(work + "/after.png")
samples = changed = lit = 0
for y in range(0, h, 4):
    for x in range(0, w, 4):
        p, q = before[y][x * bpp:x * bpp + 3], after[y][x * bpp:x * bpp + 3]
        samples += 1
        lit += sum(p) > 60
        changed += sum(abs(i - j) for i, j in zip(p, q)) > 30
if lit < samples // 2:
    failures.append("the first frame is mostly black: the scene was not drawn")
if changed < samples // 2:
    failures.append(f"the click on Pause changed only {changed} of {samples} sampled pixels")

def changed_between(a, b):
    return sum(sum(abs(i - j) for i, j in zip(a[y][x * bpp:x * bpp + 3], b[y][x * bpp:x * bpp + 3])) > 30
               for y in range(0, h, 4) for x in range(0, w, 4))
_, _, _, escaped = read_png(work + "/escaped.png")
_, _, _, paused = read_png(work + "/paused.png")
if changed_between(after, escaped) < samples // 2:
    failures.append("Escape in the pause menu did not close it")
if changed_between(escaped, paused) < samples // 2:
    failures.append("Escape in a running day did not pause it")
def black(rows, bpp, x0, x1, y0, y1):
    return all(sum(rows[y][x * bpp:x * bpp + 3]) < 30
               for y in range(y0, y1, 5) for x in range(x0, x1, 5))

def lit(rows, bpp, x, y):
    return sum(rows[y][x * bpp:x * bpp + 3]) > 60

# 1000 x 800: the 16:9 picture is 562 high, bars of 119 above and below.
nw, nh, nbpp, narrow = read_png(work + "/narrow.png")
if (nw, nh) != (1000, 800):
    failures.append(f"after the resize to 1000 x 800 the window drew {nw} x {nh}")
elif not (black(narrow, nbpp, 0, 1000, 0, 112) and black(narrow, nbpp, 0, 1000, 688, 800)
          and lit(narrow, nbpp, 500, 400)):
    failures.append("at 1000 x 800 the picture has no black bars above and below")
# 1400 x 600: the picture is 1067 wide, bars of 167 left and right.
ww, wh, wbpp, wide = read_png(work + "/wide.png")
if (ww, wh) != (1400, 600):
    failures.append(f"after the resize to 1400 x 600 the window drew {ww} x {wh}")
elif not (black(wide, wbpp, 0, 160, 0, 600) and black(wide, wbpp, 1240, 1400, 0, 600)
          and lit(wide, wbpp, 700, 300)):
    failures.append("at 1400 x 600 the picture has no black bars left and right")
try:
    fw, fh = png_size(work + "/save/fsd.png")
    if (fw, fh) != (1280 * super_size, 720 * super_size):
        failures.append(f"fsd.png is {fw} x {fh}, not {1280 * super_size} x {720 * super_size}")
except FileNotFoundError:
    failures.append("the S key saved no fsd.png in the data folder")
log = open(work + "/save/studyroom.log", encoding="utf-8").read().splitlines()
if "fsd.png" not in log:
    failures.append("the log has no line 'fsd.png'")
for f in failures:
    print("window_smoke: " + f)
sys.exit(1 if failures else 0)
PY
# A touch on the title asks for the stage select; a broken copy of it is refused, the log says
# why, and the window stays on the title until it is closed.
cp -r "$root/data" "$work/gamedata"
echo '{ "objects": [ { "name": "Canvas", "label": { "bold": "yes" } } ] }' \
  >"$work/gamedata/scenes/StageSelect.json"
export STUDYROOM_WINDOW_EVENTS="wait 20; click 640 300; wait 20; quit"
status=0
STUDYROOM_GAME_DATA="$work/gamedata" xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" \
  --data-dir "$work/save2" --scene Main >"$work/out2.txt" 2>&1 || status=$?
if [[ $status -ne 0 ]] || ! grep -q "scene refused: .*StageSelect.json: Canvas: label: bold" \
  "$work/save2/studyroom.log"; then
  cat "$work/out2.txt"
  echo "window_smoke: a broken later scene closed the window (exit $status) or was not reported"
  exit 1
fi
echo "window_smoke: ok"
