"""The episode and level selections: "td/episode_select" (a summer and a winter thumbnail in the
two plate boxes the game hit-tests, 243-540 and 540-837 by 147-543, the lock over a closed
episode, "back") and "td/level_select" (the plate faces of the 7-7-6 grid whose cells are 130
pixels apart from (77, 188), the star ribbon, the lit and unlit tabs centred 190 pixels apart
from x 336, "back" and "upgrade"). Button captions are part of their pictures; the window writes
the caption, the episode title and the gems into the "text" places."""
import math
import os

from PIL import Image

from .draw import (BUTTON, CONFIRM, EMPTY, GEM, GOLD, PANEL, RIM, SPECIAL, WELL, Canvas, LayerFolder, OUTLINE,
                   caption, gradient, key, layer_boxes, mix, read_layers, shade)
from .draw import tab as tab_face
from .ui import gem, padlock

W, H = 1024, 768
WHITE = (255, 255, 255)  # snow and light in the thumbnails

# Episode plates: the thumbnail fills the plate's step; its card is inset so the plates do not
# touch, and its title band lies about y 280 where the game writes the episode's name.
THUMB_W, THUMB_H, THUMB_STEP, THUMB_X, THUMB_Y = 297, 300, 297, 243, 204
CARD_INSET = 10
LOCK_W, LOCK_H = 120, 140

# Level plates and their star ribbon (stars every 33 pixels from its left edge).
PLATE, GRID_X, GRID_Y, GRID_STEP = 110, 77, 188, 130
RIBBON_W, RIBBON_H, STAR = 100, 32, 32
# Tabs: bottoms on y 174, under the title and above the first plate row.
TAB_W, TAB_H, TAB_BOTTOM, TAB_X0 = 176, 72, 174, 336
BUTTON_W, BUTTON_H, BUTTON_Y = 170, 60, 690
# The gems between the two bottom buttons: five digits of the 80-pixel font fit on one line.
GEM_X, GEM_Y = 372, 698
GEMS_TEXT = (412, 676, 240, 84)


def backdrop():
    """The full-frame picture behind a selection: the screens' gradient with a framed panel."""
    im = gradient(W, H)
    cv = Canvas(W, H)
    cv.rect(14, 110, W - 14, 668, shade(PANEL, 1.0, 150), RIM, 2.5, radius=18)
    im.alpha_composite(cv.image())
    return im


def text_place(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def gem_icon(size=40):
    cv = Canvas(size, size)
    gem(cv, size / 2, size / 2, size * 0.42, GEM)
    return cv.image()


def button(text, fill):
    """The screens' key with its caption."""
    return caption(key(BUTTON_W, BUTTON_H, fill).image(), text)


# ------------------------------------------------------------------ episode thumbnails

def _card(scene):
    """A thumbnail: a framed scene on the card and a dark title band at the bottom."""
    cv = Canvas(THUMB_W, THUMB_H)
    x0, y0, x1, y1 = CARD_INSET, CARD_INSET, THUMB_W - CARD_INSET, THUMB_H - CARD_INSET
    cv.rect(x0 + 3, y0 + 5, x1 + 3, y1 + 4, (0, 0, 0, 110), None, radius=16)
    cv.rect(x0, y0, x1, y1, mix(PANEL[:3], RIM, 0.28), RIM, 3, radius=16)
    art = scene(x1 - x0 - 20, 220)
    cv.paste(art, x0 + 10, y0 + 10)
    cv.rect(x0 + 10, y0 + 10, x1 - 10, y0 + 230, None, OUTLINE, 2, radius=6)
    cv.rect(x0 + 14, 254, x1 - 14, 306 - CARD_INSET, WELL[:3], RIM, 2, radius=10)
    return cv.image()


def _summer(w, h):
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, (126, 196, 240), None)
    cv.rect(0, h * 0.45, w, h, (170, 220, 250), None)
    cv.circle(w * 0.78, h * 0.22, 26, (255, 226, 90), (240, 180, 40), 2)
    for i in range(12):
        a = math.radians(i * 30)
        cv.line([(w * 0.78 + 32 * math.cos(a), h * 0.22 + 32 * math.sin(a)),
                 (w * 0.78 + 42 * math.cos(a), h * 0.22 + 42 * math.sin(a))], (255, 210, 70), 3)
    cv.ellipse(w * 0.25, h * 0.95, w * 0.55, h * 0.45, (96, 168, 70), OUTLINE, 1.5)
    cv.ellipse(w * 0.85, h * 1.0, w * 0.5, h * 0.4, (120, 186, 80), OUTLINE, 1.5)
    road = [(w * 0.1, h), (w * 0.32, h * 0.72), (w * 0.55, h * 0.8), (w * 0.62, h)]
    cv.line(road, (214, 184, 120), 12)
    for x, y, r in ((0.15, 0.62, 16), (0.7, 0.68, 20), (0.9, 0.6, 14)):
        cv.rect(w * x - 3, h * y, w * x + 3, h * y + r * 1.4, (110, 76, 44), None)
        cv.circle(w * x, h * y, r, (60, 140, 60), OUTLINE, 1.5)
    for x, y in ((0.4, 0.9), (0.48, 0.86), (0.3, 0.95)):
        cv.circle(w * x, h * y, 4, (250, 110, 130), None)
    return cv.image()


def _winter(w, h):
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, (170, 196, 224), None)
    cv.rect(0, h * 0.5, w, h, (206, 222, 240), None)
    for x0, peak, x1, top in ((-0.1, 0.3, 0.7, 0.2), (0.35, 0.7, 1.1, 0.12)):
        cv.poly([(w * x0, h * 0.75), (w * peak, h * top), (w * x1, h * 0.75)], (120, 134, 160), OUTLINE, 1.5)
        cv.poly([(w * (peak - 0.08), h * (top + 0.12)), (w * peak, h * top), (w * (peak + 0.08), h * (top + 0.12)),
                 (w * peak, h * (top + 0.08))], WHITE, None)
    cv.ellipse(w * 0.5, h * 1.05, w * 0.75, h * 0.35, (244, 248, 255), OUTLINE, 1.5)
    road = [(w * 0.2, h), (w * 0.45, h * 0.82), (w * 0.75, h * 0.86), (w * 0.85, h)]
    cv.line(road, (176, 186, 204), 12)
    for x, y in ((0.12, 0.7), (0.88, 0.72), (0.66, 0.7)):
        cv.poly([(w * x, h * y - 34), (w * x - 16, h * y), (w * x + 16, h * y)], (50, 100, 80), OUTLINE, 1.2)
        cv.poly([(w * x, h * y - 34), (w * x - 7, h * y - 20), (w * x + 7, h * y - 20)], WHITE, None)
    for i in range(26):
        x, y = (i * 37 % 97) / 97.0, (i * 53 % 89) / 89.0 * 0.7
        cv.circle(w * x, h * y, 2.2, WHITE, None)
    return cv.image()


def lock_picture():
    cv = Canvas(LOCK_W, LOCK_H)
    cv.circle(LOCK_W / 2, LOCK_H / 2, LOCK_W / 2 - 2, WELL[:3] + (190,), RIM, 2.5)
    padlock(cv, LOCK_W / 2, LOCK_H / 2 + 8, 40)
    return cv.image()


def build_episode_select(out):
    f = LayerFolder(out, "td/episode_select")
    f.add("background", backdrop(), 0, 0)
    f.add("gem_icon", gem_icon(), GEM_X, GEM_Y)
    f.add("text/campaign", text_place(600, 90), 212, 14)
    f.add("text/gems", text_place(*GEMS_TEXT[2:]), *GEMS_TEXT[:2])
    f.add("plate_thumbs/e1", _card(_summer), THUMB_X, THUMB_Y)
    f.add("plate_thumbs/e2", _card(_winter), THUMB_X + THUMB_STEP, THUMB_Y)
    f.add("plate_thumbs/e2_lock", lock_picture(), THUMB_X + THUMB_STEP + (THUMB_W - LOCK_W) // 2,
          THUMB_Y + (THUMB_H - LOCK_H) // 2)
    f.add("button/back", button("Back", BUTTON), 40, BUTTON_Y)
    f.write()


# ------------------------------------------------------------------ level plates and tabs

def plate(kind):
    """A level plate face: open ("incomplete"), completed, completed with three stars ("super")
    or locked. The game writes the number over the open ones."""
    fills = {"incomplete": BUTTON, "complete": CONFIRM, "super": shade(GOLD, 0.86)}
    if kind == "locked":
        cv = key(PLATE, PLATE, state="off", radius=18)
    else:
        cv = key(PLATE, PLATE, fills[kind], radius=18)
    if kind == "super":
        cv.rect(1, 1, PLATE - 2, PLATE - 4, None, GOLD, 3, radius=18)
    if kind == "locked":
        padlock(cv, PLATE / 2, PLATE / 2 + 6, 30)
    elif kind == "super":
        cv.star(PLATE / 2, PLATE / 2 - 2, 36, 15, fill=(255, 236, 120), outline=OUTLINE, width=2)
    return cv.image()


def ribbon():
    cv = Canvas(RIBBON_W, RIBBON_H)
    cv.rect(1, 2, RIBBON_W - 2, RIBBON_H - 2, WELL, RIM, 2, radius=10)
    for i in range(3):
        cv.star(33 * i + STAR / 2, RIBBON_H / 2, 11, 5, fill=EMPTY, outline=None)
    return cv.image()


def star():
    cv = Canvas(STAR, STAR)
    cv.star(STAR / 2, STAR / 2, 14, 6, fill=GOLD, outline=OUTLINE, width=1.5)
    return cv.image()


def tab(lit):
    return tab_face(TAB_W, TAB_H, lit)


def build_level_select(out):
    f = LayerFolder(out, "td/level_select")
    f.add("background", backdrop(), 0, 0)
    f.add("gem_icon", gem_icon(), GEM_X, GEM_Y)
    f.add("text/episode", text_place(700, 90), 162, 10)
    f.add("text/gems", text_place(*GEMS_TEXT[2:]), *GEMS_TEXT[:2])
    for i, kind in enumerate(("super", "complete", "incomplete", "locked")):
        f.add("plate/" + kind, plate(kind), GRID_X + i * GRID_STEP, GRID_Y)
    f.add("stars_plate/plate", ribbon(), GRID_X + (PLATE - RIBBON_W) // 2, GRID_Y + PLATE - RIBBON_H + 16)
    f.add("stars_plate/star", star(), GRID_X + (PLATE - RIBBON_W) // 2, GRID_Y + PLATE - RIBBON_H + 16)
    f.add("tabs/up_button_ac", tab(True), TAB_X0 - TAB_W // 2, TAB_BOTTOM - TAB_H)
    f.add("tabs/up_button_in", tab(False), TAB_X0 - TAB_W // 2, TAB_BOTTOM - TAB_H)
    f.add("button/back", button("Back", BUTTON), 40, BUTTON_Y)
    f.add("button/upgrade", button("Upgrades", SPECIAL), W - 40 - BUTTON_W, BUTTON_Y)
    f.write()


# ------------------------------------------------------------------ content check

EPISODE_LAYERS = ["plate_thumbs/e1", "plate_thumbs/e2", "plate_thumbs/e2_lock", "text/campaign", "text/gems",
                  "button/back"]
LEVEL_LAYERS = ["plate/super", "plate/complete", "plate/incomplete", "plate/locked", "stars_plate/plate",
                "stars_plate/star", "tabs/up_button_ac", "tabs/up_button_in", "text/episode", "text/gems",
                "button/back", "button/upgrade"]


def _entries(root, rel, err):
    return layer_boxes(read_layers(root, rel, err))


def check(root, err):
    """The two selections hold what the game asks for, sized so that plates and tabs keep apart
    and the episode thumbnails fill the boxes a click is tested in."""
    rel = "td/episode_select"
    e = _entries(root, rel, err)
    for name in EPISODE_LAYERS:
        if name not in e:
            err(rel, "%s missing" % name)
    if [n for n in e if n.startswith("button/")] != ["button/back"]:
        err(rel, "the only button must be button/back (a button's list position reads as an episode)")
    for n in ("plate_thumbs/e1", "plate_thumbs/e2"):
        if n in e and (e[n][2] != THUMB_W or not 280 <= e[n][3] <= 320):
            err(rel, "%s must be %d wide and about 300 high" % (n, THUMB_W))
    rel = "td/level_select"
    e = _entries(root, rel, err)
    for name in LEVEL_LAYERS:
        if name not in e:
            err(rel, "%s missing" % name)
    for n in ("plate/super", "plate/complete", "plate/incomplete", "plate/locked"):
        if n in e and (e[n][2] > 120 or e[n][3] > 120):
            err(rel, "%s must be at most 120 x 120 (plates stand 130 apart)" % n)
    for n in ("tabs/up_button_ac", "tabs/up_button_in"):
        if n in e and e[n][2] > 180:
            err(rel, "%s must be at most 180 wide (tabs stand 190 apart)" % n)
    path = os.path.join(root, "td/strings.csv")
    try:
        text = open(path, encoding="utf-8-sig").read()
    except OSError:
        return  # reported with the strings
    table = {}
    for line in text.splitlines():
        if ";" in line:
            k, v = line.split(";", 1)
            table.setdefault(k.strip(), v.strip())
    for key in ("level_tab_0", "level_tab_1", "level_tab_2", "episode0", "episode1", "episodes_caption"):
        if key not in table:
            err(path, "no text for key %s" % key)
    # Texts the game wraps at a width: an episode's name on its plate (170 pixels of main_42_3),
    # a tab's label (211 pixels of main_42_1, chosen; main_42_2, the others, is the same face).
    for key, font, width in (("episode0", "main_42_3", 170), ("episode1", "main_42_3", 170),
                             ("level_tab_0", "main_42_1", 211), ("level_tab_1", "main_42_1", 211),
                             ("level_tab_2", "main_42_1", 211)):
        advance = _advances(root, font)
        if advance is not None and key in table:
            w = sum(advance.get(ord(c), 0) for c in table[key])
            if w > width:
                err(path, "%s (%s) is %d pixels wide in %s; it wraps beyond %d" % (key, table[key], w, font, width))


def _advances(root, font):
    """Character advances of a generated font; None when it is not there."""
    import xml.etree.ElementTree as ET
    try:
        doc = ET.parse(os.path.join(root, "td/data/fonts", font + ".fnt")).getroot()
    except (ET.ParseError, OSError):
        return None
    return {int(c.get("id")): float(c.get("xadvance")) for c in doc.iter("char")}
