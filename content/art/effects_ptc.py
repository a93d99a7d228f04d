"""The particle effects: "td/fx/fx2.ptc" (our particle format, Platform/Particles/FORMAT.md) and
its atlas "td/fx/fx2.png".

Frames are drawn white or nearly so (the colour keys tint them), except the butterfly and the
hammer, which keep their own colours. One emitter per effect name the game asks for
(GAME_EFFECTS) and per onFire/onAmmo/onHit of the sheets; a sheet name without a design here
gets the generic effect of its prefix (hit_, trail_, smoke_, spell_, ...), so a new sheet row
never leaves the file short.
"""
import math
import random
import xml.etree.ElementTree as ET

from PIL import Image

from art.draw import Canvas

PTC = "td/fx/fx2.ptc"
ATLAS = "fx2.png"
ATLAS_SIZE = 256
SEED = 20

# Names the game's code asks for, beside those of the sheets.
GAME_EFFECTS = ["build", "upgrade", "active", "damage_h", "t_line", "portal_1", "blow_bub", "hammer", "btfly",
                "sh_snow", "fog_01", "blik_1", "blik_2", "blik_4"]
SHEET_COLUMNS = ("onFire", "onAmmo", "onHit")
SHEETS = ("towers", "units", "ammo")


# ------------------------------------------------------------------ frames

def _alpha_frame(w, h, alpha):
    """A white frame whose alpha is alpha(x, y) in 0..1, sampled at pixel centres."""
    def edged(x, y):
        # Faded to nothing at the frame's border, so a large quad shows no square edge.
        return alpha(x, y) * min(1.0, min(x, w - x, y, h - y) / 4.0)
    im = Image.new("RGBA", (w, h))
    im.putdata([(255, 255, 255, max(0, min(255, int(round(255 * edged(x + 0.5, y + 0.5))))))
                for y in range(h) for x in range(w)])
    return im


def soft(n=32):
    r = n / 2
    return _alpha_frame(n, n, lambda x, y: math.exp(-4.0 * ((x - r) ** 2 + (y - r) ** 2) / (r * r)))


def spark(n=16):
    r = n / 2

    def a(x, y):
        d = math.hypot(x - r, y - r) / r
        return 1.0 if d < 0.3 else max(0.0, 1 - (d - 0.3) / 0.7) ** 2
    return _alpha_frame(n, n, a)


def puff(n=64):
    rnd = random.Random(5)
    blobs = [(n / 2, n / 2, n * 0.3)] + [(n / 2 + rnd.uniform(-0.18, 0.18) * n, n / 2 + rnd.uniform(-0.18, 0.18) * n,
                                          n * rnd.uniform(0.14, 0.22)) for _ in range(6)]

    def a(x, y):
        v = 0.0
        for bx, by, br in blobs:
            v += math.exp(-((x - bx) ** 2 + (y - by) ** 2) / (br * br))
        return min(1.0, v * 0.75)
    im = _alpha_frame(n, n, a)
    # A little shading: lighter at the top, greyer below, so a puff reads as a volume.
    px = im.load()
    for y in range(n):
        g = int(255 - 55 * y / n)
        for x in range(n):
            px[x, y] = (g, g, g, px[x, y][3])
    return im


def ring(n=64):
    r = n / 2

    def a(x, y):
        d = math.hypot(x - r, y - r) / r
        return math.exp(-((d - 0.78) / 0.1) ** 2)
    return _alpha_frame(n, n, a)


def glint(n=32):
    r = n / 2

    def a(x, y):
        dx, dy = abs(x - r) / r, abs(y - r) / r
        core = math.exp(-12 * (dx * dx + dy * dy))
        rays = max(math.exp(-60 * dy * dy) * (1 - dx), math.exp(-60 * dx * dx) * (1 - dy))
        return min(1.0, core + rays)
    return _alpha_frame(n, n, a)


def bubble(n=32):
    cv = Canvas(n, n)
    c = n / 2
    cv.circle(c, c, c - 2, (255, 255, 255, 50), (255, 255, 255, 230), 1.6)
    cv.ellipse(c - 5, c - 6, 3.5, 2.2, (255, 255, 255, 220), None)
    return cv.image()


def flake(n=32):
    cv = Canvas(n, n)
    c = n / 2
    for k in range(6):
        a = k * math.pi / 3
        ex, ey = c + (c - 2) * math.cos(a), c + (c - 2) * math.sin(a)
        cv.line([(c, c), (ex, ey)], (255, 255, 255), 1.8)
        for t in (0.45, 0.7):
            mx, my = c + (c - 2) * t * math.cos(a), c + (c - 2) * t * math.sin(a)
            for side in (-1, 1):
                b = a + side * math.pi / 4
                cv.line([(mx, my), (mx + 4 * math.cos(b), my + 4 * math.sin(b))], (255, 255, 255), 1.3)
    cv.circle(c, c, 2.2, (255, 255, 255), None)
    return cv.image()


def drop(w=16, h=24):
    cv = Canvas(w, h)
    cx = w / 2
    cv.poly([(cx, 1), (cx - 5.7, 14), (cx + 5.7, 14)], (255, 255, 255, 235), None)
    cv.circle(cx, 16, 6, (255, 255, 255, 235), None)
    cv.ellipse(cx - 2, 15, 1.4, 2.4, (255, 255, 255, 255), None)
    return cv.image()


def flame(n=32):
    r = n / 2

    def a(x, y):
        # A teardrop: round below, drawn out upwards.
        dx = (x - r) / (r * 0.55)
        dy = (y - r * 1.2) / (r * (0.7 if y > r * 1.2 else 1.15))
        return math.exp(-2.2 * (dx * dx + dy * dy))
    return _alpha_frame(n, n, a)


def leaf(n=32):
    cv = Canvas(n, n)
    (x0, y0), (x1, y1) = (4, n - 4), (n - 4, 4)
    side = []
    for i in range(13):
        f = i / 12
        bulge = 6 * math.sin(f * math.pi)
        side.append((x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, bulge))
    pts = [(x + b, y + b) for x, y, b in side] + [(x - b, y - b) for x, y, b in reversed(side)]
    cv.poly(pts, (255, 255, 255, 240), None)
    cv.line([(x0 + 1, y0 - 1), (x1 - 2, y1 + 2)], (190, 190, 190, 255), 1.0)
    return cv.image()


def butterfly(n=32):
    cv = Canvas(n, n)
    c = n / 2
    wing, spot, edge = (250, 170, 40), (255, 235, 150), (60, 35, 20)
    for side in (-1, 1):
        cv.ellipse(c + side * 7, c - 5, 7, 8, wing, edge, 1.3)
        cv.ellipse(c + side * 6, c + 6, 5, 5.5, wing, edge, 1.3)
        cv.circle(c + side * 8, c - 6, 2.2, spot, None)
    cv.ellipse(c, c, 1.6, 9, edge, None)
    cv.line([(c, c - 8), (c - 4, c - 13)], edge, 1.0)
    cv.line([(c, c - 8), (c + 4, c - 13)], edge, 1.0)
    return cv.image()


def hammer(n=32):
    cv = Canvas(n, n)
    cv.rect(14, 10, 18, 30, (170, 110, 60), (60, 35, 20), 1.2, radius=1.5)
    cv.rect(5, 3, 27, 12, (190, 195, 205), (50, 50, 60), 1.4, radius=2)
    cv.rect(7, 5, 25, 7, (235, 238, 245), None)
    return cv.image()


FRAMES = [("soft", soft), ("spark", spark), ("puff", puff), ("ring", ring), ("glint", glint), ("bubble", bubble),
          ("flake", flake), ("drop", drop), ("flame", flame), ("leaf", leaf), ("butterfly", butterfly),
          ("hammer", hammer)]


def build_atlas():
    """The atlas image and {frame: (x, y, w, h)}: rows packed left to right, 2 px apart."""
    im = Image.new("RGBA", (ATLAS_SIZE, ATLAS_SIZE), (0, 0, 0, 0))
    rects, x, y, row = {}, 1, 1, 0
    for name, draw in FRAMES:
        f = draw()
        if x + f.width + 1 > ATLAS_SIZE:
            x, y, row = 1, y + row + 2, 0
        if y + f.height + 1 > ATLAS_SIZE:
            raise ValueError("the effect frames do not fit the atlas")
        im.alpha_composite(f, (x, y))
        rects[name] = (x, y, f.width, f.height)
        x += f.width + 2
        row = max(row, f.height)
    return im, rects


# ------------------------------------------------------------------ particle types

# Angles are degrees counter-clockwise on screen from +x (90 is up). The game turns a muzzle
# flash to the tower's aim less 180 degrees; 90 more sends it at the target.
ANGLE_AT_TARGET = 90
FIRE = "0:fff2b0 0.35:ff9a28 1:a02a08"
SMOKE_ALPHA = "0:0 0.15:0.7 1:0"


def t(frame, **kw):
    """A particle type: keyword names are the format's attributes (colour, alpha, ...)."""
    return dict(frame=frame, **kw)


def flash(colour="ffd890", size=60, life=180):
    return t("soft", burst=1, life=life, size="0:%g 0.3:%g 1:%g" % (size * 0.4, size, size * 0.7), colour=colour,
             alpha="0:1 1:0", additive=1)


def sparks(n, colour="ffd060", speed="140 60", life="450 150", gravity=250, size=5):
    return t("spark", burst=n, speed=speed, spread=180, life=life, gravity=gravity, size="0:%g 1:1" % size,
             colour=colour, alpha="0:1 0.7:1 1:0", additive=1)


def smoke(n, colour="8a8a8a", size=36, life="900 250", speed="40 20", angle=90, spread=180, rise=-20):
    return t("puff", burst=n, speed=speed, angle=angle, spread=spread, life=life, gravity=rise,
             size="0:%g 1:%g" % (size / 3, size), colour=colour, alpha=SMOKE_ALPHA, spin="40")


def flames(n, speed="80 40", angle=90, spread=180, size=18, life="350 100"):
    return t("flame", burst=n, speed=speed, angle=angle, spread=spread, life=life, gravity=-60,
             size="0:%g 1:%g" % (size, size / 3), colour=FIRE, alpha="0:1 0.6:0.8 1:0", additive=1)


def shock(colour, size, life=450):
    return t("ring", burst=1, life=life, size="0:%g 1:%g" % (size * 0.15, size), colour=colour, alpha="0:0.9 1:0",
             additive=1)


def trail(frame, rate, colour, size, life, additive=1, gravity=0, alpha="0:0.9 1:0"):
    return t(frame, rate=rate, life=life, speed="12 8", spread=180, gravity=gravity,
             size="0:%g 1:%g" % (size, size / 4), colour=colour, alpha=alpha, additive=additive)


def glints(n, colour, size=18, life="600 150", speed="0", spread=180, rate=None, angle=90):
    kw = dict(rate=rate) if rate else dict(burst=n)
    return t("glint", speed=speed, angle=angle, spread=spread, life=life, size="0:0 0.4:%g 1:0" % size, colour=colour,
             alpha="0:1 1:0.6", spin="0:90 1:30", additive=1, **kw)


# name: (emitter attributes, types, folder). Types draw in their order: smoke first, so fire
# and sparks show over it.
ONE_SHOT = dict(interval=100, step=16)
LOOPING = dict(loop=1, step=16)

EFFECTS = {
    # towers
    "build": (ONE_SHOT, [smoke(12, "c8b898", 40, "700 200", "70 30", rise=-10), sparks(22, "ffd24a")], "towers"),
    "upgrade": (dict(interval=600, step=16, shape="line", width=40),
                [glints(0, "ffe680", 16, "900 200", "55 15", spread=20, rate=40), shock("fff0a0", 90, 500)], "towers"),
    "hammer": (dict(interval=800, **LOOPING),
               [t("hammer", burst=1, life=800, size="0:18 0.5:22 1:18", spin="0:-160 0.5:160 1:-160",
                  alpha="0:0 0.15:1 0.85:1 1:0"),
                glints(2, "fff0a0", 12, "500 100", "30 10")], "towers"),
    "t_line": (dict(interval=1000, shape="circle", width=6, **LOOPING),
               [t("soft", rate=60, life="250 60", speed="20 10", spread=180, size="0:14 1:4",
                  colour="0:ffffff 1:60a0ff", alpha="0:0.9 1:0", additive=1),
                t("spark", rate=30, life="200 60", speed="60 30", spread=180, size="0:5 1:1", colour="a0d0ff",
                  additive=1)], "towers"),
    # units
    "damage_h": (dict(interval=50, step=16),
                 [sparks(10, "ff3a20", "80 40", "350 100", 100, 7)], "units"),
    "portal_1": (dict(interval=1000, **LOOPING),
                 [t("ring", burst=1, rate=3, life=1000, size="0:52 1:8", spin="180", colour="b050ff",
                    alpha="0:0 0.3:0.85 1:0", additive=1),
                  t("soft", rate=40, life="700 200", speed="25 10", angle=90, spread=60, size="0:10 1:2",
                    colour="0:c080ff 1:6020d0", alpha="0:0.6 1:0", additive=1)], "units"),
    "blow_bub": (ONE_SHOT,
                 [t("bubble", burst=14, speed="70 30", spread=180, life="600 200", gravity=-40, size="0:6 1:16",
                    colour="c8a0ff", alpha="0:1 0.8:0.8 1:0")], "units"),
    "portal_summon": (ONE_SHOT, [shock("c060ff", 70, 500), sparks(25, "d090ff", "90 30", "500 150", 0, 6)], "units"),
    # shots and hits
    "fire_muzzle": (dict(interval=60, step=16),
                    [smoke(3, "6a6a6a", 24, "500 100", "50 20", angle=ANGLE_AT_TARGET, spread=20),
                     flames(10, "160 60", angle=ANGLE_AT_TARGET, spread=15, size=22, life="220 60")], "shots"),
    "smoke_cannon": (ONE_SHOT, [smoke(8, "909090", 36, "800 200"), flash("ffc070", 34, 120)], "shots"),
    "smoke_mortar": (ONE_SHOT, [smoke(12, "707070", 48, "1200 300", "60 20", spread=40), flash("ffb050", 44, 140)],
                     "shots"),
    "trail_acid": (dict(interval=1000, **LOOPING),
                   [trail("drop", 40, "80ff40", 8, "400 100", additive=0, gravity=60)], "shots"),
    "trail_fire": (dict(interval=1000, **LOOPING),
                   [trail("flame", 80, FIRE, 14, "300 80"),
                    trail("puff", 15, "707070", 10, "700 150", additive=0, gravity=-20, alpha="0:0.4 1:0")], "shots"),
    "trail_sky": (dict(interval=1000, **LOOPING), [trail("soft", 60, "0:ffffff 1:80c0ff", 9, "300 60")], "shots"),
    "hit_arrow": (ONE_SHOT, [sparks(6, "ffe0a0", "70 30", "250 60", 80, 5),
                             smoke(2, "b0a080", 14, "300 60", "20 10")], "hits"),
    "hit_acid": (ONE_SHOT, [t("drop", burst=12, speed="90 40", angle=90, spread=70, gravity=300, life="500 120",
                              size="0:8 1:4", colour="70ff30", alpha="0:1 0.7:1 1:0"),
                            smoke(3, "60c020", 30, "600 150", "15 5")], "hits"),
    "hit_fire": (ONE_SHOT, [flames(14, "60 30", spread=60, size=16, life="400 100"),
                            sparks(8, "ffa040", "120 40", "600 150", 150, 4)], "hits"),
    "hit_cannon": (ONE_SHOT, [smoke(10, "808080", 50, "1000 250", "40 20"), flash("ffd080", 60, 250),
                              flames(12, "100 40", size=20), sparks(15, "ffc060", "200 80")], "hits"),
    "hit_stun": (ONE_SHOT, [glints(6, "ffff80", 14, "600 150", "60 20"), shock("ffffa0", 50, 300)], "hits"),
    "hit_mortar": (ONE_SHOT, [smoke(14, "787878", 70, "1300 300", "55 25"), flash("ffc070", 84, 300),
                              flames(16, "130 50", size=26),
                              t("puff", burst=8, speed="150 50", angle=90, spread=50, gravity=400, life="600 150",
                                size="0:8 1:5", colour="6a5030", alpha="0:1 0.8:1 1:0"),
                              sparks(20, "ffc060", "240 90")], "hits"),
    "hit_tar": (ONE_SHOT, [t("drop", burst=10, speed="60 30", spread=180, gravity=200, life="600 150",
                             size="0:9 1:6", colour="242018", alpha="0:1 0.8:1 1:0"),
                           smoke(3, "303030", 26, "600 150", "15 5")], "hits"),
    "hit_portal": (ONE_SHOT, [t("ring", burst=1, life=400, size="0:60 1:5", colour="c070ff", alpha="0:0.2 0.5:1 1:0",
                                additive=1, spin="200"), sparks(16, "d8a0ff", "80 30", "400 100", 0, 6)], "hits"),
    # spells
    "spell_fireball": (ONE_SHOT, [smoke(16, "606060", 80, "1500 300", "50 25"), flash("ffd080", 140, 350),
                                  shock("ffb060", 180, 500), flames(40, "140 60", size=30, life="600 150"),
                                  sparks(30, "ffb040", "220 90", "800 200", 200, 5)], "spells"),
    "spell_frost": (dict(interval=1500, step=16, shape="circle", width=60),
                    [shock("80d0ff", 180, 600),
                     t("flake", burst=30, speed="100 50", spread=180, life="1200 300", size="0:10 0.5:14 1:6",
                       colour="c0f0ff", alpha="0:1 0.7:1 1:0", spin="120"),
                     t("puff", rate=20, life="1200 200", speed="10 5", spread=180, size="0:30 1:60", colour="d0f0ff",
                       alpha="0:0 0.3:0.4 1:0")], "spells"),
    "spell_poison": (dict(interval=2000, step=16, shape="circle", width=70),
                     [t("puff", rate=30, life="1200 300", speed="10 5", spread=180, size="0:30 1:70", colour="60c030",
                        alpha="0:0 0.3:0.5 1:0", spin="30"),
                      t("bubble", rate=20, life="900 200", speed="10 5", angle=90, spread=30, gravity=-30,
                        size="0:4 1:10", colour="a0ff60", alpha="0:1 0.8:0.8 1:0")], "spells"),
    "spell_roots": (dict(interval=1500, step=16, shape="circle", width=60),
                    [t("leaf", rate=40, life="1000 300", speed="40 15", angle=90, spread=30, gravity=60,
                       size="0:6 0.3:14 1:10", colour="50b030", alpha="0:1 0.8:1 1:0", spin="90"),
                     smoke(10, "7a5a30", 34, "800 200", "30 10")], "spells"),
    "spell_might": (dict(interval=1500, step=16, shape="circle", width=60),
                    [glints(0, "ffd040", 18, "900 200", "60 20", spread=25, rate=40), shock("ffe070", 160, 700)],
                    "spells"),
    "active": (dict(interval=3600000, shape="circle", width=28, **LOOPING),
               [glints(0, "80e0ff", 14, "800 200", "10 5", rate=12),
                t("soft", rate=20, life="600 100", speed="8 4", spread=180, size="0:10 1:2", colour="ffffff",
                  alpha="0:0 0.3:0.8 1:0", additive=1)], "spells"),
    # the scene and the menus
    "btfly": (dict(interval=10000, shape="circle", width=40, **LOOPING),
              [t("butterfly", rate=0.8, burst=2, life="6000 2000", speed="25 10", spread=180, cap=6,
                 size=" ".join("%g:%g" % (i / 15, 15 if i % 2 == 0 else 7) for i in range(16)),
                 alpha="0:0 0.1:1 0.9:1 1:0", spin="0:30 0.5:-30 1:20")], "scene"),
    "sh_snow": (dict(interval=10000, shape="line", width=160, **LOOPING),
                [t("flake", rate=8, life="4000 1000", speed="20 8", angle=-90, spread=25, gravity=4,
                   size="0:6 1:10", spin="45", alpha="0:0 0.1:0.9 0.8:0.9 1:0")], "scene"),
    "fog_01": (dict(interval=20000, shape="rectangle", width=300, height=120, **LOOPING),
               [t("puff", rate=3, burst=4, life="6000 1500", speed="8 4", spread=180, size="0:120 1:200",
                  colour="dfe6ee", alpha="0:0 0.3:0.25 0.7:0.25 1:0", spin="6")], "scene"),
    "blik_1": (ONE_SHOT, [glints(1, "ffffff", 24)], "menu"),
    "blik_2": (dict(interval=100, step=16, shape="circle", width=10), [glints(2, "ffe8a0", 20)], "menu"),
    "blik_4": (dict(interval=100, step=16, shape="circle", width=30), [glints(4, "ffffff", 18, "700 250")], "menu"),
}

# The effect of a sheet name without its own design, by prefix.
GENERIC = [("hit_", "hit_arrow"), ("trail_", "trail_sky"), ("smoke_", "smoke_cannon"), ("spell_", "spell_might"),
           ("fire_", "fire_muzzle"), ("portal_", "portal_summon"), ("", "blik_2")]


def sheet_effects(sheet_paths):
    """Every onFire/onAmmo/onHit named by the sheets, in order of first mention."""
    names = []
    for path in sheet_paths:
        lines = open(path, encoding="utf-8").read().split("\n")
        header = None
        for line in lines:
            cells = [c.strip(" \t\r") for c in line.split(";")]
            if cells[0] == "#" and header is None:
                header = cells
                continue
            if header is None or len(cells) != len(header) or cells[0] == "#":
                continue
            for col in SHEET_COLUMNS:
                v = cells[header.index(col)] if col in header else ""
                if v and v not in names:
                    names.append(v)
    return names


def _fmt(v):
    return "%g" % v if isinstance(v, (int, float)) else str(v)


def particle_file(rects, names):
    root = ET.Element("particles", version="1", seed=str(SEED))
    atlas = ET.SubElement(root, "atlas", file=ATLAS, width=str(ATLAS_SIZE), height=str(ATLAS_SIZE))
    for name, (x, y, w, h) in rects.items():
        ET.SubElement(atlas, "frame", name=name, x=str(x), y=str(y), w=str(w), h=str(h))
    folders = {}
    for name in names:
        if name in EFFECTS:
            attrs, types, folder = EFFECTS[name]
        else:
            base = next(b for p, b in GENERIC if name.startswith(p))
            attrs, types, _ = EFFECTS[base]
            folder = "sheets"
        if folder not in folders:
            folders[folder] = ET.SubElement(root, "folder", name=folder)
        em = ET.SubElement(folders[folder], "emitter", name=name, **{k: _fmt(v) for k, v in attrs.items()})
        for ty in types:
            ET.SubElement(em, "type", **{k: _fmt(v) for k, v in ty.items()})
    ET.indent(root)
    return ET.tostring(root, encoding="unicode") + "\n"


def build_effects(out, sheet_paths):
    """Writes the atlas and the particle file with GAME_EFFECTS and the sheets' effects."""
    im, rects = build_atlas()
    out.png("td/fx/" + ATLAS, im)
    names = list(GAME_EFFECTS)
    names += [n for n in EFFECTS if n not in names]
    names += [n for n in sheet_effects(sheet_paths) if n not in names]
    out.text(PTC, particle_file(rects, names))
