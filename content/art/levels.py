"""Level art folders: a background with the roads painted along the level file's own links, root
decorations (plain: drawn under everything; '$': depth-sorted with the units; '^': over the ground
units, under flyers and units on an upper link), and "fx/" markers for the ambient effects."""
import math
import random
import re
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw, ImageFilter

from .draw import Canvas, LayerFolder, OUTLINE, dot, mix, shade
from .output import ContentError

SCREEN = (1024, 768)

STYLES = {
    "level01": dict(ground=(118, 170, 82), road=(200, 164, 108), edge=(150, 116, 70), river=True,
                    bridge=(7, 8), trees=22, rocks=9, bushes=10, flowers=True, fx=4, tree="oak", seed=101),
    "level02": dict(ground=(106, 160, 78), road=(196, 158, 104), edge=(140, 108, 66), pond=(200, 640, 70, 40),
                    trees=24, rocks=10, bushes=10, flowers=True, fx=3, tree="oak", seed=202),
    "level03": dict(ground=(228, 236, 244), road=(178, 186, 200), edge=(130, 140, 160), pond=(880, 420, 90, 46),
                    trees=22, rocks=10, bushes=0, flowers=False, fx=5, tree="pine", seed=303, snow=True),
}


def bezier(p0, a, p1, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * t * u * a[0] + t * t * p1[0], u * u * p0[1] + 2 * t * u * a[1] + t * t * p1[1])


ART_MARKER = "/td/data/"


def art_folder(li):
    """The art folder "td/data/<name>" named by a level's "li" text (the part after its last
    "/td/data/", as the game reads it). Only a plain folder name with a drawing style is taken:
    the name becomes a path the generator writes to."""
    li = li or ""
    name = li[li.rfind(ART_MARKER) + len(ART_MARKER):] if ART_MARKER in li else ""
    if not re.fullmatch(r"[a-z0-9_]+/", name):
        raise ContentError("li %r must end in %s<name>/ with <name> of a-z, 0-9 and _" % (li, ART_MARKER))
    name = name[:-1]
    if name not in STYLES:
        raise ContentError("li %r: no drawing style for %r (known: %s)" % (li, name, ", ".join(sorted(STYLES))))
    return "td/data/" + name


def read_level(path):
    root = ET.parse(path).getroot()
    pts, params = {}, {}
    for p in root.find("points"):
        pid = int(p.get("id"))
        pts[pid] = (float(p.get("x")), float(p.get("y")))
        params[pid] = {q.get("name"): float(q.get("value")) for q in p}
    links = [(int(l.get("sid")), int(l.get("eid")), (float(l.get("anchor_x")), float(l.get("anchor_y"))))
             for l in root.find("links")]
    spots = [(float(s.get("x")), float(s.get("y"))) for s in root.find("spots").findall("spot")]
    art = art_folder(root.findtext("li"))
    return dict(points=pts, params=params, links=links, spots=spots, art=art)


def link_samples(lv, step=4.0):
    out = []
    for s, e, a in lv["links"]:
        p0, p1 = lv["points"][s], lv["points"][e]
        n = max(2, int(math.dist(p0, p1) / step) + 1)
        out.append([bezier(p0, a, p1, i / (n - 1)) for i in range(n)])
    return out


def river_x(y):
    return 800 + 18 * math.sin(y / 90.0)


def edge_side(p):
    x, y = p
    d = {"left": x, "right": SCREEN[0] - x, "top": y, "bottom": SCREEN[1] - y}
    return min(d, key=d.get)


# ------------------------------------------------------------------ background

def background(lv, st, rng):
    w, h = SCREEN
    im = Image.new("RGBA", (w, h), st["ground"] + (255,))
    d = ImageDraw.Draw(im)
    g = st["ground"]
    for _ in range(260):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        rx, ry = rng.uniform(20, 70), rng.uniform(10, 36)
        c = mix(g, shade(g, 0.86) if rng.random() < 0.5 else shade(g, 1.12), rng.uniform(0.3, 0.7))
        d.ellipse([x - rx, y - ry, x + rx, y + ry], fill=c)
    im = im.filter(ImageFilter.GaussianBlur(6))
    d = ImageDraw.Draw(im)
    for _ in range(700):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        c = shade(g, 0.72) if not st.get("snow") else shade(g, 0.9)
        d.line([(x, y), (x - 2, y - 5)], fill=c, width=1)
        d.line([(x, y), (x + 2, y - 5)], fill=c, width=1)
    if st.get("flowers"):
        for _ in range(90):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            c = rng.choice([(255, 255, 255), (255, 230, 90), (240, 150, 200)])
            d.ellipse([x - 1.6, y - 1.6, x + 1.6, y + 1.6], fill=c)
    if st.get("snow"):
        for _ in range(300):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            d.ellipse([x - 1, y - 1, x + 1, y + 1], fill=(255, 255, 255))

    if "pond" in st:
        x, y, rx, ry = st["pond"]
        mask = Image.new("L", (w, h), 0)
        md = ImageDraw.Draw(mask)
        md.ellipse([x - rx - 6, y - ry - 5, x + rx + 6, y + ry + 5], fill=255)
        im.paste(shade(st["edge"], 0.9), (0, 0), mask.filter(ImageFilter.GaussianBlur(2)))
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).ellipse([x - rx, y - ry, x + rx, y + ry], fill=255)
        water = (190, 220, 240) if st.get("snow") else (70, 130, 190)
        im.paste(water + (255,), (0, 0), mask.filter(ImageFilter.GaussianBlur(1.5)))
        d = ImageDraw.Draw(im)
        d.ellipse([x - rx * 0.5, y - ry * 0.6, x + rx * 0.1, y - ry * 0.3], fill=shade(water, 1.3))

    # roads: a darker rim, the dirt, a few pebbles
    edge = Image.new("L", (w, h), 0)
    inner = Image.new("L", (w, h), 0)
    ed, idr = ImageDraw.Draw(edge), ImageDraw.Draw(inner)
    for line in link_samples(lv, 2.0):
        for x, y in line:
            ed.ellipse([x - 24, y - 24, x + 24, y + 24], fill=255)
            idr.ellipse([x - 20, y - 20, x + 20, y + 20], fill=255)
    im.paste(st["edge"] + (255,), (0, 0), edge.filter(ImageFilter.GaussianBlur(1.5)))
    im.paste(st["road"] + (255,), (0, 0), inner.filter(ImageFilter.GaussianBlur(2.5)))
    d = ImageDraw.Draw(im)
    for _ in range(900):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        if inner.getpixel((int(x), int(y))) > 200:
            r = rng.uniform(0.8, 2.2)
            d.ellipse([x - r, y - r, x + r, y + r], fill=shade(st["road"], rng.choice([0.8, 1.12])))

    if st.get("river"):
        bank = Image.new("L", (w, h), 0)
        water = Image.new("L", (w, h), 0)
        bd, wd = ImageDraw.Draw(bank), ImageDraw.Draw(water)
        for y in range(-10, h + 10, 3):
            x = river_x(y)
            bd.ellipse([x - 38, y - 8, x + 38, y + 8], fill=255)
            wd.ellipse([x - 30, y - 8, x + 30, y + 8], fill=255)
        im.paste((110, 92, 62, 255), (0, 0), bank.filter(ImageFilter.GaussianBlur(2)))
        im.paste((64, 130, 196, 255), (0, 0), water.filter(ImageFilter.GaussianBlur(1.5)))
        d = ImageDraw.Draw(im)
        for _ in range(80):
            y = rng.uniform(0, h)
            x = river_x(y) + rng.uniform(-18, 18)
            d.line([(x - 6, y), (x + 6, y)], fill=(150, 200, 240), width=2)
    return im


# ------------------------------------------------------------------ decorations

def tree(kind, rng):
    if kind == "pine":
        cv = Canvas(40, 64)
        cv.rect(17, 50, 23, 62, (110, 76, 48), OUTLINE, 1.4)
        for i, (y, r) in enumerate(((46, 18), (34, 14), (22, 10))):
            cv.poly([(20 - r, y + 6), (20, y - 14), (20 + r, y + 6)], (58, 110, 86), OUTLINE, 1.6)
            cv.poly([(20 - r * 0.7, y + 3), (20, y - 8), (20 + r * 0.5, y + 1)], (250, 252, 255), None)
        return cv.image(), 20, 62
    cv = Canvas(48, 60)
    cv.rect(20, 36, 28, 58, (120, 82, 50), OUTLINE, 1.5)
    leaf = mix((70, 140, 60), (110, 160, 50), rng.random())
    for x, y, r in ((14, 28, 12), (34, 28, 12), (24, 18, 15), (24, 32, 13)):
        cv.circle(x, y, r, leaf, OUTLINE, 1.6)
    for x, y, r in ((14, 28, 10), (34, 28, 10), (24, 18, 13), (24, 32, 11)):
        cv.circle(x, y, r, leaf, None)
    cv.circle(19, 13, 5, shade(leaf, 1.3), None)
    return cv.image(), 24, 58


def rock(snow, rng):
    cv = Canvas(30, 22)
    col = (150, 150, 158) if not snow else (170, 180, 196)
    cv.poly([(2, 19), (5, 8), (13, 3), (23, 5), (28, 13), (26, 20)], col, OUTLINE, 1.5)
    cv.poly([(8, 9), (13, 5), (20, 6), (14, 11)], shade(col, 1.3) if not snow else (250, 252, 255), None)
    return cv.image()


def bush(rng):
    cv = Canvas(32, 22)
    c = (80, 150, 70)
    for x, y, r in ((9, 14, 7), (22, 14, 8), (15, 9, 8)):
        cv.circle(x, y, r, c, OUTLINE, 1.4)
    for x, y, r in ((9, 14, 5.5), (22, 14, 6.5), (15, 9, 6.5)):
        cv.circle(x, y, r, c, None)
    cv.circle(14, 7, 2, (230, 60, 60), None)
    cv.circle(21, 12, 2, (230, 60, 60), None)
    return cv.image()


def cave(side, snow):
    """A cave mouth on the screen edge; returns the picture and the offset of the mouth centre."""
    rockc = (120, 114, 108) if not snow else (150, 162, 180)
    if side in ("left", "right"):
        cv = Canvas(70, 130)
        mx, my = (16, 65) if side == "left" else (54, 65)
        xs = (0, 64) if side == "left" else (70, 6)
        cv.poly([(xs[0], 0), (xs[1] - (8 if side == "left" else -8), 14), (xs[1], 60), (xs[1] - (6 if side == "left" else -6), 112), (xs[0], 130)], rockc, OUTLINE, 2)
        cv.ellipse(mx, my, 20, 30, (34, 26, 30), OUTLINE, 2)
        cv.ellipse(mx, my + 4, 13, 22, (14, 10, 14), None)
    else:
        cv = Canvas(130, 60)
        mx, my = 65, 16
        cv.poly([(0, 0), (14, 48), (65, 56), (116, 48), (130, 0)], rockc, OUTLINE, 2)
        cv.ellipse(mx, my, 30, 18, (34, 26, 30), OUTLINE, 2)
        cv.ellipse(mx, my - 2, 22, 12, (14, 10, 14), None)
    if snow:
        cv.ellipse(cv.w / 2, 8, cv.w * 0.3, 5, (250, 252, 255), None)
    return cv.image(), mx, my


def castle_bottom(gate_x, snow):
    """A wall along the bottom edge with a gate; returns (wall picture, its left, arch picture,
    arch left, arch top) in screen pixels."""
    stone = (168, 160, 150) if not snow else (196, 210, 226)
    w, h = 224, 80
    left = int(gate_x - w / 2)
    cv = Canvas(w, h)
    cv.rect(0, 22, w, h, stone, OUTLINE, 2)
    for x in range(0, w, 16):
        cv.rect(x + 1, 12, x + 9, 24, stone, OUTLINE, 1.5)
    for y in range(32, h, 12):
        cv.line([(2, y), (w - 2, y)], shade(stone, 0.8), 1)
    for tx in (22, w - 22):
        cv.rect(tx - 18, 4, tx + 18, h, shade(stone, 1.08), OUTLINE, 2)
        cv.poly([(tx - 22, 6), (tx, -14 + 14), (tx + 22, 6)], (170, 60, 50), OUTLINE, 1.6)
        cv.rect(tx - 4, 26, tx + 4, 40, (40, 30, 30), OUTLINE, 1.2)
    gx = w / 2
    cv.rect(gx - 28, 30, gx + 28, h, (40, 30, 28), OUTLINE, 2)
    cv.rect(gx - 22, 36, gx + 22, h, (24, 18, 16), None)
    arch = Canvas(72, 34)
    arch.rect(2, 4, 70, 22, stone, OUTLINE, 2)
    arch.poly([(8, 22), (14, 14), (36, 10), (58, 14), (64, 22)], shade(stone, 0.85), OUTLINE, 1.5)
    arch.rect(30, 4, 42, 14, shade(stone, 1.15), OUTLINE, 1.2)
    for x in range(6, 68, 6):
        arch.line([(x, 24), (x, 32)], (70, 70, 76), 1.8)
    return cv.image(), left, SCREEN[1] - h, arch.image(), int(gate_x - 36), SCREEN[1] - h + 14


def gatehouse(side, gy, snow):
    """A gatehouse on the left or right edge; the road enters its doorway at height gy."""
    stone = (168, 160, 150) if not snow else (196, 210, 226)
    w, h = 90, 150
    cv = Canvas(w, h)
    cv.rect(0, 30, w, h, stone, OUTLINE, 2)
    for y in range(42, h, 12):
        cv.line([(2, y), (w - 2, y)], shade(stone, 0.8), 1)
    door_x = 0 if side == "right" else w
    cv.rect(min(door_x, door_x + (36 if side == "right" else -36)), 58, max(door_x, door_x + (36 if side == "right" else -36)), 108, (24, 18, 16), OUTLINE, 2)
    top = int(gy - 83)
    left = SCREEN[0] - w if side == "right" else 0
    roof = Canvas(w + 10, 64)
    roof.poly([(0, 60), (14, 10), (w - 4, 0), (w + 10, 50)] if side == "right" else [(0, 50), (14, 0), (w - 4, 10), (w + 10, 60)],
              (170, 64, 50) if not snow else (120, 140, 180), OUTLINE, 2)
    for x in range(10, w, 12):
        roof.line([(x, 12), (x + 4, 54)], shade((170, 64, 50) if not snow else (120, 140, 180), 0.75), 1.2)
    if snow:
        roof.poly([(14, 10), (w - 4, 0), (w - 10, 10), (20, 18)], (250, 252, 255), None)
    roof_left = left - 10 if side == "right" else left
    return cv.image(), left, top, roof.image(), roof_left, top - 14


def bridge(p0, p1):
    """The deck over the river between two points of a horizontal link."""
    x0, x1 = min(p0[0], p1[0]) + 14, max(p0[0], p1[0]) - 14
    y = p0[1]
    w, h = int(x1 - x0), 60
    cv = Canvas(w, h)
    wood = (168, 120, 72)
    cv.rect(0, 10, w, h - 10, wood, OUTLINE, 2)
    for x in range(6, w, 9):
        cv.line([(x, 11), (x, h - 11)], shade(wood, 0.75), 1.2)
    for yy in (6, h - 8):
        cv.rect(0, yy - 3, w, yy + 3, shade(wood, 0.8), OUTLINE, 1.5, radius=2)
        for x in range(2, w, 20):
            cv.rect(x, yy - 8, x + 5, yy + 4, shade(wood, 0.7), OUTLINE, 1.2)
    return cv.image(), int(x0), int(y - h / 2)


# ------------------------------------------------------------------ placement

class Occupancy:
    def __init__(self, lv):
        self.samples = [p for line in link_samples(lv, 6.0) for p in line]
        self.rects = []
        self.spots = lv["spots"]
        self.feet = []

    def road_dist(self, x, y):
        return min(math.hypot(x - sx, y - sy) for sx, sy in self.samples)

    def free_rect(self, x0, y0, x1, y1, pad=0):
        for a0, b0, a1, b1 in self.rects:
            if x0 < a1 + pad and a0 < x1 + pad and y0 < b1 + pad and b0 < y1 + pad:
                return False
        return True

    def spot_clear(self, x0, y0, x1, y1, pad=6):
        # the spot's plate and the row of bonus icons under it
        for sx, sy in self.spots:
            if x0 < sx + 32 + pad and sx - 32 - pad < x1 and y0 < sy + 72 + pad and sy - 32 - pad < y1:
                return False
        return True


def place(occ, rng, n, size, foot, road_clear, st, tries=1500, feet_gap=34):
    out = []
    w, h = size
    for _ in range(tries):
        if len(out) >= n:
            break
        x, y = rng.uniform(8, SCREEN[0] - 8), rng.uniform(70, SCREEN[1] - 8)
        x0, y0 = int(x - foot[0]), int(y - foot[1])
        if x0 < 0 or y0 < 0 or x0 + w > SCREEN[0] or y0 + h > SCREEN[1]:
            continue
        if occ.road_dist(x, y) < road_clear or occ.road_dist(x, y - h * 0.5) < road_clear - 4:
            continue
        if st.get("river") and abs(x - river_x(y)) < 50:
            continue
        if "pond" in st:
            px, py, rx, ry = st["pond"]
            if ((x - px) / (rx + 26)) ** 2 + ((y - py) / (ry + 20)) ** 2 < 1:
                continue
        if not occ.spot_clear(x0, y0, x0 + w, y0 + h) or not occ.free_rect(x0, y0, x0 + w, y0 + h):
            continue
        if any(math.hypot(x - fx, y - fy) < feet_gap for fx, fy in occ.feet):
            continue
        occ.feet.append((x, y))
        out.append((x0, y0))
    return out


def build_level_art(out, lv):
    """Draws the art folder of a level read by `read_level`."""
    st = STYLES[lv["art"].split("/")[-1]]
    rng = random.Random(st["seed"])
    folder = LayerFolder(out, lv["art"])
    occ = Occupancy(lv)
    snow = st.get("snow", False)
    layers = []  # (name, image, x, y), root layers; the background goes last (see below)

    for pid, prm in sorted(lv["params"].items()):
        p = lv["points"][pid]
        if prm.get("spawn") == 1:
            side = edge_side(p)
            im, mx, my = cave(side, snow)
            x, y = int(p[0] - mx), int(p[1] - my)
            x, y = max(0, min(SCREEN[0] - im.width, x)), max(0, min(SCREEN[1] - im.height, y))
            layers.append(("cave_%d" % pid, im, x, y))
            occ.rects.append((x, y, x + im.width, y + im.height))
        if prm.get("goal") == 1:
            side = edge_side(p)
            if side == "bottom":
                wall, wl, wt, arch, al, at = castle_bottom(p[0], snow)
            else:
                wall, wl, wt, arch, al, at = gatehouse(side, p[1], snow)
            layers.append(("castle", wall, wl, wt))
            layers.append(("^gate", arch, al, at))
            occ.rects.append((wl, wt, wl + wall.width, wt + wall.height))
            occ.rects.append((al, at, al + arch.width, at + arch.height))
    if st.get("bridge"):
        s, e = st["bridge"]
        im, x, y = bridge(lv["points"][s], lv["points"][e])
        layers.append(("^bridge", im, x, y))
        occ.rects.append((x, y, x + im.width, y + im.height))

    kinds = []
    for i, (x, y) in enumerate(place(occ, rng, st["trees"], (48, 64), (24, 60), 40, st)):
        im, fx, fy = tree(st["tree"], rng)
        kinds.append(("$tree_%02d" % i, im, x + 24 - fx, y + 60 - fy))
    for i, (x, y) in enumerate(place(occ, rng, st["rocks"], (30, 22), (15, 20), 32, st, feet_gap=28)):
        kinds.append(("rock_%02d" % i, rock(snow, rng), x, y))
    for i, (x, y) in enumerate(place(occ, rng, st["bushes"], (32, 22), (16, 20), 32, st, feet_gap=28)):
        kinds.append(("bush_%02d" % i, bush(rng), x, y))
    layers.extend(kinds)

    # Plain layers are drawn before everything, those with the lowest bottom edge on top; among
    # equal bottom edges the one listed first is drawn last, so the background is listed last.
    for n, im, x, y in layers:
        folder.add(n, im, x, y)
    fx = place(occ, rng, st["fx"], (8, 8), (4, 4), 30, st, feet_gap=60)
    for i, (x, y) in enumerate(fx):
        folder.add("fx/%02d" % i, dot(8, 8, (255, 255, 255, 90)), x, y)
    folder.add("bg", background(lv, st, rng), 0, 0)
    folder.write()
