#!/usr/bin/env python3
"""Pixel facts of a screenshot, from ImageMagick's text dump of a 64 x 48 reduction.

    pixels.py facts SHOT.png          -> sky floor blocks (shares of the picture, 0..1)
    pixels.py differ A.png B.png      -> the share of cells whose colour differs
    pixels.py top A.png               -> the mean colour of the top row of cells
"""
import re
import subprocess
import sys


def cells(path):
    out = subprocess.run(["convert", path, "-scale", "64x48!", "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
        if m:
            x, y, r, g, b = map(int, m.groups())
            found.append((x, y, r / 255, g / 255, b / 255))
    return found


def facts(path):
    c = cells(path)
    sky = sum(1 for _, _, r, g, b in c if r > 0.92 and g > 0.92 and b > 0.92)
    floor = sum(1 for _, _, r, g, b in c if r < 0.25 and 0.08 < g < 0.4 and 0.12 < b < 0.5 and b >= g)
    blocks = sum(1 for _, _, r, g, b in c if r > 0.45 and r > g + 0.08 and g > b)
    n = len(c)
    return sky / n, floor / n, blocks / n


def differ(a, b):
    ca, cb = cells(a), cells(b)
    changed = sum(1 for p, q in zip(ca, cb) if max(abs(p[i] - q[i]) for i in (2, 3, 4)) > 0.06)
    return changed / len(ca)


def top(path):
    row = [p for p in cells(path) if p[1] == 0]
    return tuple(sum(p[i] for p in row) / len(row) for i in (2, 3, 4))


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "facts":
        print("%.3f %.3f %.3f" % facts(sys.argv[2]))
    elif what == "differ":
        print("%.3f" % differ(sys.argv[2], sys.argv[3]))
    elif what == "top":
        print("%.3f %.3f %.3f" % top(sys.argv[2]))
