#!/usr/bin/env python3
"""Where objects of a scene sit in a window: window_points.py SCENE WIDTH HEIGHT PATH...

Prints "x,y" for each slash-separated object path (Canvas/Buttons/Pause), the scene's virtual
1920 x 1080 position scaled to the window, one line with a space between them. The window tests
click there.
"""
import json
import sys

scene_file, width, height, *paths = sys.argv[1:]
scene = json.load(open(scene_file, encoding="utf-8"))


def pos_of(obj):
    if "pos" in obj:
        return obj["pos"]
    styles = obj.get("style", [])
    for name in ([styles] if isinstance(styles, str) else styles)[::-1]:
        if "pos" in scene["styles"].get(name, {}):
            return scene["styles"][name]["pos"]
    return [0, 0]


def find(objs, path, base=(0, 0)):
    for o in objs:
        if o["name"] == path[0]:
            p = pos_of(o)
            at = (base[0] + p[0], base[1] + p[1])
            return at if len(path) == 1 else find(o.get("children", []), path[1:], at)
    raise SystemExit("no object " + "/".join(path))


out = []
for path in paths:
    x, y = find(scene["objects"], path.split("/"))
    out.append("%d,%d" % (round(x * int(width) / 1920), round(y * int(height) / 1080)))
print(" ".join(out))
