#!/usr/bin/env python3
"""Turns the built page into the folder that is served: tools/web_site.py SITE_DIR

Every file but the entry points gets its content's hash in its name, so a server may let
browsers keep it for a year and a new build is never mixed with an old one; index.html,
the service worker and the manifest keep their names and are revalidated on each visit.
index.html learns the hashed names, the byte counts the loading bar needs, the preload
hints and where in the data package each scene's pictures lie (so that the browser decodes
the first screen's pictures while the wasm is still arriving) and, in its head, the picture
store itself (platform/web/picture_store.js) and the page's style (page.css); the service
worker learns the list it caches and a version that changes with any file it serves. Each
text-like file then gets a brotli (.br) and a gzip (.gz) copy beside it for servers that send
them as they are.
"""

import gzip
import hashlib
import json
import pathlib
import re
import sys

import brotli

site = pathlib.Path(sys.argv[1])
scenes = pathlib.Path(__file__).resolve().parent.parent / "data" / "scenes"

# Files the loader fetches itself, by the role the page gives them.
LOADED = {
    "module": "studyroom_page.js",
    "wasm": "studyroom_page.wasm",
    "data": "studyroom_page.data",
    "font": "fonts/NanumGothic-first.woff2",
    "fontBold": "fonts/NanumGothicBold-first.woff2",
    "fontRest": "fonts/NanumGothic-rest.woff2",
    "fontBoldRest": "fonts/NanumGothicBold-rest.woff2",
}
# Files the page links to by name.
LINKED = ["page.js", "icon.svg", "icon-192.png", "icon-512.png"]
ENTRY = ["index.html", "sw.js", "manifest.webmanifest"]
COMPRESSED = {".js", ".wasm", ".data", ".html", ".svg", ".json", ".webmanifest"}


def hashed(rel):
    path = site / rel
    digest = hashlib.sha256(path.read_bytes()).hexdigest()[:10]
    new = path.with_name(f"{path.stem}.{digest}{path.suffix}")
    path.rename(new)
    return new.relative_to(site).as_posix()


names = {rel: hashed(rel) for rel in list(LOADED.values()) + LINKED}
sizes = {rel: (site / names[rel]).stat().st_size for rel in names}
loads = {role: {"url": names[rel], "size": sizes[rel]} for role, rel in LOADED.items()}
# The module asks for its wasm and data by their built names.
loads["rename"] = {"studyroom_page.wasm": names["studyroom_page.wasm"],
                   "studyroom_page.data": names["studyroom_page.data"]}
# The characters each part of the fonts covers (tools/web_build.sh splits them).
ranges = site / "fonts" / "ranges.json"
loads["fontRanges"] = json.loads(ranges.read_text(encoding="utf-8"))
ranges.unlink()


# The data package's table of contents, as the module's loader states it.
def package_files():
    code = (site / names["studyroom_page.js"]).read_text(encoding="utf-8")
    m = re.search(r'loadPackage\((\{"files":.*?\})\)', code)
    if not m:
        sys.exit("web_site: the module's code has no data package table")
    return {f["filename"]: (f["start"], f["end"]) for f in json.loads(m.group(1))["files"]}


# The pictures a scene shows as it opens: every image's sprite and every animator's idle look
# (styles included). Other looks (pressed buttons, animation frames) come when they are shown.
def scene_pictures(scene, where):
    found = []

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key in ("sprite", "idle") and isinstance(value, str):
                    found.append(value)
                else:
                    walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(json.loads(scene.read_text(encoding="utf-8")))
    out = []
    for name in dict.fromkeys(found):
        span = where.get(f"/data/sprites/{name}.svg")
        if span:
            out.append([name, span[0], span[1]])
    return out


where = package_files()
loads["pictures"] = {p.stem: scene_pictures(p, where) for p in sorted(scenes.glob("*.json"))}


def fill(rel, values):
    path = site / rel
    text = path.read_text(encoding="utf-8")
    for key, value in values.items():
        marker = "@" + key + "@"
        if marker not in text:
            sys.exit(f"web_site: {rel} has no {marker}")
        text = text.replace(marker, value)
    path.write_text(text, encoding="utf-8")


# What the first frame needs; the rest of the fonts follow the wasm (page.js). The module's
# code is a script of the page (page.js runs it from its address).
preloads = "\n".join(
    [f'<link rel="preload" href="{loads[r]["url"]}" as="fetch" crossorigin>'
     for r in ("wasm", "data", "font", "fontBold")] +
    [f'<link rel="preload" href="{loads["module"]["url"]}" as="script">'])


def inline(name, element):
    """The text of a built file that goes into the page itself, which then no longer serves it."""
    path = site / name
    text = path.read_text(encoding="utf-8")
    path.unlink()
    if f"</{element}" in text.lower():
        sys.exit(f"web_site: {name} cannot be put inside a <{element}> element")
    return text


# The picture store goes into the page's head, so that it starts before any file is in; the
# page's style goes into the page too (index.html says why).
store_code = inline("picture_store.js", "script")
css_code = inline("page.css", "style")
# What the page links only once its first picture is out (page.js): the browser fetches the
# manifest and its icons and parses the SVG icon on the page's thread as soon as they are named.
loads["links"] = [
    {"rel": "manifest", "href": "manifest.webmanifest"},
    {"rel": "icon", "href": names["icon.svg"], "type": "image/svg+xml"},
    {"rel": "apple-touch-icon", "href": names["icon-192.png"]},
]
fill("index.html", {
    "FILES": json.dumps(loads, separators=(",", ":")),
    "PRELOADS": preloads,
    "PAGE_JS": names["page.js"],
    "PICTURE_STORE": store_code,
    "PAGE_CSS": css_code,
})
fill("manifest.webmanifest", {
    "ICON_192": names["icon-192.png"],
    "ICON_512": names["icon-512.png"],
})
cached = ["./", "manifest.webmanifest"] + sorted(names.values())
# The worker serves the page from its copy, so its version follows every file it keeps,
# the page and the manifest included: a new page is a new worker.
digest = hashlib.sha256()
for rel in ["index.html", "manifest.webmanifest"] + sorted(names.values()):
    digest.update(rel.encode() + b"\0" + (site / rel).read_bytes())
version = digest.hexdigest()[:12]
fill("sw.js", {"VERSION": version, "FILES": json.dumps(cached)})

for path in sorted(site.rglob("*")):
    if path.is_file() and path.suffix in COMPRESSED:
        raw = path.read_bytes()
        path.with_name(path.name + ".br").write_bytes(brotli.compress(raw, quality=11))
        path.with_name(path.name + ".gz").write_bytes(gzip.compress(raw, 9, mtime=0))

total = sum(sizes.values()) + sum((site / e).stat().st_size for e in ENTRY)
sent = 0
for rel in list(names.values()) + ENTRY:
    br = site / (rel + ".br")
    sent += (br if br.exists() else site / rel).stat().st_size
print(f"web_site: version {version}; {total} bytes, {sent} as brotli")
