"""The shop's layout "td/shop": the backdrop, the header and footer that frame the list band
(y 170 to 580), the tabs, the scroll bar, the item plate's parts, the way-out buttons and the
arrows (in that order: the game hides one of the first two and shows the arrows only for a
long list), the caption and gem-count places, and one icon per upgrade of "td/upgrades.xml"."""
import os
import xml.etree.ElementTree as ET

from PIL import Image

from .draw import (BUTTON, CONFIRM, EMPTY, GEM, GOLD, KNOB, LABEL_INK, PANEL, RIM, WELL, Canvas, LayerFolder,
                   OUTLINE, gradient, key, mix, read_layers, rgba, shade)
from .draw import tab as tab_face
from .ui import coin, gem

W, H = 1024, 768
BAND_TOP, BAND_BOTTOM = 170, 580
PLATE_X, PLATE_Y, PLATE_W, PLATE_H = 117, 180, 790, 96
# Places inside a plate (its origin at the top-left corner), as the game lays its texts out.
STARS_X, STARS_Y, STAR, STAR_STEP = 450, 47, 24, 26
BUY_X, BUY_Y, BUY_W, BUY_H = 600, 26, 80, 44
GREM_X, GREM_Y, GREM = 766, 48, 24
ICON = 64
TAB_W, TAB_H, TAB_X = 180, 66, 246
BAR_X, BAR_Y, BAR_W, BAR_H = 932, 222, 20, 302
SLIDER_X, SLIDER_Y, SLIDER_W, SLIDER_H = 924, 228, 36, 40
ARROW = 40

SECTION_COLOURS = {"0": (180, 120, 60), "1": (120, 90, 190), "2": (70, 150, 110)}


def backdrop():
    im = gradient(W, H)
    cv = Canvas(W, H, 1)
    cv.rect(100, BAND_TOP, 924, BAND_BOTTOM, rgba(WELL[:3], 200), None)
    im.alpha_composite(cv.image())
    return im


def header():
    """The top band: the title plaque, the gem count's badge and a rim along the band."""
    cv = Canvas(W, BAND_TOP)
    cv.paste(gradient(W, BAND_TOP), 0, 0)
    # Opaque: the window's own texts lie under the header.
    cv.rect(280, 14, 744, 108, PANEL[:3], RIM, 3, radius=16)
    cv.rect(790, 34, 990, 102, PANEL[:3], RIM, 2, radius=12)
    gem(cv, 810, 68, 16, GEM)
    cv.line([(0, BAND_TOP - 2), (W, BAND_TOP - 2)], RIM, 3)
    return cv.image()


def footer():
    cv = Canvas(W, H - BAND_BOTTOM)
    cv.paste(gradient(W, H - BAND_BOTTOM, y0=BAND_BOTTOM), 0, 0)
    cv.line([(0, 1.5), (W, 1.5)], RIM, 3)
    return cv.image()


def tab(lit):
    return tab_face(TAB_W, TAB_H, lit)


def plate():
    cv = Canvas(PLATE_W, PLATE_H)
    cv.rect(2, 2, PLATE_W - 2, PLATE_H - 2, rgba(mix(PANEL, RIM, 0.12)[:3], 240), RIM, 2, radius=14)
    cv.circle(58, 60, 33, WELL[:3], None)
    return cv.image()


def stars(filled):
    """Five empty star places, or one lit star of the same size."""
    if filled:
        cv = Canvas(STAR, STAR)
        cv.star(STAR / 2, STAR / 2 + 1, STAR / 2 - 1, STAR / 4.4, fill=GOLD)
        return cv.image()
    cv = Canvas(STAR_STEP * 4 + STAR, STAR)
    for i in range(5):
        cv.star(i * STAR_STEP + STAR / 2, STAR / 2 + 1, STAR / 2 - 1, STAR / 4.4, fill=EMPTY, outline=shade(RIM, 0.62))
    return cv.image()


def buy(lit):
    """A green key with a plus; the lit twin is what the pointer is over."""
    cv = key(BUY_W, BUY_H, CONFIRM, "over" if lit else "normal", radius=10)
    c, m = BUY_W / 2.0, (BUY_H - 3) / 2.0
    white = LABEL_INK
    cv.rect(c - 12, m - 3, c + 12, m + 3, white, None)
    cv.rect(c - 3, m - 12, c + 3, m + 12, white, None)
    return cv.image()


def grem():
    cv = Canvas(GREM, GREM)
    gem(cv, GREM / 2, GREM / 2, GREM / 2 - 2, GEM)
    return cv.image()


def scroll_bar():
    cv = Canvas(BAR_W, BAR_H)
    cv.rect(2, 2, BAR_W - 2, BAR_H - 2, WELL, RIM, 1.5, radius=8)
    return cv.image()


def slider():
    cv = Canvas(SLIDER_W, SLIDER_H)
    cv.rect(2, 2, SLIDER_W - 2, SLIDER_H - 2, KNOB, OUTLINE, 2, radius=8)
    for dy in (-6, 0, 6):
        cv.line([(10, SLIDER_H / 2 + dy), (SLIDER_W - 10, SLIDER_H / 2 + dy)], shade(KNOB, 0.5), 2)
    return cv.image()


def arrow_button(up):
    cv = key(ARROW, ARROW, BUTTON, radius=8)
    c, m = ARROW / 2.0, (ARROW - 3) / 2.0
    pts = [(c - 10, m + 5), (c, m - 7), (c + 10, m + 5)] if up else [(c - 10, m - 5), (c, m + 7), (c + 10, m - 5)]
    cv.poly(pts, LABEL_INK, None)
    return cv.image()


def way_out(forward):
    """The way out: a wide key with an arrow, "on" (green, to the next level) or "back"."""
    w, h = 150, 60
    cv = key(w, h, CONFIRM if forward else BUTTON, radius=14)
    c, m = w / 2.0, (h - 3) / 2.0
    white = LABEL_INK
    if forward:
        cv.rect(c - 30, m - 6, c + 10, m + 6, white, None)
        cv.poly([(c + 8, m - 16), (c + 32, m), (c + 8, m + 16)], white, None)
    else:
        cv.rect(c - 10, m - 6, c + 30, m + 6, white, None)
        cv.poly([(c - 8, m - 16), (c - 32, m), (c - 8, m + 16)], white, None)
    return cv.image()


def icon(name, section):
    """A round badge in the section's colour with a symbol for what the upgrade raises."""
    cv = Canvas(ICON, ICON)
    c = ICON / 2.0
    fill = SECTION_COLOURS.get(section, (120, 120, 120))
    cv.circle(c, c, c - 2, fill, RIM, 2.5)
    white = LABEL_INK
    if "strength" in name or "fireball" in name:
        cv.poly([(c, c - 20), (c + 14, c - 2), (c + 6, c - 2), (c + 6, c + 18), (c - 6, c + 18), (c - 6, c - 2),
                 (c - 14, c - 2)], white, OUTLINE, 1.5)
    elif "radius" in name:
        for r in (20, 13, 6):
            cv.circle(c, c, r, None, white, 3)
    elif "cooldown" in name:
        cv.circle(c, c, 19, (250, 250, 250), OUTLINE, 1.5)
        cv.line([(c, c), (c, c - 13)], OUTLINE, 3)
        cv.line([(c, c), (c + 10, c + 4)], OUTLINE, 3)
    elif "lives" in name:
        cv.circle(c - 8, c - 4, 9, (220, 50, 60), None)
        cv.circle(c + 8, c - 4, 9, (220, 50, 60), None)
        cv.poly([(c - 17, c - 1), (c + 17, c - 1), (c, c + 18)], (220, 50, 60), None)
    elif "poison" in name:
        cv.poly([(c, c - 20), (c + 13, c + 4), (c, c + 18), (c - 13, c + 4)], (170, 250, 80), OUTLINE, 1.5)
    elif "cost" in name:
        coin(cv, c, c, 18)
        cv.rect(c - 10, c - 2.5, c + 10, c + 2.5, (180, 40, 40), None)
    else:
        coin(cv, c, c + 4, 16)
        cv.rect(c - 2.5, c - 22, c + 2.5, c - 8, white, None)
        cv.rect(c - 7.5, c - 17, c + 7.5, c - 12, white, None)
    return cv.image()


class ShopFolder(LayerFolder):
    """The shop's folder: its plate background keeps the capitals the game asks for."""

    def add_exact(self, name, im, x=0, y=0):
        assert " " not in name and name not in self.names, name
        self.names.add(name)
        self.out.png(self.rel + "/" + name + ".png", im)
        self.layers.append((name, int(x), int(y), im.width, im.height, 255))


def upgrade_icons(source):
    """(icon, section) of every upgrade of the table, in table order, each icon once."""
    seen = {}
    for u in ET.parse(source).getroot().findall("upgrade"):
        name = u.get("icon", "")
        if name and name not in seen:
            seen[name] = u.get("section", "0")
    return list(seen.items())


def build_shop(out, upgrades_source):
    f = ShopFolder(out, "td/shop")
    f.add("back", backdrop(), 0, 0)
    f.add("back_header", header(), 0, 0)
    f.add("back_footer", footer(), 0, BAND_BOTTOM)
    # The caption is centred on this place's left edge, 10 pixels above its top (the window's own
    # copy of it, centred in the place, lies hidden under the header).
    f.add("text/caption", Image.new("RGBA", (429, 80), (0, 0, 0, 0)), 512, 30)
    f.add("text/gems", Image.new("RGBA", (150, 60), (0, 0, 0, 0)), 834, 38)
    f.add("tabs/up_button_ac", tab(True), TAB_X, BAND_TOP - TAB_H)
    f.add("tabs/up_button_in", tab(False), TAB_X, BAND_TOP - TAB_H)
    f.add("scroll/bar", scroll_bar(), BAR_X, BAR_Y)
    f.add("scroll/slider_in", slider(), SLIDER_X, SLIDER_Y)
    f.add_exact("item_plate/Layer_1", plate(), PLATE_X, PLATE_Y)
    f.add("item_plate/stars/clear_star", stars(False), PLATE_X + STARS_X, PLATE_Y + STARS_Y)
    for i in range(5):
        f.add("item_plate/stars/star_%02d" % (i + 1), stars(True), PLATE_X + STARS_X + i * STAR_STEP, PLATE_Y + STARS_Y)
    f.add("item_plate/buy_ac", buy(True), PLATE_X + BUY_X, PLATE_Y + BUY_Y)
    f.add("item_plate/buy_in", buy(False), PLATE_X + BUY_X, PLATE_Y + BUY_Y)
    f.add("item_plate/grem", grem(), PLATE_X + GREM_X, PLATE_Y + GREM_Y)
    # The game's button list follows this order: the two ways out, then the arrows.
    f.add("button/return_ac", way_out(True), 836, 650)
    f.add("button/back_ac", way_out(False), 836, 650)
    f.add("button/up_in", arrow_button(True), 922, BAND_TOP + 6)
    f.add("button/down_in", arrow_button(False), 922, BAR_Y + BAR_H + 6)
    for name, section in upgrade_icons(upgrades_source):
        f.add("icons/" + name, icon(name, section), 0, 0)
    f.write()


REQUIRED = ["back_header", "back_footer", "text/caption", "text/gems", "tabs/up_button_ac", "tabs/up_button_in",
            "scroll/bar", "scroll/slider_in", "item_plate/Layer_1", "item_plate/stars/clear_star",
            "item_plate/buy_ac", "item_plate/buy_in", "item_plate/grem"] + \
           ["item_plate/stars/star_%02d" % (i + 1) for i in range(5)]
BUTTON_ORDER = ["button/return_ac", "button/back_ac", "button/up_in", "button/down_in"]


def check(root, err):
    """The shop layout: the pictures the game asks for, its four buttons in their order, the
    header and footer framing the list band, an icon per upgrade."""
    rel = "td/shop"
    layers = read_layers(root, rel, err)
    if layers is None:
        return
    entries = {l.get("name"): l for l in layers}
    for name in REQUIRED:
        if name not in entries:
            err(rel, "%s missing" % name)
    buttons = [l.get("name") for l in layers if l.get("name", "").startswith("button/")]
    if buttons != BUTTON_ORDER:
        err(rel, "buttons %s, the game needs %s in that order" % (buttons, BUTTON_ORDER))
    box = {n: tuple(int(entries[n].get(k, "0")) for k in ("x", "y", "width", "height")) for n in entries}
    if "back_header" in box and box["back_header"][1] + box["back_header"][3] != BAND_TOP:
        err(rel, "back_header must end at y %d" % BAND_TOP)
    if "back_footer" in box and box["back_footer"][1] != BAND_BOTTOM:
        err(rel, "back_footer must start at y %d" % BAND_BOTTOM)
    try:
        icons = upgrade_icons(os.path.join(root, "td/upgrades.xml"))
    except (ET.ParseError, OSError):
        icons = []  # reported with the upgrades
    for name, _ in icons:
        if "icons/" + name not in entries:
            err(rel, "no icon icons/%s for the upgrades" % name)
    try:
        steps = [len(u.findall("steps/step")) for u in ET.parse(os.path.join(root, "td/upgrades.xml")).getroot()]
    except (ET.ParseError, OSError):
        steps = []
    if steps and 5 not in steps:
        err("td/upgrades.xml", "no upgrade of five steps: the shop's five stars are never all lit")
    for name in entries:
        if not os.path.isfile(os.path.join(root, rel, name + ".png")):
            err(rel, "%s: picture missing" % name)
