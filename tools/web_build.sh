#!/usr/bin/env bash
# Builds the game for the browser: tools/web_build.sh [SITE_DIR]
#
# Compiles the page and the node program with Emscripten (optimised for size, since a phone
# downloads it; in build/web) and puts everything the page needs into one folder that any
# static file server can serve (default build/web/site): index.html (with page.css in it),
# page.js, the icon, the module (.js, .wasm, and .data with the game's data: scenes, sprites,
# sounds) and the fonts. The fonts are Debian's Nanum Gothic with their empty hinting tables
# stripped (browsers refuse them), cut down to the characters the game can show, as WOFF2. Also
# writes build/web/studyroom-node, the headless game under node with the desktop program's
# flags.
#
# STUDYROOM_WEB_PROFILE=1 builds the same in build/web-prof with the wasm's function names kept,
# for a profile of the page's start (tools/page_trace.js).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/web"
configure=()
if [ -n "${STUDYROOM_WEB_PROFILE:-}" ]; then
  build="$root/build/web-prof"
  configure=(-DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs)
fi
site="${1:-$build/site}"
fonts=/usr/share/fonts/truetype/nanum

if ! command -v emcc >/dev/null; then
  echo "web_build: emcc is missing (Debian's emscripten package; tools/setup.sh installs it)" >&2
  exit 1
fi
# Debian's emcc links with the node modules of the system.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if [ ! -f "$build/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DSTUDYROOM_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
    "${configure[@]}" >/dev/null
fi
cmake --build "$build" -j "${STUDYROOM_JOBS:-$(nproc)}"

# The page's module carries no stream library: a <sstream> or <iostream> anywhere on its path
# brings back libc++'s locale machinery (some 83 kB raw, 25 kB as sent), which names ios_base.
if grep -q -a 'ios_base' "$build/studyroom_page.wasm"; then
  echo "web_build: the page's module uses the stream library again (ios_base is in its wasm);" \
    "its files and numbers go through core/whole_file.h and core/number_text.h" >&2
  exit 1
fi

cat >"$build/studyroom-node" <<NODE
#!/bin/sh
# The headless game built for the browser, run under node (node 20 needs fetch off for it).
exec node --no-experimental-fetch "$build/studyroom.js" "\$@"
NODE
chmod +x "$build/studyroom-node"

rm -rf "$site"
mkdir -p "$site/fonts"
cp "$root/platform/web/index.html" "$root/platform/web/page.js" \
  "$root/platform/web/picture_store.js" "$root/platform/web/page.css" \
  "$root/platform/web/sw.js" "$root/platform/web/manifest.webmanifest" "$site/"
cp "$root/data/sprites/icon_study.svg" "$site/icon.svg"
cp "$build/studyroom_page.js" "$build/studyroom_page.wasm" "$build/studyroom_page.data" "$site/"

# The installed game's icon: the book on a full square (a launcher may cut it to its own
# shape, so the book keeps to the middle), as PNG, which every launcher takes.
/usr/bin/python3 - "$site/icon.svg" >"$build/app-icon.svg" <<'PY'
import re, sys
book = open(sys.argv[1], encoding="utf-8").read()
inner = re.search(r"<svg[^>]*>(.*)</svg>", book, re.S).group(1)
print('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
      '<rect width="512" height="512" fill="#ffd98a"/>'
      f'<g transform="translate(116 116) scale(2.545)">{inner}</g></svg>')
PY
for px in 192 512; do
  rsvg-convert -w "$px" -h "$px" "$build/app-icon.svg" -o "$site/icon-$px.png"
done

# Every character the game can show: its data and the texts of its code, and all of ASCII; in
# two parts, each a font file of its own: the Latin letters and signs an English screen needs,
# which the first frame waits for, and the rest (Hangul), which a screen of Latin text does not
# wait for. The two ranges go to the page in fonts/ranges.json (tools/web_site.py takes it in).
/usr/bin/python3 - "$root" "$build" "$site/fonts/ranges.json" <<'PY'
import json, pathlib, sys
root, build, ranges = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
seen = set(chr(c) for c in range(0x20, 0x7f))
files = [p for p in (root / "data").rglob("*") if p.suffix in (".json", ".csv", ".txt")]
for folder in ("core", "game", "systems", "challenges", "story", "frontend", "save", "services", "app"):
    files += [p for p in (root / folder).rglob("*") if p.suffix in (".cpp", ".h")]
for p in files:
    seen.update(p.read_text(encoding="utf-8", errors="ignore"))
FIRST = [(0x0000, 0x10FF), (0x2000, 0x2BFF)]
REST = [(0x1100, 0x1FFF), (0x2C00, 0x10FFFF)]
def within(c, spans):
    return any(lo <= ord(c) <= hi for lo, hi in spans)
shown = sorted(c for c in seen if c.isprintable())
(build / "font-chars-first.txt").write_text("".join(c for c in shown if within(c, FIRST)), encoding="utf-8")
(build / "font-chars-rest.txt").write_text("".join(c for c in shown if within(c, REST)), encoding="utf-8")
span = lambda spans: ", ".join(f"U+{lo:04X}-{hi:04X}" for lo, hi in spans)
pathlib.Path(ranges).write_text(json.dumps({"first": span(FIRST), "rest": span(REST)}), encoding="utf-8")
PY
for face in NanumGothic NanumGothicBold; do
  for part in first rest; do
    # pyftsubset is Debian's fonttools, on the system's python with its brotli.
    /usr/bin/python3 -m fontTools.subset "$fonts/$face.ttf" --text-file="$build/font-chars-$part.txt" \
      --no-hinting --drop-tables+=TSI0,TSI1,TSI2,TSI3,TSI5 --layout-features='*' --flavor=woff2 \
      --output-file="$site/fonts/$face-$part.woff2"
  done
done

# Hashed names, the loader's and the service worker's lists, and .br/.gz copies.
/usr/bin/python3 -B "$root/tools/web_site.py" "$site"

size() { stat -c %s "$1"; }
echo "web_build: the page is in $site"
printf '  %-40s %9s %9s\n' file bytes brotli
for f in "$site"/studyroom_page.*.wasm "$site"/studyroom_page.*.js "$site"/studyroom_page.*.data \
  "$site"/fonts/*.woff2; do
  [ -f "$f" ] || continue
  br="$f.br"
  [ -f "$br" ] || br="$f"
  printf '  %-40s %9s %9s\n' "${f#"$site"/}" "$(size "$f")" "$(size "$br")"
done
