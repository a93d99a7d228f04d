#!/usr/bin/python3
"""Checks the generated game data: python3 check.py <output folder>.

Reads only the output tree, the way the game reads it, and reports every broken reference:
XML that does not parse, layer entries without their picture (or with another size), sheet rows
that are not 48 columns, ids that name nothing (parents, ammo, pre-built towers, unlocks,
upgrade targets, wave units, spell projectiles), sprite sets the game asks for and cannot find,
spots on a road or out of the towers' reach, the level features the sample is meant to show,
every string key and sound tag the game asks for (and each sheet line's sound file), and
the header of every sound (sound/headers.py), the bitmap fonts (art/fonts.py), and every name
the table layer_names.csv says the code asks for (with no layout button the code does not handle).
Exit status 1 when anything is wrong.
"""
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

import anim  # noqa: E402

from PIL import Image

from art import effects_ptc
from art import fonts as font_files
from art import logos as logo_art
from art import results as results_art
from art import shop as shop_art
from art import options as options_art
from art import select as select_art
from art import menus as menus_art
from sound import headers as sound_headers

COLS = ["marker", "id", "img", "psd", "health", "strength", "r", "type", "air", "healer", "summon",
        "blocktower", "commander", "carrier", "ice", "stone", "straight", "speed", "cooldown", "aimed",
        "rotating", "dot", "aoe", "splash", "hold", "stun", "pierce", "level", "req", "levelid",
        "firesplash", "parent", "ammoid", "tierUpdates", "tierK", "cost", "tierCost", "fps", "onFire",
        "onAmmo", "onHit", "towerBoost", "timeout", "goldIncome", "teleport", "stars", "dropChance", "addons"]
TEXT_COLS = {"marker", "img", "psd", "onFire", "onAmmo", "onHit", "addons"}
FLOAT_COLS = {"health", "strength", "r", "speed", "cooldown", "tierK", "cost", "tierCost", "fps", "timeout"}
ADDONS = {"dot", "aimed", "splash", "firesplash", "stun", "towerBoost", "goldIncome", "teleportEnemy", "air", "stars1", "stars2"}
SPRITE_FOLDERS = ["td/units/t1units", "td/units/t2units", "td/units/t3units", "td/towers/artillery",
                  "td/towers/dart", "td/towers/cannon", "td/towers/support", "td/data/ui_parts"]
# Sets played through a named group: the player's clock wraps by the set's own layers, so
# the set has as many of them as the group has frames.
PLAYED_GROUPS = [("td/tower3_1b", "fire")]
NAMED_SETS = ["td/enemy_spot", "td/spell_cast", "td/mob_dot", "td/mob_heal", "td/disabletower", "td/crystall"]
UI_FRAMES = (["ui/brush", "ui/radius", "ui/radius_boost", "ui/power_boost", "ui/power_buff", "ui/lvl2", "ui/lvl3",
              "ui/sell", "ui/buy_spot", "ui/bar", "ui/l1", "ui/l2", "ui/l3", "ui/wave_hint", "ui/context_money", "ui/context_gem",
              "ui/immune", "ui/money"] + ["ui/tower_%02d" % i for i in range(1, 13)] +
             ["ui/" + a for a in ("acid_01", "beam_01", "aoe_01", "burn_01", "dazed_01", "hammer_01", "money_01",
                                  "portal_01", "wing_01", "might_01", "might_02")])
ICON_TOWER_IDS = [10000, 10001, 10002, 10100, 10200, 20000, 20001, 20002, 20100, 20200,
                  30000, 30001, 30002, 30100, 30200, 40000, 40001, 40002, 40100, 40200]
SPOT_PARAMS = ["cost_gold", "cost_real", "type", "radius_mult", "damage_mult", "income_mult", "tower_id"]
UPGRADE_ATTRS = {"cost", "strength", "radius", "cooldown", "goldIncome", "speed", "maxHP", "enemyCost", "startBudget"}
SCREEN = (1024, 768)
# The shortest tower reach is the flame's 110 px (half its r); a spot farther from every road
# than this would hold towers that hardly ever fire.
MAX_SPOT_TO_ROAD = 100


class Report:
    def __init__(self, root):
        self.root = os.path.join(root, "")
        self.errors = []

    def __call__(self, where, text):
        self.errors.append("%s: %s" % (where.replace(self.root, ""), text))


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


# ------------------------------------------------------------------ layer folders

def read_layers(root, rel, err, places=False, leaf_case=False):
    """The entries of a layer folder in file order, each checked against its picture. With
    `places`, an entry may lack one (a place the game writes a text into); with `leaf_case`,
    the last part of a name may carry capitals (window texts are keyed by it)."""
    path = os.path.join(root, rel, "layers.xml")
    if not os.path.isfile(path):
        err(rel, "no layers.xml")
        return []
    try:
        doc = ET.parse(path).getroot()
    except ET.ParseError as e:
        err(path, "does not parse: %s" % e)
        return []
    if doc.tag != "Layers":
        err(path, "root is not Layers")
    out, seen = [], set()
    for i, l in enumerate(doc):
        name = l.get("name")
        if l.tag != "Layer" or not name:
            err(path, "entry %d is not a named Layer" % i)
            continue
        checked = name.rpartition("/")[0] if leaf_case else name
        if checked != checked.lower():
            err(path, "%s: names must be lower-case (listings compare lower-cased prefixes)" % name)
        if name in seen:
            err(path, "%s: repeated" % name)
        seen.add(name)
        try:
            x, y, w, h = (int(l.get(k)) for k in ("x", "y", "width", "height"))
            int(l.get("opacity")), int(l.get("ind"))
        except (TypeError, ValueError):
            err(path, "%s: x, y, width, height, opacity, ind must be integers" % name)
            continue
        png = os.path.join(root, rel, name + ".png")
        if not os.path.isfile(png):
            if not places:
                err(path, "%s: picture %s missing" % (name, png))
        else:
            with Image.open(png) as im:
                if im.size != (w, h):
                    err(path, "%s: picture is %dx%d, entry says %dx%d" % (name, im.width, im.height, w, h))
        out.append(dict(name=name, x=x, y=y, w=w, h=h))
    return out


def group(entries, subpath, grp):
    """The frames the game's set loader reads for a group (non-recursive, file order)."""
    parts = [p for p in (subpath, grp) if p]
    prefix = "/".join(parts).lower() + "/" if parts else ""
    return [e for e in entries if e["name"].lower().startswith(prefix) and "/" not in e["name"][len(prefix):]]


def subfolders(entries):
    return sorted({e["name"].split("/")[0] for e in entries if "/" in e["name"]})


# ------------------------------------------------------------------ sheets

def read_sheet(path, err):
    rows = []
    if not os.path.isfile(path):
        err(path, "missing")
        return rows
    text = open(path, encoding="utf-8").read()
    lines = [l for l in text.split("\n") if l.strip(" \t")]
    if not lines or lines[0].split(";")[0].strip(" \t") != "#":
        err(path, "the first row must be a '#' header row")
    for n, line in enumerate(lines, 1):
        if "\r" in line:
            err(path, "line %d: carriage return" % n)
        cells = [c.strip(" \t") for c in line.replace(",", ".").split(";")]
        if cells[0] == "#":
            if n == 1 and len(cells) != 48:
                err(path, "header row has %d columns" % len(cells))
            continue
        if len(cells) != 48:
            err(path, "line %d: %d columns, not 48" % (n, len(cells)))
            continue
        row = dict(zip(COLS, cells))
        row["_line"] = n
        for c in COLS[1:]:
            if c in TEXT_COLS:
                continue
            try:
                row[c] = float(row[c]) if c in FLOAT_COLS else int(row[c])
            except ValueError:
                err(path, "line %d: %s = %r is not a number" % (n, c, row[c]))
                row[c] = 0
        if "," in line:
            err(path, "line %d: ',' (the reader turns every comma into '.')" % n)
        rows.append(row)
    return rows


def check_sheets(root, err, sets):
    sheets = {}
    for name in ("towers", "units", "ammo"):
        sheets[name] = read_sheet(os.path.join(root, "td", name + "_sheet.csv"), err)
    protos, order = {}, []
    for name, rows in sheets.items():
        tops = {}
        for r in rows:
            where = "td/%s_sheet.csv line %d" % (name, r["_line"])
            r["_sheet"] = name
            if r["id"] in protos:
                err(where, "id %d already used" % r["id"])
            protos[r["id"]] = r
            if r["parent"] == -1:
                tops[r["id"]] = r
                r["_children"] = []
            elif r["parent"] in tops:
                tops[r["parent"]]["_children"].append(r)
            else:
                err(where, "parent %d is no earlier top-level row of this sheet" % r["parent"])
            if (r["type"] == 1) != (name == "towers"):
                err(where, "type 1 is for tower rows only")
            for a in filter(None, r["addons"].split(".")):
                if a not in ADDONS:
                    err(where, "unknown addon %r (one keyword per cell: commas become '.')" % a)
            if r["img"] and not os.path.isfile(os.path.join(root, "td", r["img"])):
                err(where, "img td/%s missing" % r["img"])
            if r["psd"] and ("td/" + r["psd"]) not in sets:
                err(where, "sprite set td/%s not found" % r["psd"])
            if name != "ammo" and not r["psd"]:
                err(where, "no psd")
    # a prototype's set is found by its psd or by its img path: two rows with one img and
    # different psd would share the first one's set
    imgs = {}
    for r in protos.values():
        if r["img"]:
            other = imgs.setdefault(r["img"], r)
            if other["psd"] != r["psd"]:
                err("td/%s_sheet.csv line %d" % (r["_sheet"], r["_line"]), "img shared with id %d of another psd" % other["id"])
    for r in protos.values():
        where = "td/%s_sheet.csv line %d" % (r["_sheet"], r["_line"])
        if r["ammoid"] != -1 and (r["ammoid"] not in protos or protos[r["ammoid"]]["_sheet"] != "ammo"):
            err(where, "ammoid %d is no ammo row" % r["ammoid"])
        if r["_sheet"] == "towers" and r["strength"] != -1 and r["ammoid"] == -1:
            err(where, "an attacking tower needs ammo")
        if r["summon"] and r["ammoid"] == -1:
            err(where, "a summoner needs its portal's ammo row")
    for r in sheets["towers"]:
        if r["parent"] == -1:
            levels = {0} | {c["levelid"] for c in r["_children"]}
            for c in r["_children"]:
                if c["req"] not in levels or c["req"] >= c["levelid"]:
                    err("td/towers_sheet.csv line %d" % c["_line"], "req %d is no lower level of the family" % c["req"])
    for r in sheets["units"]:
        if r["parent"] == -1 and sorted(c["levelid"] for c in r["_children"]) != [1, 2]:
            err("td/units_sheet.csv line %d" % r["_line"], "unit %d needs the variants levelid 1 and 2" % r["id"])
    for tid in ICON_TOWER_IDS:
        if tid not in protos or protos[tid]["_sheet"] != "towers":
            err("td/towers_sheet.csv", "tower %d missing" % tid)
    must = {0: "the portal's unit", 11: "the carrier's brood", 31: "the wyvern (shadow)", 33: "the dragon (shadow)"}
    for uid, what in must.items():
        if uid not in protos or protos[uid]["_sheet"] != "units":
            err("td/units_sheet.csv", "unit %d (%s) missing" % (uid, what))
    for uid in (31, 33):
        if uid in protos and protos[uid]["air"] != 1:
            err("td/units_sheet.csv", "unit %d must fly" % uid)
    flame = sets.get("td/" + protos[2003]["psd"], ([], "")) if 2003 in protos else ([], "")
    if not group(flame[0], flame[1], "fire") or not group(flame[0], flame[1], ""):
        err("td/ammo_sheet.csv", "ammo 2003 (flame) needs a sprite set with own frames and a fire group")
    if 3004 not in protos or not protos[3004]["towerBoost"]:
        err("td/ammo_sheet.csv", "prototype 3004 (tower boost) missing")
    flags = {k: any(r[k] for r in protos.values()) for k in ("healer", "summon", "carrier", "ice", "stone", "straight", "blocktower")}
    for k, v in flags.items():
        if not v:
            err("td/units_sheet.csv", "no unit is %s" % k)
    # sprite sets of units and towers
    for r in protos.values():
        sp = sets.get("td/" + r["psd"]) if r["psd"] else None
        if not sp or r["_sheet"] == "ammo":
            continue
        ent, sub = sp
        where = "td/%s (id %d)" % (r["psd"], r["id"])
        if r["_sheet"] == "units":
            for g in ("walk", "death", ""):
                if not group(ent, sub, g):
                    err(where, "group %r is empty" % g)
            if (r["healer"] or r["summon"]) and not group(ent, sub, "special"):
                err(where, "casters need a special group")
        else:
            if not group(ent, sub, "base_point"):
                err(where, "no base_point")
            if r["rotating"]:
                if len(group(ent, sub, "")) != 128 or len(group(ent, sub, "s_point")) != 32:
                    err(where, "a rotating tower needs 128 own frames and 32 s_point frames")
            else:
                if not group(ent, sub, "blast") or not group(ent, sub, "idle"):
                    err(where, "blast and idle must not be empty")
                if r["teleport"] and not group(ent, sub, "s_point"):
                    err(where, "a teleport tower needs its s_point")
    return protos


# ------------------------------------------------------------------ small files

def check_setup(root, err):
    path = os.path.join(root, "td/setup_sheet.csv")
    if not os.path.isfile(path):
        return err(path, "missing")
    tok = open(path).read().strip(" \t\n").split(";")
    if len(tok) != 2 or not re.fullmatch(r"\d+", tok[0]) or not re.fullmatch(r"\d+(\.\d+)?", tok[1]):
        err(path, "must be startGems;sellRatio with a decimal point")


def check_spells(root, err, protos):
    path = os.path.join(root, "td/spells_sheet.csv")
    if not os.path.isfile(path):
        return err(path, "missing")
    ids = set()
    for n, line in enumerate(open(path).read().split("\n"), 1):
        line = line.strip(" \t")
        if not line:
            continue
        c = line.split(";")
        if c[0] == "#":
            continue
        if len(c) != 5:
            err(path, "line %d: 5 columns expected" % n)
            continue
        pid, sid = int(c[1]), int(c[4])
        if pid not in protos or protos[pid]["_sheet"] != "ammo":
            err(path, "line %d: projectile %d is no ammo row" % (n, pid))
        for img in (c[2], c[3]):
            if not os.path.isfile(os.path.join(root, img)):
                err(path, "line %d: %s missing" % (n, img))
        if sid in ids or not 0 <= sid <= 4:
            err(path, "line %d: spell id %d repeated or outside 0..4" % (n, sid))
        ids.add(sid)
    return ids


def check_upgrades(root, err, protos):
    path = os.path.join(root, "td/upgrades.xml")
    try:
        doc = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        return err(path, "unreadable: %s" % e)
    ids = set()
    for u in doc.findall("upgrade"):
        uid = int(u.get("id", "0"))
        where = "%s upgrade %d" % (path, uid)
        if uid in ids:
            err(where, "repeated id")
        ids.add(uid)
        if int(u.get("section", "-1")) not in (0, 1, 2) or not u.get("icon"):
            err(where, "section 0..2 and an icon are required")
        un = u.find("unlock")
        if un is None or un.get("episode") is None or un.get("level") is None:
            err(where, "no unlock episode/level")
        targets = [int(t.get("id")) for t in u.findall("targets/target")]
        if not targets:
            err(where, "no targets")
        if -1 in targets and targets != [-1]:
            err(where, "a global upgrade targets -1 alone")
        for t in targets:
            if t != -1 and t not in protos:
                err(where, "target %d is no prototype" % t)
        steps = u.findall("steps/step")
        if not 1 <= len(steps) <= 5:
            err(where, "1 to 5 steps")
        for s in steps:
            if not all(re.fullmatch(r"-?\d+", s.get(k) or "") for k in ("cost_g", "cost_r")):
                err(where, "step prices cost_g and cost_r must be integers")
            for p in s.findall("attributes/param"):
                if p.get("name") not in UPGRADE_ATTRS:
                    err(where, "unknown attribute %r" % p.get("name"))
                if not re.fullmatch(r"-?\d+(\.\d+)?", p.get("value") or ""):
                    err(where, "%s: value is not a number" % p.get("name"))
                if (targets == [-1]) != (p.get("name") in ("maxHP", "enemyCost", "startBudget")):
                    err(where, "%s does not fit its targets" % p.get("name"))


def check_unlocks(root, err, protos, levels):
    path = os.path.join(root, "td/unlocks.csv")
    if not os.path.isfile(path):
        return err(path, "missing")
    keys, towers_seen, new_tower_later = [], set(), False
    for n, line in enumerate(open(path).read().split("\n"), 1):
        line = line.strip(" \t").replace(" ", "")
        if not line:
            continue
        c = line.split(";")
        # a level that brings nothing new has a line without ids (and no unlock message)
        if len(c) != 3 or (not c[2] and not keys):
            err(path, "line %d: episode;level;id,id,..." % n)
            continue
        key = (int(c[0]), int(c[1]))
        if keys and key <= keys[-1]:
            err(path, "line %d: lines must ascend" % n)
        keys.append(key)
        ids = [int(i) for i in c[2].split(",")] if c[2] else []
        for i in ids:
            if i != -1 and i not in protos:
                err(path, "line %d: id %d is no prototype" % (n, i))
        tops = {i for i in ids if i in protos and protos[i]["_sheet"] == "towers" and protos[i]["parent"] == -1}
        if len(keys) == 1 and not tops:
            err(path, "the first line must unlock starting towers")
        if len(keys) > 1 and tops - towers_seen:
            new_tower_later = True
        towers_seen |= tops
    if not new_tower_later:
        err(path, "no later line adds a tower")
    for key in levels:
        if key not in keys:
            err(path, "no line for level file (episode %d, level %d)" % key)
    for key in keys:
        if key not in levels:
            err(path, "line for (episode %d, level %d) but no level file" % key)


def check_campaign(root, err, protos, levels):
    """The generated levels follow the campaign's rules; the difficulty figures (recomputed from
    the files, the hand-made levels included) rise within each episode and episode 2 starts
    above the middle of episode 1; the shop offers five tower upgrades from the first level on,
    no level presents more than two unlocks and episode 2 opens everything."""
    import levelgen
    units = [r for r in protos.values() if r["_sheet"] == "units"]
    stats, variants = levelgen.unit_table(units)
    figures, roots = {}, {}
    for (e, l), path in sorted(levels.items()):
        try:
            roots[(e, l)] = ET.parse(path).getroot()
        except ET.ParseError:
            continue  # reported with the level
        figures[(e, l)] = levelgen.difficulty(roots[(e, l)], stats, variants)
        if figures[(e, l)] is None:
            err(os.path.relpath(path, root), "no difficulty figure (a unit or a spawn road is missing)")
    recorded = {}
    path = os.path.join(root, "td/difficulty.csv")
    for line in open(path).read().split("\n")[1:] if os.path.isfile(path) else []:
        c = line.split(";")
        if len(c) == 3:
            recorded[(int(c[0]) - 1, int(c[1]) - 1)] = float(c[2])
    for key, f in figures.items():
        if f is not None and (key not in recorded or abs(recorded[key] - f) > 1e-3):
            err(path, "level (%d, %d): recorded figure %s, the file gives %.4f" % (key + (recorded.get(key), f)))
    for episode in sorted({e for e, _ in figures}):
        row = [(l, figures[(episode, l)]) for e, l in sorted(figures) if e == episode and figures[(e, l)] is not None]
        for (l0, f0), (l1, f1) in zip(row, row[1:]):
            if not f1 > f0:
                err("td/level_%02d_%02d.xml" % (episode + 1, l1 + 1),
                    "difficulty %.3f does not rise above level %d's %.3f" % (f1, l0 + 1, f0))
    first = sorted(f for (e, _), f in figures.items() if e == 0 and f is not None)
    # The hand-made first level of episode 2 is easier than that; its generated levels are not.
    later = [f for (e, l), f in sorted(figures.items()) if e == 1 and (1, l) not in HAND_MADE and f is not None]
    if first and later:
        middle = (first[(len(first) - 1) // 2] + first[len(first) // 2]) / 2
        if not later[0] > middle:
            err("td", "episode 2 starts at difficulty %.3f, not above the middle of episode 1 (%.3f)" % (later[0], middle))
    for key, doc in sorted(roots.items()):
        if key in HAND_MADE:
            continue
        where = "td/level_%02d_%02d.xml" % (key[0] + 1, key[1] + 1)
        waves = [w for w in doc.find("waves") if len(w)]
        spots = doc.find("spots").findall("spot")
        spawns = [p for p in doc.find("points") if any(q.get("name") == "spawn" and q.get("value") == "1" for q in p)]
        if not 6 <= len(waves) <= 20:
            err(where, "%d waves (6 to 20)" % len(waves))
        if not 8 <= len(spots) <= 16:
            err(where, "%d spots (8 to 16)" % len(spots))
        if not 1 <= len(spawns) <= 3:
            err(where, "%d spawn points (1 to 3)" % len(spawns))
        if not any(float(q.get("value")) > 0 for s in spots for q in s if q.get("name") in ("cost_gold", "cost_real")):
            err(where, "no spot locked behind gold or gems")
    # one new unit kind at a time over the generated levels of episode 1
    seen = None
    for key in sorted(k for k in roots if k[0] == 0 and k not in HAND_MADE):
        kinds = {int(u.get("id")) for w in roots[key].find("waves") for u in w}
        if seen is not None and len(kinds - seen) > 1:
            err("td/level_%02d_%02d.xml" % (key[0] + 1, key[1] + 1), "brings %d new unit kinds" % len(kinds - seen))
        seen = kinds if seen is None else seen | kinds
    unlocks = os.path.join(root, "td/unlocks.csv")
    lines = [l.replace(" ", "").split(";") for l in open(unlocks).read().split("\n") if l.strip()] if os.path.isfile(unlocks) else []
    start = {int(i) for c in lines[:1] if len(c) == 3 and c[2] for i in c[2].split(",")}
    for c in lines:
        if len(c) == 3 and c[0] == "1" and c[2] != "-1":
            err(unlocks, "episode 2 line %s opens less than everything" % c[1])
        # each id is a message with its own "ok" before the first wave
        shown = [i for i in c[2].split(",") if i and i != "-1"] if len(c) == 3 else []
        if len(shown) > 2:
            err(unlocks, "episode %s level %s presents %d unlocks (at most 2)" % (int(c[0]) + 1, int(c[1]) + 1, len(shown)))
    try:
        ups = ET.parse(os.path.join(root, "td/upgrades.xml")).getroot().findall("upgrade")
    except (ET.ParseError, OSError):
        ups = []
    offered = [u for u in ups if u.get("section") == "0"
               and any(int(t.get("id")) in start or t.get("id") == "-1" for t in u.findall("targets/target"))]
    if len(offered) < 5:
        err(os.path.join(root, "td/upgrades.xml"), "%d tower upgrades with the first level's unlocks (the shop needs 5)" % len(offered))


HAND_MADE = {(0, 0), (0, 1), (1, 0)}


# ------------------------------------------------------------------ strings and sound tags

# Keys the game asks for by name; the ones built at run time come from the data.
STRING_KEYS = ["game_caption", "game_wave", "game_incoming", "game_nextwave", "game_win", "game_lose", "episode",
               "diff_easy", "diff_normal", "diff_hard", "game_kill_score", "game_combo_bonus", "game_life_bonus",
               "game_total_score", "gems", "game_best_score", "splash_skip", "tutorial_skip_label",
               "tutorial_skip_message", "tutorial_skip_caption", "profiles_maxcount", "profiles_error",
               "profiles_caption", "profiles_select", "empty_profile", "default_player", "profile_edit_caption",
               "profile_delete_message", "profile_delete_caption", "greet_1", "greet_2", "unnamed_player",
               "episodes_caption", "shop", "shop_tab_0", "shop_tab_1", "shop_tab_2", "test", "unlock_caption", "unlock_button", "ingame_caption",
               "options_caption", "options_window_add", "options_fs"]
# Tags built from prototype ids, by the sheet that holds the id.
PROTO_TAGS = {"towers": ("tower%dshot",), "units": ("enemy%dhit", "enemy%ddie"), "ammo": ("ammo%dhit",)}
SOUND_TAGS = ["simple", "buildTower", "sellTower", "upgradeTower", "buySpot", "context_in", "context_out",
              "teleportEnemy", "winSound", "loseSound"]


def game_text(data):
    """Bytes as the game's text reader gives them: a leading UTF-8 BOM dropped, up to the first NUL."""
    if data[:3] == b"\xef\xbb\xbf":
        data = data[3:]
    return data.split(b"\0", 1)[0]


def read_strings(path, err):
    """key -> text as the game's table reads "td/strings.csv"; the file must be UTF-8 with a BOM."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:3] != b"\xef\xbb\xbf":
        err(path, "does not start with a UTF-8 byte-order mark")
    if b"\0" in data:
        err(path, "holds a NUL byte (the game reads only up to it)")
    table = {}
    for n, line in enumerate(game_text(data).split(b"\n"), 1):
        line = line.strip(b" \t")
        if not line:
            continue
        try:
            fields = [f.strip(b" \t").decode("utf-8") for f in line.split(b";")]
        except UnicodeDecodeError:
            err(path, "line %d: not UTF-8" % n)
            continue
        if len(fields) < 2 or not fields[0].strip("\r"):
            err(path, "line %d: not key;text" % n)
            continue
        text = fields[1][:-1] if fields[1].endswith("\r") else fields[1]
        if fields[0] in table:
            err(path, "line %d: key %s repeated" % (n, fields[0]))
        table[fields[0]] = text
    return table


def check_strings(root, err, levels):
    """Every key the game asks for, by name or built from the sample data, has a text."""
    path = os.path.join(root, "td/strings.csv")
    if not os.path.isfile(path):
        return err(path, "missing")
    table = read_strings(path, err)
    keys = list(STRING_KEYS) + ["episode%d" % e for e in sorted({e for e, _ in levels})]
    unlocks = os.path.join(root, "td/unlocks.csv")
    for line in open(unlocks).read().split("\n") if os.path.isfile(unlocks) else []:
        c = line.replace(" ", "").split(";")
        if len(c) == 3 and c[2]:
            keys += ["unlock_%s" % i for i in c[2].split(",") if i != "-1"]
    try:
        for u in ET.parse(os.path.join(root, "td/upgrades.xml")).getroot().findall("upgrade"):
            uid = u.get("id")
            keys += ["upgrade_%s_name" % uid, "upgrade_%s_complete" % uid]
            keys += ["upgrade_%s_step%d" % (uid, n) for n in range(len(u.findall("steps/step")))]
    except (ET.ParseError, OSError):
        pass  # reported by check_upgrades
    for key in dict.fromkeys(keys):
        if key not in table:
            err(path, "no text for key %s" % key)
        elif not table[key].strip() or table[key] == "???":
            err(path, "key %s has no real text" % key)


def check_tutorial(root, err):
    """The tutorial script: every step complete, its texts in the strings, its folder drawn
    with a place for each text; the skip container with its two frames."""
    path = os.path.join(root, "td/tutorial.xml")
    if not os.path.isfile(path):
        return err(path, "missing")
    try:
        steps = ET.parse(path).getroot().findall("step")
    except ET.ParseError:
        return  # reported with every XML file
    strings = os.path.join(root, "td/strings.csv")
    table = read_strings(strings, err) if os.path.isfile(strings) else {}
    names = {e["name"] for e in read_layers(root, "td/data/tutorial", err, places=True)}
    ids = set()
    for step in steps:
        sid, show = step.get("id"), step.find("show")
        where = "%s: step %s" % (path, sid)
        if sid in ids:
            err(where, "repeated")
        ids.add(sid)
        if not step.get("activate") or not step.get("complete") or step.find("condition") is None:
            err(where, "needs activate, complete and condition")
        if show is None or not show.get("folder"):
            err(where, "needs a show folder")
            continue
        if not any(n.startswith(show.get("folder") + "/") for n in names):
            err(where, "folder %s has no pictures" % show.get("folder"))
        for text in show.findall("text"):
            if text.get("string") not in table:
                err(where, "no text for key %s" % text.get("string"))
            if text.get("place") not in names:
                err(where, "no place %s in td/data/tutorial" % text.get("place"))
    skip = {e["name"] for e in read_layers(root, "td/data/tutorial/skip", err)}
    for frame in ("button/b4_over", "button/b4_normal"):
        if frame not in skip:
            err("td/data/tutorial/skip", "%s missing" % frame)


def check_sound_sheet(root, err, protos, spell_ids):
    """Every tag the game plays has a sheet line whose sound file exists; so has every line."""
    path = os.path.join(root, "td/sounds_sheet.csv")
    if not os.path.isfile(path):
        return err(path, "missing")
    with open(path, "rb") as f:
        text = game_text(f.read()).decode("utf-8", "replace").strip(" \t")
    playable = set()
    for n, line in enumerate(text.split("\n"), 1):
        line = line.replace(" ", "").strip("\t")
        if not line:
            continue
        c = line.split(";")
        if c[0].startswith("#"):
            continue
        if len(c) != 5 or not c[1]:
            err(path, "line %d: tag;file;volume;group;int expected" % n)
            continue
        if not any(os.path.isfile(os.path.join(root, "td/data/sound", c[1] + ext)) for ext in ("", ".ogg", ".wav")):
            err(path, "line %d: td/data/sound/%s missing" % (n, c[1]))
            continue
        if c[0] in playable:
            err(path, "line %d: tag %s repeated (only its first line plays)" % (n, c[0]))
        playable.add(c[0])
    tags = list(SOUND_TAGS) + ["spell%d" % s for s in sorted(spell_ids or ())]
    for pid, row in sorted(protos.items()):
        tags += [t % pid for t in PROTO_TAGS.get(row["_sheet"], ())]
    for tag in tags:
        if tag not in playable:
            err(path, "no sound for tag %s" % tag)


# ------------------------------------------------------------------ levels

def bezier(p0, a, p1, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * t * u * a[0] + t * t * p1[0], u * u * p0[1] + 2 * t * u * a[1] + t * t * p1[1])


def params(el):
    return {p.get("name"): float(p.get("value")) for p in el}


def count_shortest(points, links, start, goal):
    """Dijkstra in 32-bit floats over straight distances; returns (distance, number of shortest
    paths) so a fork of two equal routes shows as 2."""
    nb = {pid: [] for pid in points}
    for s, e, _ in links:
        w = f32(math.sqrt(f32(f32((points[e][0] - points[s][0]) ** 2) + f32((points[e][1] - points[s][1]) ** 2))))
        nb[s].append((e, w))
        nb[e].append((s, w))
    dist = {pid: float("inf") for pid in points}
    ways = {pid: 0 for pid in points}
    dist[start], ways[start] = 0.0, 1
    todo = set(points)
    while todo:
        cur = min(todo, key=lambda p: dist[p])
        todo.discard(cur)
        if dist[cur] == float("inf"):
            break
        for m, w in nb[cur]:
            d = f32(dist[cur] + w)
            if d < dist[m]:
                dist[m], ways[m] = d, ways[cur]
            elif d == dist[m] and m in todo:
                ways[m] += ways[cur]
    return dist[goal], ways[goal]


def check_level(root, path, err, protos, level1):
    where = os.path.relpath(path, root)
    try:
        doc = ET.parse(path).getroot()
    except ET.ParseError as e:
        return err(where, "does not parse: %s" % e)
    if doc.tag != "map":
        return err(where, "root is not map")
    li = doc.findtext("li") or ""
    # the game takes the folder after the last "/td/data/"; the generator draws only plain names
    name = li[li.rfind("/td/data/") + len("/td/data/"):] if "/td/data/" in li else ""
    if not re.fullmatch(r"[a-z0-9_]+/", name):
        err(where, "li must end in /td/data/<name>/ with <name> of a-z, 0-9 and _")
    else:
        art = "td/data/" + name.rstrip("/")
        layers = read_layers(root, art, err)
        bg = [l for l in layers if l["name"] == "bg"]
        if not bg or (bg[0]["w"], bg[0]["h"]) != SCREEN:
            err(art, "no 1024x768 background 'bg'")
        if not [l for l in layers if l["name"].startswith("fx/")]:
            err(art, "no fx layers")
    try:
        int(doc.findtext("budget"))
    except (TypeError, ValueError):
        err(where, "budget is not an integer")
    points, prm = {}, {}
    for p in doc.find("points"):
        pid = int(p.get("id"))
        if pid in points:
            err(where, "point %d repeated" % pid)
        points[pid] = (float(p.get("x")), float(p.get("y")))
        prm[pid] = params(p)
        if not (0 <= points[pid][0] <= SCREEN[0] and 0 <= points[pid][1] <= SCREEN[1]):
            err(where, "point %d outside the screen" % pid)
    goals = [p for p in points if prm[p].get("goal") == 1]
    spawns = [p for p in points if prm[p].get("spawn") == 1]
    if len(goals) != 1 or not spawns:
        return err(where, "one goal and at least one spawn are required")
    links = []
    for l in doc.find("links"):
        s, e = int(l.get("sid")), int(l.get("eid"))
        a = (float(l.get("anchor_x")), float(l.get("anchor_y")))
        if s not in points or e not in points:
            err(where, "link %d-%d names a missing point" % (s, e))
            continue
        if not (0 <= a[0] <= SCREEN[0] and 0 <= a[1] <= SCREEN[1]):
            err(where, "link %d-%d: anchor outside the screen" % (s, e))
        links.append((s, e, a))
    goal = goals[0]
    for s in spawns:
        d, _ = count_shortest(points, links, s, goal)
        if d == float("inf"):
            err(where, "spawn %d does not reach the goal" % s)
    road = []
    for s, e, a in links:
        for i in range(41):
            road.append(bezier(points[s], a, points[e], i / 40))
    spots = []
    for sp in doc.find("spots"):
        if sp.tag != "spot":
            err(where, "only spot elements in spots")
            continue
        x, y = float(sp.get("x")), float(sp.get("y"))
        pr = params(sp)
        i = len(spots)
        for k in SPOT_PARAMS:
            if k not in pr:
                err(where, "spot #%d lacks %s" % (i, k))
        pr = {k: pr.get(k, 0.0) for k in SPOT_PARAMS}
        if not (32 <= x <= SCREEN[0] - 32 and 32 <= y <= SCREEN[1] - 32):
            err(where, "spot #%d not wholly on the screen" % i)
        to_road = min(math.dist((x, y), q) for q in road)
        if to_road < 56:
            err(where, "spot #%d lies on a road" % i)
        if to_road > MAX_SPOT_TO_ROAD:
            err(where, "spot #%d is %.0f px from the nearest road (at most %d: towers must reach it)"
                % (i, to_road, MAX_SPOT_TO_ROAD))
        for j, (ox, oy, _) in enumerate(spots):
            if math.dist((x, y), (ox, oy)) < 66:
                err(where, "spots #%d and #%d overlap" % (j, i))
        if pr["type"] not in (0, 1, 2) or pr["cost_gold"] < 0 or pr["cost_real"] < 0:
            err(where, "spot #%d: bad type or cost" % i)
        for k in ("radius_mult", "damage_mult", "income_mult"):
            if pr[k] <= 0:
                err(where, "spot #%d: %s must be positive" % (i, k))
        t = int(pr["tower_id"])
        if t:
            if t not in protos or protos[t]["_sheet"] != "towers" or protos[t]["parent"] != -1:
                err(where, "spot #%d: tower_id %d is no top-level tower" % (i, t))
            if pr["cost_gold"] or pr["cost_real"]:
                err(where, "spot #%d: a pre-built tower stands on a free spot" % i)
        spots.append((x, y, pr))
    if not spots:
        err(where, "no spots")
    # waves
    waves = doc.find("waves")
    kept = []
    for w in (waves if waves is not None else []):
        entries = list(w)
        if not entries:
            err(where, "a wave without entries is dropped (and shifts 'linked' indices)")
            continue
        sp = int(w.get("spawn", "0"))
        if sp != -1 and sp not in points:
            err(where, "wave %d: spawn %d is no point" % (len(kept), sp))
        elif sp != -1 and count_shortest(points, links, sp, goal)[0] == float("inf"):
            err(where, "wave %d: spawn %d does not reach the goal" % (len(kept), sp))
        linked = int(w.get("linked", "-1"))
        if linked != -1 and not 0 <= linked < len(kept):
            err(where, "wave %d: linked %d names no earlier wave" % (len(kept), linked))
        for e in entries:
            uid, up = int(e.get("id")), int(e.get("upgrade", "0"))
            u = protos.get(uid)
            if not u or u["_sheet"] != "units" or u["parent"] != -1:
                err(where, "wave %d: unit %d is no top-level unit" % (len(kept), uid))
                continue
            if up < 1 or (up > 1 and up - 1 not in [c["levelid"] for c in u["_children"]]):
                err(where, "wave %d: unit %d has no variant for upgrade %d" % (len(kept), uid, up))
            if u["carrier"] and up > 1 and up - 1 not in [c["levelid"] for c in protos[11]["_children"]]:
                err(where, "wave %d: the brood of carrier upgrade %d is missing" % (len(kept), up))
        kept.append(w)
    if not kept:
        err(where, "no waves")
    if level1:
        kinds = {"free": lambda p: p["cost_gold"] == 0 and p["cost_real"] == 0,
                 "gold": lambda p: p["cost_gold"] > 0 and p["cost_real"] == 0,
                 "gems": lambda p: p["cost_gold"] == 0 and p["cost_real"] > 0,
                 "gold and gems": lambda p: p["cost_gold"] > 0 and p["cost_real"] > 0,
                 "pre-built tower": lambda p: p["tower_id"] != 0,
                 "radius_mult": lambda p: p["radius_mult"] != 1,
                 "damage_mult": lambda p: p["damage_mult"] != 1,
                 "income_mult": lambda p: p["income_mult"] != 1}
        for k, test in kinds.items():
            if not any(test(p) for _, _, p in spots):
                err(where, "no spot with %s" % k)
        straight = [(s, e) for s, e, a in links
                    if math.dist(a, ((points[s][0] + points[e][0]) / 2, (points[s][1] + points[e][1]) / 2)) < 1e-6]
        if not straight or len(straight) == len(links):
            err(where, "both straight and curved links are required")
        if not any(prm[s].get("upper", 0) != 0 for s, _, _ in links):
            err(where, "no link starts at an upper point")
        if count_shortest(points, links, spawns[0], goal)[1] < 2:
            err(where, "no fork of two equal routes")
    return kept


# ------------------------------------------------------------------ main

def run(root):
    err = Report(root)
    for dirpath, _, files in os.walk(os.path.join(root, "td")):
        for f in files:
            if f.endswith(".xml"):
                try:
                    ET.parse(os.path.join(dirpath, f))
                except ET.ParseError as e:
                    err(os.path.join(dirpath, f), "does not parse: %s" % e)
    sets = {}
    for rel in SPRITE_FOLDERS:
        ent = read_layers(root, rel, err)
        if not subfolders(ent):
            err(rel, "no sprite sets")
        for s in subfolders(ent):
            if "td/" + s in sets:
                err(rel, "set td/%s also made by another folder" % s)
            sets["td/" + s] = (ent, s)
    for rel in NAMED_SETS:
        sets[rel] = (read_layers(root, rel, err), "")
        if not group(*sets[rel], ""):
            err(rel, "no frames")
    protos = check_sheets(root, err, _SetLookup(root, sets, err))
    for name, grp in PLAYED_GROUPS:
        if name not in sets:
            err(name, "set missing")
            continue
        played, own = len(group(*sets[name], grp)), len(group(*sets[name], ""))
        if played == 0 or played != own:
            err(name, "%d frames in %s but %d own layers: the clock wraps by the own layers" % (played, grp, own))
    check_particles(root, err)
    check_hud(root, err)
    results_art.check(root, err)
    shop_art.check(root, err)
    select_art.check(root, err)
    menus_art.check(root, err)
    anim.check(root, err)
    logo_art.check(root, err)
    options_art.check(root, err)
    ui_ent, _ = sets.get("td/ui", ([], ""))
    names = {e["name"] for e in ui_ent}
    for n in UI_FRAMES:
        if n not in names:
            err("td/data/ui_parts", "%s missing" % n)
    rad = [e for e in ui_ent if e["name"] == "ui/radius"]
    if rad and (rad[0]["w"], rad[0]["h"]) != (336, 336):
        err("td/data/ui_parts", "ui/radius must be 336 across")
    spot_names = {e["name"] for e in sets.get("td/spots", ([], ""))[0]}
    for n in ("spots/s", "spots/g", "spots/p"):
        if n not in spot_names:
            err("td/data/ui_parts", "%s missing" % n)
    if "shadows/money_shadow" not in {e["name"] for e in sets.get("td/shadows", ([], ""))[0]}:
        err("td/data/ui_parts", "shadows/money_shadow missing")
    for f in ("td/data/context/small_icons/income.png", "td/data/shot1.png", "td/data/wywern_shadow.png", "td/data/dragon_shadow.png"):
        if not os.path.isfile(os.path.join(root, f)):
            err(f, "missing")
    check_setup(root, err)
    spell_ids = check_spells(root, err, protos)
    check_upgrades(root, err, protos)
    levels = {}
    for f in sorted(os.listdir(os.path.join(root, "td"))):
        m = re.fullmatch(r"level_(\d\d)_(\d\d)\.xml", f)
        if m:
            levels[(int(m.group(1)) - 1, int(m.group(2)) - 1)] = os.path.join(root, "td", f)
    if (0, 0) not in levels or (0, 1) not in levels:
        err("td", "level_01_01.xml and level_01_02.xml are required")
    for key, path in sorted(levels.items()):
        check_level(root, path, err, protos, key == (0, 0))
    check_unlocks(root, err, protos, levels)
    check_campaign(root, err, protos, levels)
    check_strings(root, err, levels)
    check_layer_names(root, err, levels)
    check_tutorial(root, err)
    check_sound_sheet(root, err, protos, spell_ids)
    sound_headers.check_tree(root, err)
    font_files.check_fonts(root, err)
    return err.errors


# ------------------------------------------------------------------ particle effects

def check_particles(root, err):
    """The particle file parses, its atlas frames lie in their pictures, its types name known frames,
    and it holds an emitter for every effect the game or a sheet names."""
    path = os.path.join(root, effects_ptc.PTC)
    if not os.path.isfile(path):
        return err(path, "missing")
    try:
        doc = ET.parse(path).getroot()
    except ET.ParseError as e:
        return err(path, "does not parse: %s" % e)
    if doc.tag != "particles" or doc.get("version") != "1":
        err(path, "root is not <particles version=\"1\">")
    frames = set()
    for atlas in doc.findall("atlas"):
        png = os.path.join(os.path.dirname(path), atlas.get("file", ""))
        w, h = int(atlas.get("width", 0)), int(atlas.get("height", 0))
        if not os.path.isfile(png):
            err(path, "atlas %s missing" % png)
        else:
            with Image.open(png) as im:
                if im.size != (w, h):
                    err(path, "atlas %s is %dx%d, the file says %dx%d" % (png, im.width, im.height, w, h))
        for f in atlas.findall("frame"):
            x, y, fw, fh = (int(f.get(k, 0)) for k in ("x", "y", "w", "h"))
            if x < 0 or y < 0 or fw < 1 or fh < 1 or x + fw > w or y + fh > h:
                err(path, "frame %s outside its atlas" % f.get("name"))
            frames.add(f.get("name"))
    emitters = set()
    for em in doc.iter("emitter"):
        emitters.add(em.get("name"))
        for ty in em.findall("type"):
            if ty.get("frame") not in frames:
                err(path, "emitter %s: unknown frame %s" % (em.get("name"), ty.get("frame")))
    sheets = [os.path.join(root, "td", s + "_sheet.csv") for s in effects_ptc.SHEETS]
    named = list(effects_ptc.GAME_EFFECTS) + effects_ptc.sheet_effects([p for p in sheets if os.path.isfile(p)])
    for name in dict.fromkeys(named):
        if name not in emitters:
            err(path, "no emitter %s (named by the game or a sheet)" % name)


class _SetLookup(dict):
    """Sets of the bulk-loaded folders, then folders opened by name ("td/" + psd)."""

    def __init__(self, root, sets, err):
        super().__init__(sets)
        self.root, self.err = root, err

    def get(self, name, default=None):
        if dict.__contains__(self, name):
            return self[name]
        if os.path.isfile(os.path.join(self.root, name, "layers.xml")):
            self[name] = (read_layers(self.root, name, self.err), "")
            return self[name]
        return default

    def __contains__(self, name):
        return dict.__contains__(self, name) or os.path.isfile(os.path.join(self.root, name, "layers.xml"))


# The in-game HUD's layout: the places the game reads by name.
HUD_LAYERS = (["text/mana", "text/coins", "text/crystals", "text/waves"]
              + ["spell/slot%d" % i for i in range(5)]
              + ["button/%s%s" % (b, s) for b in ("speed_btn", "pause_btn", "play_btn", "options_btn")
                 for s in ("", "_ac")])


def check_hud(root, err):
    names = {e["name"] for e in read_layers(root, "td/ui", err, places=True)}
    for n in HUD_LAYERS:
        if n not in names:
            err("td/ui", "%s missing" % n)


# ------------------------------------------------------------------ the names the code asks for

LAYER_NAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layer_names.csv")
NAME_KINDS = {"layer", "group", "button", "overbutton", "picture", "file", "string", "sound", "particle"}
PICTURE_EXTENSIONS = ("", ".png", ".jpg", ".dds", ".gif", ".bmp", ".tga")


def read_name_table(path, err):
    """(line, document, kind, name, flag) of every row of the table of asked-for names."""
    rows = []
    if not os.path.isfile(path):
        err(path, "missing")
        return rows
    for n, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        line = line.strip(" \t\r")
        if not line or line.startswith("#"):
            continue
        cells = [c.strip(" \t") for c in line.split(";")]
        if (len(cells) != 4 or cells[1] not in NAME_KINDS or cells[3] not in ("", "optional", "ordered")
                or (cells[3] == "ordered" and cells[1] not in ("button", "overbutton"))):
            err("%s line %d" % (os.path.basename(path), n), "not document;kind;name;flag with a known kind and flag")
            continue
        rows.append((n, cells[0], cells[1], cells[2], cells[3]))
    return rows


def spec_name(spec):
    """The name a button sub-group "<style>_<name>" reports, and its style (the game's split)."""
    parts = [p.strip(" \t") for p in spec.strip(" \t").split("_")]
    parts = [p for p in parts if p][:2]
    return (parts + ["", ""])[1], (parts + [""])[0]


def name_values(root, levels):
    """The values of the table's data placeholders, read from the output tree."""
    quiet = lambda where, text: None  # noqa: E731 (broken files are reported by their own checks)
    values = {"episode": sorted({str(e) for e, _ in levels}, key=int)}
    unlocks = os.path.join(root, "td/unlocks.csv")
    ids = []
    for line in open(unlocks).read().split("\n") if os.path.isfile(unlocks) else []:
        c = line.replace(" ", "").strip("\t\r").split(";")
        if len(c) == 3 and c[2]:
            ids += [i for i in c[2].split(",") if i and i != "-1" and i not in ids]
    values["unlock"] = ids
    try:
        ups = ET.parse(os.path.join(root, "td/upgrades.xml")).getroot().findall("upgrade")
    except (ET.ParseError, OSError):
        ups = []
    values["upgrade"] = [u.get("id") for u in ups]
    values["upgrade_icon"] = [u.get("icon") for u in ups if u.get("icon")]
    values["upgrade_step"] = ["%s_step%d" % (u.get("id"), i) for u in ups for i in range(len(u.findall("steps/step")))]
    for sheet in ("towers", "units", "ammo"):
        path = os.path.join(root, "td", sheet + "_sheet.csv")
        rows = read_sheet(path, quiet) if os.path.isfile(path) else []
        values[sheet[:-1] if sheet != "ammo" else "ammo"] = [str(r["id"]) for r in rows]
    spells = os.path.join(root, "td/spells_sheet.csv")
    values["spell"] = []
    for line in open(spells).read().split("\n") if os.path.isfile(spells) else []:
        c = line.strip(" \t\r").split(";")
        if len(c) == 5 and c[0] != "#":
            values["spell"].append(c[4].strip())
    sheets = [os.path.join(root, "td", s + "_sheet.csv") for s in effects_ptc.SHEETS]
    values["sheet_effect"] = effects_ptc.sheet_effects([p for p in sheets if os.path.isfile(p)])
    values["logo"] = []
    ini = os.path.join(root, "logo/logo.ini")
    for line in open(ini, encoding="utf-8").read().split("\n") if os.path.isfile(ini) else []:
        fields = line.replace(" ", "").strip("\t\r").split(";")
        if len(fields) >= 2:
            values["logo"] += [f for f in fields[1].split(",") if f]
    values["tutorial_folder"], values["tutorial_place"], values["tutorial_string"] = [], [], []
    try:
        steps = ET.parse(os.path.join(root, "td/tutorial.xml")).getroot().findall("step")
    except (ET.ParseError, OSError):
        steps = []
    for step in steps:
        show = step.find("show")
        if show is None:
            continue
        values["tutorial_folder"].append(show.get("folder", ""))
        for text in show.findall("text"):
            values["tutorial_place"].append(text.get("place", ""))
            values["tutorial_string"].append(text.get("string", ""))
    return {k: list(dict.fromkeys(v)) for k, v in values.items()}


def expand_name(name, values):
    """Every name a table entry stands for; None for an unknown placeholder."""
    m = re.search(r"\{([^}]*)\}", name)
    if not m:
        return [name]
    r = re.fullmatch(r"(\d+)\.\.(\d+)", m.group(1))
    if r:
        options = [str(i) for i in range(int(r.group(1)), int(r.group(2)) + 1)]
    elif m.group(1) in values:
        options = values[m.group(1)]
    else:
        return None
    out = []
    for o in options:
        rest = expand_name(name[m.end():], values)
        if rest is None:
            return None
        out += [name[:m.start()] + o + tail for tail in rest]
    return out


def layer_names_of(root, doc):
    """The entry names of a layer folder in file order; None when it has no layers.xml."""
    path = os.path.join(root, doc, "layers.xml")
    if not os.path.isfile(path):
        return None
    try:
        return [l.get("name", "") for l in ET.parse(path).getroot() if l.tag == "Layer"]
    except ET.ParseError:
        return []  # reported with every XML file


def check_layer_names(root, err, levels, table=LAYER_NAMES):
    """Everything the table of asked-for names lists is in the data; no layout has a button the
    code does not handle; group names are lower-case and no name's last part holds a '.'."""
    rows = read_name_table(table, err)
    values = name_values(root, levels)
    strings_path = os.path.join(root, "td/strings.csv")
    strings = read_strings(strings_path, lambda where, text: None) if os.path.isfile(strings_path) else {}
    sounds = set()
    sheet = os.path.join(root, "td/sounds_sheet.csv")
    if os.path.isfile(sheet):
        with open(sheet, "rb") as f:
            for line in game_text(f.read()).decode("utf-8", "replace").split("\n"):
                c = line.replace(" ", "").strip("\t\r").split(";")
                if len(c) == 5 and c[1] and not c[0].startswith("#"):
                    sounds.add(c[0])
    emitters = set()
    try:
        emitters = {e.get("name") for e in ET.parse(os.path.join(root, effects_ptc.PTC)).getroot().iter("emitter")}
    except (ET.ParseError, OSError):
        pass  # reported by check_particles
    docs, buttons, overbuttons, ordered = {}, {}, {}, {}

    def entries(doc):
        if doc not in docs:
            docs[doc] = layer_names_of(root, doc)
            if docs[doc] is None and doc not in ("game", "logo"):
                err(doc, "no layers.xml (the game reads names from it)")
        return docs[doc] or []

    for n, doc, kind, name, flag in rows:
        optional = flag == "optional"
        names = expand_name(name, values)
        if names is None:
            err("layer_names.csv line %d" % n, "unknown placeholder in %s" % name)
            continue
        if kind == "button":
            buttons.setdefault(doc, set()).update(names)
        if kind == "overbutton":
            overbuttons.setdefault(doc, set()).update(names)
        if flag == "ordered":
            ordered.setdefault(doc, []).extend(names)
        if kind in ("layer", "group", "button", "overbutton") and not entries(doc) and docs[doc] is None:
            continue  # reported once: the layout has no index
        for one in names:
            missing = None
            if kind == "layer" and one not in entries(doc):
                missing = "layer %s" % one
            elif kind == "group" and not any(e.startswith(one + "/") for e in entries(doc)):
                missing = "group %s (no layer under it)" % one
            elif kind == "button" and not any(e.startswith("button/") and e.rpartition("/")[2] == one
                                              for e in entries(doc)):
                missing = "button %s (a layer button/.../%s)" % (one, one)
            elif kind == "overbutton" and not any(spec_name(s)[0] == one for s in subfolders(
                    [{"name": e[len("button/"):]} for e in entries(doc) if e.startswith("button/")])):
                missing = "button %s (a group button/<style>_%s)" % (one, one)
            elif kind == "picture" and not any(os.path.isfile(os.path.join(root, doc, one) + x if one else
                                                              os.path.join(root, doc) + x) for x in PICTURE_EXTENSIONS):
                missing = "picture %s" % (doc + "/" + one if one else doc)
            elif kind == "file" and not os.path.isfile(os.path.join(root, doc, one)):
                missing = "file %s/%s" % (doc, one)
            elif kind == "string" and (one not in strings or not strings[one].strip() or strings[one] == "???"):
                missing = "string %s (no text in td/strings.csv)" % one
            elif kind == "sound" and one not in sounds:
                missing = "sound tag %s (no line in td/sounds_sheet.csv)" % one
            elif kind == "particle" and one not in emitters:
                missing = "particle effect %s (no emitter in %s)" % (one, effects_ptc.PTC)
            if missing and not optional:
                err(doc, "%s missing: the game asks for it" % missing)

    for doc in sorted(docs):
        listed = entries(doc)
        for e in listed:
            parts = e.split("/")
            if any(p != p.lower() for p in parts[:-1]):
                err(doc, "%s: group names must be lower-case" % e)
            if "." in parts[-1]:
                err(doc, "%s: no '.' in a layer's name (the game reads it as an extension)" % e)
        if doc in ordered:
            # the game's button lists: plain buttons in file order, style groups sorted by name
            plain = [e.rpartition("/")[2] for e in listed if e.startswith("button/")]
            groups = sorted(subfolders([{"name": e[len("button/"):].lower()} for e in listed if e.startswith("button/")]))
            shown = [n for n in (plain if doc in buttons else [spec_name(g)[0] for g in groups]) if n in ordered[doc]]
            if shown != [n for n in ordered[doc] if n in shown]:
                err(doc, "buttons in the order %s; the game tells them apart by place: %s"
                    % (", ".join(shown), ", ".join(ordered[doc])))
        if doc in buttons:
            for e in listed:
                if e.startswith("button/") and e.rpartition("/")[2] not in buttons[doc]:
                    err(doc, "%s: a button the game does not handle" % e)
        if doc in overbuttons:
            under = [e[len("button/"):] for e in listed if e.startswith("button/")]
            for spec in subfolders([{"name": u} for u in under]):
                name, style = spec_name(spec)
                if name not in overbuttons[doc]:
                    err(doc, "button/%s: a button the game does not handle" % spec)
                if "button/%s/pos" % spec not in listed:
                    err(doc, "button/%s: no pos layer (the button has no place)" % spec)
                for suffix in ("_normal", "_over"):
                    if "button/%s%s" % (style, suffix) not in listed:
                        err(doc, "button/%s: its style's picture button/%s%s missing" % (spec, style, suffix))
                if spec not in strings:
                    err(doc, "button/%s: no text for its label key %s in td/strings.csv" % (spec, spec))


def main(argv):
    if len(argv) != 2:
        print("usage: check.py <output folder>", file=sys.stderr)
        return 2
    errors = run(argv[1])
    for e in errors:
        print("content check: " + e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
