"""The options dialog's layered image "td/options": the panel ("title"), the places of its
headings, the close, ok and developer-keys buttons with their lit "_ac" twins, two volume
rows (minus, a groove with its filled bar, frame and knob, plus) and the two display switches
(not selected, hovered, selected, shadow). The document is the 1024 x 768 design frame."""
import os

from PIL import Image

from .draw import (BUTTON, CONFIRM, GOLD, INK, KNOB, LABEL_INK, RIM, SPECIAL, WELL, Canvas, LayerFolder, OUTLINE, close_key,
                   panel, read_layers, shade)
from .draw import key as face

W, H = 1024, 768
PANEL_RECT = (192, 56, 640, 656)



# Headings: (entry, x, y, w, h).
TEXTS = [("main_options/options_title", 192, 70, 640, 96),
         ("main_options/sounds_and_music", 232, 176, 560, 40),
         ("main_options/game_type", 232, 380, 560, 40),
         ("main_options/window_type", 232, 490, 560, 40)]

CLOSE = (768, 78, 44, 44)          # "menu": the corner cross
OK = (402, 610, 220, 96)           # its caption is the "close_caption" place
CHEAT = (452, 426, 120, 48)
ROWS = {"music": 226, "sound": 298}  # top of each volume row
STEP = 48                          # minus / plus buttons
ROW_LEFT, ROW_RIGHT = 232, 792
GROOVE_X, GROOVE_W, ROW_H = 288, 448, 56
BAR_X, BAR_W, BAR_H = 340, 380, 20
KNOB_W, KNOB_H = 28, 44
# Tall enough for the window switch's two lines ("Window", and "mode" under it).
SWITCHES = {"window": (262, 536, 230, 72), "fullscreen": (532, 536, 230, 72)}


def blank(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def key(w, h, fill, lit, radius=10):
    """The screens' key: the lit ("_ac") twin is what the pointer is over."""
    return face(w, h, fill, "over" if lit else "normal", radius=radius)


def step_key(plus, lit):
    cv = key(STEP, STEP, BUTTON, lit, radius=10)
    c, m = STEP / 2.0, (STEP - 3) / 2.0
    cv.rect(c - 12, m - 3, c + 12, m + 3, LABEL_INK, None)
    if plus:
        cv.rect(c - 3, m - 12, c + 3, m + 12, LABEL_INK, None)
    return cv.image()


def cheat_key(lit):
    """The developer keys: a key symbol on the button."""
    w, h = CHEAT[2], CHEAT[3]
    cv = key(w, h, SPECIAL, lit, radius=10)
    cx, cy = w / 2.0, (h - 3) / 2.0
    cv.circle(cx - 18, cy, 9, None, LABEL_INK, 4)
    cv.rect(cx - 9, cy - 3, cx + 26, cy + 3, LABEL_INK, None)
    cv.rect(cx + 14, cy, cx + 19, cy + 10, LABEL_INK, None)
    cv.rect(cx + 21, cy, cx + 26, cy + 8, LABEL_INK, None)
    return cv.image()


def ok_key(lit):
    return key(OK[2], OK[3], BUTTON, lit, radius=16).image()


def groove(music):
    """The row's back: a dark groove with a symbol at its left end (a note or a speaker)."""
    cv = Canvas(GROOVE_W, ROW_H)
    cv.rect(1, 1, GROOVE_W - 2, ROW_H - 2, WELL, RIM, 2, radius=14)
    cx, cy = 26, ROW_H / 2.0
    if music:
        cv.circle(cx - 4, cy + 8, 6, LABEL_INK, None)
        cv.rect(cx + 1, cy - 14, cx + 4, cy + 8, LABEL_INK, None)
        cv.poly([(cx + 4, cy - 14), (cx + 14, cy - 8), (cx + 4, cy - 6)], LABEL_INK, None)
    else:
        cv.rect(cx - 12, cy - 6, cx - 4, cy + 6, LABEL_INK, None)
        cv.poly([(cx - 4, cy - 6), (cx + 6, cy - 14), (cx + 6, cy + 14), (cx - 4, cy + 6)], LABEL_INK, None)
        cv.arc(cx + 8, cy, 9, -45, 45, LABEL_INK, 2.5)
    return cv.image()


def bar():
    cv = Canvas(BAR_W, BAR_H)
    cv.rect(0, 0, BAR_W - 1, BAR_H - 1, GOLD, None, radius=8)
    cv.rect(3, 2, BAR_W - 4, BAR_H * 0.4, (255, 232, 150), None, radius=5)
    return cv.image()


def bar_frame():
    """The track's outline, drawn over the filled bar."""
    cv = Canvas(BAR_W + 8, BAR_H + 8)
    cv.rect(2, 2, BAR_W + 5, BAR_H + 5, None, INK, 2, radius=11)
    return cv.image()


def knob():
    cv = Canvas(KNOB_W, KNOB_H)
    cv.rect(1, 1, KNOB_W - 2, KNOB_H - 2, KNOB, OUTLINE, 2, radius=8)
    for dx in (-5, 0, 5):
        x = KNOB_W / 2.0 + dx
        cv.line([(x, 14), (x, KNOB_H - 14)], shade(KNOB, 0.5), 2)
    return cv.image()


def switch_plate(state, w, h):
    """not selected: a key; hovered: the key lit; selected: green under a gold rim."""
    if state == "on":
        cv = face(w, h, CONFIRM, radius=14)
        cv.rect(1, 1, w - 2, h - 4, None, GOLD, 3, radius=14)
    else:
        cv = face(w, h, BUTTON, "over" if state == "hover" else "normal", radius=14)
    return cv.image()


def shadow(w, h):
    cv = Canvas(w + 6, h + 6)
    cv.rect(4, 5, w + 3, h + 4, (0, 0, 0, 90), None, radius=14)
    return cv.image()


def build_options(out):
    f = LayerFolder(out, "td/options")
    x, y, w, h = PANEL_RECT
    f.add("title", panel(w, h, 18, inner=True), x, y)
    for name, tx, ty, tw, th in TEXTS:
        f.add(name, blank(tw, th), tx, ty)

    cx, cy, cw, ch = CLOSE
    f.add("buttons/menu/menu_in", close_key(cw, False), cx, cy)
    f.add("buttons/menu/menu_ac", close_key(cw, True), cx, cy)
    # Every button of the dialog names this shadow: it is left empty so that it does not stack.
    f.add("buttons/menu/menu_sh", blank(2, 2), cx, cy)
    ox, oy, ow, oh = OK
    f.add("buttons/close/ok_in", ok_key(False), ox, oy)
    f.add("buttons/close/ok_ac", ok_key(True), ox, oy)
    f.add("buttons/close/close_caption", blank(ow, oh), ox, oy)
    f.add("buttons/cheat/cheat_in", cheat_key(False), CHEAT[0], CHEAT[1])
    f.add("buttons/cheat/cheat_ac", cheat_key(True), CHEAT[0], CHEAT[1])

    for row, top in ROWS.items():
        g = "main_options/%s/%s" % (row, row)
        f.add(g + "_back", groove(row == "music"), GROOVE_X, top)
        bar_y = top + (ROW_H - BAR_H) // 2
        f.add(g + "_bar", bar(), BAR_X, bar_y)
        f.add(g + "_frame", bar_frame(), BAR_X - 4, bar_y - 4)
        f.add(g + "_begunok", knob(), BAR_X + BAR_W - KNOB_W, top + (ROW_H - KNOB_H) // 2)
        by = top + (ROW_H - STEP) // 2
        for kind, bx, plus in (("dec", ROW_LEFT, False), ("inc", ROW_RIGHT - STEP, True)):
            f.add("buttons/%s_%s/b_in" % (row, kind), step_key(plus, False), bx, by)
            f.add("buttons/%s_%s/b_ac" % (row, kind), step_key(plus, True), bx, by)

    names = {"window": ("window/window_nonselected", "window/window_ac", "window/window_in", "window/window_sh"),
             "fullscreen": ("fullscreen/fullscreen_nonselected", "fullscreen/fullscreen_ac",
                            "fullscreen/main_menu_in", "fullscreen/main_menu_sh")}
    for kind, (sx, sy, sw, sh) in SWITCHES.items():
        off, hover, on, sh_name = names[kind]
        f.add("main_options/" + sh_name, shadow(sw, sh), sx, sy)
        f.add("main_options/" + off, switch_plate("off", sw, sh), sx, sy)
        f.add("main_options/" + hover, switch_plate("hover", sw, sh), sx, sy)
        f.add("main_options/" + on, switch_plate("on", sw, sh), sx, sy)
    f.write()


# What the dialog reads, besides the two slider rows and the four step buttons.
REQUIRED = ["title", "main_options/options_title", "main_options/sounds_and_music", "main_options/game_type",
            "main_options/window_type", "buttons/menu/menu_in", "buttons/menu/menu_ac", "buttons/menu/menu_sh",
            "buttons/close/ok_in", "buttons/close/ok_ac", "buttons/close/close_caption", "buttons/cheat/cheat_in",
            "buttons/cheat/cheat_ac", "main_options/window/window_nonselected", "main_options/window/window_ac",
            "main_options/window/window_in", "main_options/window/window_sh",
            "main_options/fullscreen/fullscreen_nonselected", "main_options/fullscreen/fullscreen_ac",
            "main_options/fullscreen/main_menu_in", "main_options/fullscreen/main_menu_sh"]
REQUIRED += ["main_options/%s/%s_%s" % (r, r, p) for r in ROWS for p in ("bar", "begunok", "frame", "back")]
REQUIRED += ["buttons/%s_%s/b_%s" % (r, k, s) for r in ROWS for k in ("dec", "inc") for s in ("in", "ac")]
STRINGS = ["options_" + n for n in ("OptionsTitle", "OptionsSounds", "OptionsGameType", "OptionsWindowType",
                                    "OptionsOk", "caption", "window_add", "fs")]


def check(root, err):
    """Every entry the dialog reads, with its picture; a bar wider than its knob; the strings."""
    rel = "td/options"
    layers = read_layers(root, rel, err)
    if layers is None:
        return
    entries = {l.get("name"): l for l in layers}
    for name in REQUIRED:
        if name not in entries:
            err(rel, "%s missing" % name)
        elif not os.path.isfile(os.path.join(root, rel, name + ".png")):
            err(rel, "%s has no picture" % name)
    for r in ROWS:
        b, k = entries.get("main_options/%s/%s_bar" % (r, r)), entries.get("main_options/%s/%s_begunok" % (r, r))
        if b is not None and k is not None and int(b.get("width")) <= int(k.get("width")) + 2:
            err(rel, "the %s bar leaves its knob no room" % r)
    try:
        text = open(os.path.join(root, "td/strings.csv"), encoding="utf-8-sig").read()
    except OSError as e:
        err("td/strings.csv", "does not read (%s)" % e)
        return
    keys = {line.split(";", 1)[0] for line in text.splitlines()}
    for k in STRINGS:
        if k not in keys:
            err("td/strings.csv", "%s missing (options dialog)" % k)
