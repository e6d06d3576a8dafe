#!/usr/bin/env python3
"""The section and mass notes as a person sees them in the model pictures.

Runs the section and mass notes examples on a fresh copy of the product folder, then in
each picture that holds a note: every text box lies inside the picture, and no two
boxes of note lines (texts of more than 12 character positions: the placeholders the
examples fill lie where they are put) overlap. The Japanese mass note is rendered by
rsvg-convert with the system's fonts: each full-width character of its header draws
ink inside its own cell, and different characters draw differently (a missing font
draws the same empty box for all of them).

usage: note_pictures_test.py SOURCE BUILD
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

BOX = re.compile(r'<g class="text" data-box="([-0-9.e+ ]+)"[^>]*><desc>([^<]*)</desc>(.*?)</g>')
GLYPH = re.compile(r'<text font-size="([-0-9.e+]+)" transform="matrix\(([-0-9.e+ ]+)\)">([^<]*)</text>')
VIEW = re.compile(r'viewBox="([-0-9.e+ ]+)"')
ZOOM = 8


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def texts(svg):
    with open(svg, encoding="utf-8") as f:
        s = f.read()
    view = [float(v) for v in VIEW.search(s).group(1).split()]
    out = []
    for m in BOX.finditer(s):
        box = [float(v) for v in m.group(1).split()]
        glyphs = [(float(g.group(1)), [float(v) for v in g.group(2).split()], g.group(3)) for g in GLYPH.finditer(m.group(3))]
        out.append((box, m.group(2), glyphs))
    return view, out


def check_boxes(svg, notes_only=True):
    view, found = texts(svg)
    x0, y0, w, h = view
    if not found:
        fail(f"{svg}: no texts")
    for box, title, _ in found:
        if box[0] < x0 or box[1] < y0 or box[2] > x0 + w or box[3] > y0 + h:
            fail(f"{svg}: the box {box} of '{title}' leaves the picture {view}")
    lines = [(b, t) for b, t, _ in found if len(t) > 12 or not notes_only]
    eps = 1e-6
    for i in range(len(lines)):
        for j in range(i + 1, len(lines)):
            a, b = lines[i][0], lines[j][0]
            if a[0] < b[2] - eps and b[0] < a[2] - eps and a[1] < b[3] - eps and b[1] < a[3] - eps:
                fail(f"{svg}: '{lines[i][1]}' and '{lines[j][1]}' overlap ({a} and {b})")
    return view, found


def gray(png):
    """The picture's pixels as rows of grey values (ImageMagick)."""
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True, capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", png, "-background", "white", "-flatten", "-colorspace", "Gray", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    return w, h, raw


def check_japanese(svg, work):
    view, found = texts(svg)
    png = os.path.join(work, "japanese.png")
    subprocess.run(["rsvg-convert", "--zoom", str(ZOOM), "-o", png, svg], check=True)
    w, h, raw = gray(png)
    x0, y0, vw, vh = view
    sx, sy = w / vw, h / vh
    wide = [(size, m, c) for _, _, glyphs in found for size, m, c in glyphs if ord(c[0]) > 0x3000]
    if len(wide) < 20:
        fail(f"{svg}: {len(wide)} full-width characters drawn, a Japanese note has far more")
    inks = {}
    for size, m, c in wide:
        cx, cy = (m[4] - x0) * sx, (m[5] - y0) * sy
        half = size * sx * 0.75  # the cell and a quarter cell each side: fonts place narrow full-width marks off centre
        top, bottom = int(cy - size * sy * 0.85), int(cy + size * sy * 0.1)
        left, right = int(cx - half * abs(m[0])), int(cx + half * abs(m[0]))
        ink = sum(1 for y in range(max(top, 0), min(bottom, h)) for x in range(max(left, 0), min(right, w))
                  if raw[y * w + x] < 192)
        if ink == 0:
            fail(f"{svg}: the character {c} draws nothing in its cell")
        inks.setdefault(c, set()).add(ink)
    if len({min(v) for v in inks.values()}) < len(inks) // 2:
        fail(f"{svg}: the characters {sorted(inks)} draw alike: the font has no glyphs for them")
    print(f"{svg}: {len(wide)} full-width characters, {len(inks)} different, each drawn in its cell")


def main(source, build):
    work = tempfile.mkdtemp(prefix="kq-notes-")
    try:
        root = os.path.join(work, "root")
        shutil.copytree(os.path.join(source, "share"), root)
        for example in ("section.kqs", "mass_notes.kqs"):
            r = subprocess.run([os.path.join(build, "bin", "kqhost"), os.path.join(source, "examples", example), root],
                               cwd=root, capture_output=True, text=True)
            if r.returncode != 0:
                fail(f"{example} ended with {r.returncode}:\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
        for svg in ("section_note.svg", "mass_notes_1.svg", "mass_notes_2.svg"):
            check_boxes(os.path.join(root, svg))
            print(f"{svg}: every text inside the picture, no two note lines overlap")
        check_japanese(os.path.join(root, "mass_notes_2.svg"), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
