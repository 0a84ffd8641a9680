#!/usr/bin/env python3
"""Checks that every sprite in data/sprites stays inside what SDL2_image's SVG loader draws.

The loader (nanosvg) silently skips text, filters, masks, clip paths, style sheets, <use>,
embedded images and patterns, so a sprite using them looks fine in a browser and wrong in the
game. The root must carry width, height and viewBox because the game sizes each sprite from them.

Usage: check_sprites.py [SPRITE_DIR]   (default: data/sprites next to this tools/ folder)
Exits 0 when every file passes, 1 with one line per problem otherwise.
"""
import pathlib
import sys
import xml.etree.ElementTree as ET

FORBIDDEN = {"text", "filter", "mask", "clipPath", "style", "use", "image", "pattern"}
REQUIRED_ROOT_ATTRS = ("width", "height", "viewBox")


def local_name(tag):
    """'{http://www.w3.org/2000/svg}rect' -> 'rect'."""
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def problems_in(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as err:
        return ["%s: not well-formed XML (%s)" % (path, err)]
    except OSError as err:
        return ["%s: cannot read (%s)" % (path, err.strerror or err)]
    found = []
    if local_name(root.tag) != "svg":
        found.append("%s: root element is <%s>, not <svg>" % (path, local_name(root.tag)))
    for attr in REQUIRED_ROOT_ATTRS:
        if not root.get(attr, "").strip():
            found.append("%s: root <svg> has no %s" % (path, attr))
    seen = set()
    for el in root.iter():
        name = local_name(el.tag)
        if name in FORBIDDEN and name not in seen:
            seen.add(name)
            found.append("%s: forbidden element <%s>" % (path, name))
    return found


def main(argv):
    if len(argv) > 2:
        print("usage: check_sprites.py [SPRITE_DIR]", file=sys.stderr)
        return 2
    folder = pathlib.Path(argv[1]) if len(argv) == 2 else \
        pathlib.Path(__file__).resolve().parent.parent / "data" / "sprites"
    files = sorted(folder.glob("*.svg")) if folder.is_dir() else []
    if not files:
        # an empty or missing folder must not pass as "all sprites fine"
        print("%s: no .svg files found" % folder, file=sys.stderr)
        return 1
    problems = []
    for path in files:
        problems += problems_in(path)
    for line in problems:
        print(line, file=sys.stderr)
    if problems:
        return 1
    print("%d sprites OK in %s" % (len(files), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
