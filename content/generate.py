#!/usr/bin/python3
"""Builds the sample game data into a folder:
    /usr/bin/python3 generate.py <output folder> [--stamp FILE] [--depfile FILE]

The text sources under td/ (sheets, upgrades, unlocks, levels) are copied as they are; every
picture is drawn here and every layer folder gets its "layers.xml". Sound effects and music are
synthesised here too (sound/synth.py; Ogg Vorbis through oggenc), and the bitmap fonts rendered
from DejaVu (art/fonts.py). The result lands in
<output folder>/td/... and is then checked (check.py); any error fails the run. The output is
the same on every run: all randomness is seeded.

<output folder>/td.manifest lists what the run wrote; a later run deletes the files it listed
that are no longer made (see art/output.py). --stamp names a file removed at the start and
written only after a successful check, so an interrupted or failed run is run again; --depfile
names a make-style dependency file of the stamp on every generated file except the copied text
sources (which the build lists as outputs), so deleting or changing one runs the generator again.
"""
import os
import sys
import time
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from art import effects_ptc, fonts, levels, towers, ui, units  # noqa: E402
from art import tutorial as tutorial_art  # noqa: E402
from art import hud as hud_art  # noqa: E402
from art import logos as logo_art  # noqa: E402
from art import board as board_art  # noqa: E402
from art import results as results_art  # noqa: E402
from art import shop as shop_art  # noqa: E402
from art import options as options_art  # noqa: E402
from art import select as select_art  # noqa: E402
from art import menus as menus_art  # noqa: E402
import levelgen  # noqa: E402
from sound import synth  # noqa: E402
from sound import tags as sound_tags  # noqa: E402
from art.draw import LayerFolder, fit  # noqa: E402
from art.output import ContentError, Output  # noqa: E402
import check  # noqa: E402
import anim  # noqa: E402

UNIT_FOLDERS = ("t1units", "t2units", "t3units")
TOWER_FOLDERS = ("artillery", "dart", "cannon", "support")


def text_sources():
    """The copied sources, "td/..." relative to this folder, sorted."""
    src = os.path.join(HERE, "td")
    out = []
    for dirpath, dirs, files in os.walk(src):
        dirs.sort()
        out.extend(os.path.relpath(os.path.join(dirpath, f), HERE).replace(os.sep, "/") for f in sorted(files))
    return out


def sheet_rows(path):
    """(img, psd) of every data row of a unit sheet."""
    for line in open(path, encoding="utf-8").read().split("\n"):
        cells = [c.strip(" \t") for c in line.split(";")]
        if len(cells) > 3 and cells[0] != "#":
            yield cells[2], cells[3]


def read_levels(sources):
    """Every level source, read and its art folder checked before anything is written."""
    out, arts = [], {}
    for rel in sources:
        if not (os.path.basename(rel).startswith("level_") and rel.endswith(".xml")):
            continue
        try:
            lv = levels.read_level(os.path.join(HERE, rel))
        except ContentError as e:
            raise ContentError("%s: %s" % (rel, e))
        except (ET.ParseError, AttributeError, KeyError, TypeError, ValueError) as e:
            raise ContentError("%s: cannot be read (%s: %s)" % (rel, type(e).__name__, e))
        if lv["art"] in arts:
            raise ContentError("%s: art folder %s is already drawn for %s" % (rel, lv["art"], arts[lv["art"]]))
        arts[lv["art"]] = rel
        out.append(lv)
    return out


def generated_levels(out, sources):
    """Writes the generated campaign levels; their art is drawn with the committed levels'."""
    problems = []
    rows = check.read_sheet(os.path.join(HERE, "td", "units_sheet.csv"), lambda where, text: problems.append(text))
    if problems:
        raise ContentError("td/units_sheet.csv: " + "; ".join(problems))
    fixed = {}
    for episode, level in levelgen.FIXED:
        rel = "td/level_%02d_%02d.xml" % (episode, level)
        if rel in sources:
            fixed[(episode, level)] = ET.parse(os.path.join(HERE, rel)).getroot()
    written = levelgen.build(out, rows, fixed)
    return [levels.read_level(os.path.join(out.root, rel)) for rel in written]


def generate(out, sources):
    """Draws and copies everything into `out` (an Output)."""
    level_art = read_levels(sources)
    level_art += generated_levels(out, sources)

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
    hud_art.build_hud(out)
    board_art.build_board(out)
    shop_art.build_shop(out, os.path.join(HERE, "td", "upgrades.xml"))
    options_art.build_options(out)
    select_art.build_episode_select(out)
    select_art.build_level_select(out)
    menus_art.build_menus(out)
    effects_ptc.build_effects(out, [os.path.join(HERE, "td", s + "_sheet.csv") for s in effects_ptc.SHEETS])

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
    results_art.build_results(out, HERE, portraits)
    tutorial_art.build_tutorial(out)

    for lv in level_art:
        levels.build_level_art(out, lv)
    synth.build_sounds(out)
    sound_tags.build_tag_sounds(out)
    fonts.build_fonts(out)
    anim.build_dialog_effects(out)
    logo_art.build_logos(out.root)
    logo_art.build_icon(out.root)

    # Copied last: the build lists these as outputs, and an output older than the generated
    # files the dependency file names would make the build run again every time.
    for rel in sources:
        out.copy(os.path.join(HERE, rel), rel)


def parse_args(argv):
    args, opts = [], {"--stamp": None, "--depfile": None}
    it = iter(argv[1:])
    for a in it:
        if a in opts:
            opts[a] = os.path.abspath(next(it, ""))
        else:
            args.append(a)
    if len(args) != 1 or "" in opts.values() or (opts["--depfile"] and not opts["--stamp"]):
        return None
    return args[0], opts["--stamp"], opts["--depfile"]


def main(argv):
    parsed = parse_args(argv)
    if not parsed:
        print("usage: generate.py <output folder> [--stamp FILE] [--depfile FILE]", file=sys.stderr)
        return 2
    root, stamp, depfile = parsed
    start = time.time()
    if stamp and os.path.exists(stamp):
        os.remove(stamp)
    sources = text_sources()
    out = Output(root)
    try:
        generate(out, sources)
    except BaseException as e:
        out.keep_unfinished()
        if isinstance(e, ContentError):
            print("content: error: %s" % e, file=sys.stderr)
            return 1
        raise
    removed = out.remove_stale()
    for rel in removed:
        print("content: removed %s (no longer generated)" % rel)

    errors = check.run(out.root)
    for e in errors:
        print("content check: " + e, file=sys.stderr)
    if errors:
        return 1
    if depfile:
        try:
            out.write_depfile(depfile, stamp, exclude=sources)
        except ContentError as e:
            print("content: error: %s" % e, file=sys.stderr)
            return 1
    if stamp:
        os.makedirs(os.path.dirname(stamp), exist_ok=True)
        with open(stamp, "w") as f:
            f.write("")
    print("content: generated into %s in %.1f s" % (os.path.join(out.root, "td"), time.time() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
