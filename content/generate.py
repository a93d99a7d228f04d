#!/usr/bin/python3
"""Builds the sample game data into a folder: /usr/bin/python3 generate.py <output folder>.

The text sources under td/ (sheets, upgrades, unlocks, levels) are copied as they are; every
picture is drawn here and every layer folder gets its "layers.xml". The result lands in
<output folder>/td/... and is then checked (check.py); any error fails the run. The output is
the same on every run: all randomness is seeded.
"""
import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from art import levels, towers, ui, units  # noqa: E402
from art.draw import LayerFolder, fit  # noqa: E402
import check  # noqa: E402

UNIT_FOLDERS = ("t1units", "t2units", "t3units")
TOWER_FOLDERS = ("artillery", "dart", "cannon", "support")


def text_sources():
    src = os.path.join(HERE, "td")
    for dirpath, _, files in os.walk(src):
        for f in sorted(files):
            yield os.path.relpath(os.path.join(dirpath, f), HERE)


def sheet_rows(path):
    """(img, psd) of every data row of a unit sheet."""
    for line in open(path, encoding="utf-8").read().split("\n"):
        cells = [c.strip(" \t") for c in line.split(";")]
        if len(cells) > 3 and cells[0] != "#":
            yield cells[2], cells[3]


def main(argv):
    if len(argv) != 2:
        print("usage: generate.py <output folder>", file=sys.stderr)
        return 2
    out = os.path.abspath(argv[1])
    start = time.time()
    # a level dropped from the sources must not linger in the output
    sources = set(text_sources())
    if os.path.isdir(os.path.join(out, "td")):
        for f in os.listdir(os.path.join(out, "td")):
            if f.startswith("level_") and f.endswith(".xml") and os.path.join("td", f) not in sources:
                os.remove(os.path.join(out, "td", f))
    for rel in sources:
        dst = os.path.join(out, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(os.path.join(HERE, rel), dst)

    portraits = {}
    for name in UNIT_FOLDERS:
        folder = LayerFolder(out, "td/units/" + name)
        for psd, spec in units.UNITS.items():
            if spec[0] == name:
                portraits[psd] = units.build_unit(folder, psd)
        folder.write()
    for name in TOWER_FOLDERS:
        folder = LayerFolder(out, "td/towers/" + name)
        for psd, spec in towers.TOWERS.items():
            if spec[0] == name:
                portraits[psd] = towers.build_tower(folder, psd)
        if name == "artillery":
            towers.build_fireball(folder)
        folder.write()
    ui.build_ui_parts(out, portraits)
    ui.build_effects(out)

    pictures = {}
    for sheet in ("towers", "units", "ammo"):
        for img, psd in sheet_rows(os.path.join(HERE, "td", sheet + "_sheet.csv")):
            if not img or img in pictures:
                continue
            if psd in portraits:
                pictures[img] = fit(portraits[psd], 48, 48)
            else:
                pictures[img] = ui.ammo_picture(os.path.splitext(os.path.basename(img))[0])
    ui.build_pictures(out, pictures)

    for rel in text_sources():
        if os.path.basename(rel).startswith("level_") and rel.endswith(".xml"):
            levels.build_level_art(out, os.path.join(HERE, rel))

    errors = check.run(out)
    for e in errors:
        print("content check: " + e, file=sys.stderr)
    if errors:
        return 1
    print("content: generated into %s in %.1f s" % (os.path.join(out, "td"), time.time() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
