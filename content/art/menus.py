"""The menus' layer folders: the home screen "td/main_menu", the players' list "td/data/profiles"
(a full screen: the screens' backdrop under its panel) and the name input / message / question
panel "td/data/mm"; and the web shortcut "website.url" the home screen's "url" button opens
beside the program."""
import os

from PIL import Image, ImageDraw

from .draw import (BODY_PX, BUTTON, CONFIRM, DISPLAY_PX, GOLD, INK, INK_DIM, PANEL, RIM, SMALL_PX, TITLE_INK, WELL,
                   Canvas, LayerFolder, OUTLINE, gradient, key, layer_boxes, mix, panel, read_layers, shade, truetype)
from .fonts import SANS, SANS_BOLD

W, H = 1024, 768
STRIP_TOP = 721  # the home screen's bottom strip opens the profiles

WEBSITE = "https://www.example.com/tower-defence\n"

# Home screen: the big play button, then a column of smaller ones.
MAIN_BIG = (300, 92)
MAIN_SMALL = (260, 56)
MAIN_BUTTONS = [("b2_play", 362, 300), ("b1_shop", 382, 420), ("b1_options", 382, 486),
                ("b1_url", 382, 552), ("b1_cloze", 382, 618)]
GREET = (40, 728, 620, 34)

# Players' list: five rows in a panel, a marker over the current one, five buttons below.
PROF_PANEL = (162, 40, 700, 680)
ROW_X, ROW_Y, ROW_W, ROW_H, ROW_STEP = 232, 200, 560, 52, 64
PROF_SMALL = (200, 56)
PROF_BUTTONS = [("b1_create", 192, 560), ("b1_rename", 412, 560), ("b1_delete", 632, 560),
                ("b1_back", 302, 636), ("b1_confirm", 522, 636)]

# Name input, message and question: the ok button's centre at 392 (the message moves its one
# button 120 to the right, to the centre); the input fits sixteen wide glyphs of main_32_2.
MM_PANEL = (162, 214, 700, 340)
MM_INPUT = (202, 340, 620, 56)
MM_BUTTON = (200, 56)
MM_OK_X = 392 - MM_BUTTON[0] // 2
MM_CANCEL_X = 632 - MM_BUTTON[0] // 2
MM_BUTTON_Y = 462


def _text(im, xy, text, name, size, fill=INK, anchor="mm", stroke=2):
    d = ImageDraw.Draw(im)
    d.text(xy, text, font=truetype(name, size), fill=fill, anchor=anchor, stroke_width=stroke, stroke_fill=OUTLINE)


def marker(w, h):
    """A layer that only places something (a text, a button): transparent."""
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def place_button(f, spec, x, y, size):
    """A button sub-group: its place, and its label centred on the same rectangle."""
    f.add("button/%s/pos" % spec, marker(*size), x, y)
    f.add("button/%s/label" % spec, marker(*size), x, y)


def button(w, h, fill, lit):
    """The screens' key; the lit one is what the pointer is over."""
    return key(w, h, fill, "over" if lit else "normal").image()


def _sky():
    """The home screen's picture: dusk over hills, a keep on the ridge, the strip along the bottom."""
    im = Image.new("RGBA", (W, H))
    d = ImageDraw.Draw(im)
    top, low = (28, 36, 74), (196, 120, 84)
    for y in range(H):
        d.line([(0, y), (W, y)], fill=mix(top, low, min(1.0, y / 560.0)))
    cv = Canvas(W, H)
    cv.poly([(0, 560), (180, 470), (380, 520), (560, 440), (760, 500), (1024, 430), (1024, 768), (0, 768)],
            (46, 70, 52), None)
    cv.poly([(0, 640), (260, 580), (520, 620), (800, 570), (1024, 610), (1024, 768), (0, 768)], (34, 52, 40), None)
    # The keep on the far ridge.
    cv.rect(820, 380, 900, 470, (60, 58, 66), OUTLINE, 2)
    for x in range(820, 900, 16):
        cv.rect(x, 368, x + 9, 382, (60, 58, 66), OUTLINE, 1.5)
    cv.rect(852, 430, 868, 470, GOLD, None)
    # The strip: plainly a bar one can click.
    cv.rect(0, STRIP_TOP, W - 1, H - 1, PANEL, RIM, 2)
    im.alpha_composite(cv.image())
    _text(im, (512, 120), "Tower Defence", SANS_BOLD, DISPLAY_PX, TITLE_INK, stroke=4)
    _text(im, (W - 24, STRIP_TOP + 23), "change player \u25b8", SANS_BOLD, BODY_PX, GOLD, "rm")
    return im


def build_main_menu(out):
    f = LayerFolder(out, "td/main_menu")
    f.add("background", _sky(), 0, 0)
    f.add("button/b2_normal", button(*MAIN_BIG, BUTTON, False), 0, 0)
    f.add("button/b2_over", button(*MAIN_BIG, BUTTON, True), 0, 0)
    f.add("button/b1_normal", button(*MAIN_SMALL, BUTTON, False), 0, 0)
    f.add("button/b1_over", button(*MAIN_SMALL, BUTTON, True), 0, 0)
    for spec, x, y in MAIN_BUTTONS:
        size = MAIN_BIG if spec.startswith("b2_") else MAIN_SMALL
        place_button(f, spec, x, y, size)
    f.add("text/greet", marker(GREET[2], GREET[3]), GREET[0], GREET[1])
    f.write()


def _profiles_picture():
    x, y, w, h = PROF_PANEL
    im = panel(w, h, 18, inner=True)
    for i in range(5):
        cv = Canvas(ROW_W, ROW_H)
        cv.rect(1, 1, ROW_W - 2, ROW_H - 2, WELL, shade(RIM, 0.7), 1.5, radius=10)
        im.alpha_composite(cv.image(), (ROW_X - x, ROW_Y + i * ROW_STEP - y))
    _text(im, (w // 2, 115), "click a name to play as that player", SANS, SMALL_PX, INK_DIM)
    return im


def build_profiles(out):
    f = LayerFolder(out, "td/data/profiles")
    # A full screen like the selections: it also opens after a level, whose HUD must not show.
    f.add("background", gradient(W, H), 0, 0)
    f.add("panel", _profiles_picture(), PROF_PANEL[0], PROF_PANEL[1])
    f.add("button/b1_normal", button(*PROF_SMALL, BUTTON, False), 0, 0)
    f.add("button/b1_over", button(*PROF_SMALL, BUTTON, True), 0, 0)
    f.add("button/m_normal", button(ROW_W, ROW_H, CONFIRM, False), 0, 0)
    f.add("button/m_over", button(ROW_W, ROW_H, CONFIRM, True), 0, 0)
    for spec, bx, by in PROF_BUTTONS:
        place_button(f, spec, bx, by, PROF_SMALL)
    for i in range(5):
        place_button(f, "m_p%d" % (i + 1), ROW_X, ROW_Y + i * ROW_STEP, (ROW_W, ROW_H))
    px, py, pw, _ = PROF_PANEL
    f.add("text/caption", marker(pw, 80), px, py + 20)
    f.add("text/hint", marker(pw - 40, 30), px + 20, py + 100)
    for i in range(5):
        f.add("text/profile%d" % (i + 1), marker(ROW_W, ROW_H), ROW_X, ROW_Y + i * ROW_STEP)
    f.add("text/select", marker(pw - 40, 36), px + 20, py + 480)  # under the rows
    f.write()


def build_mm(out):
    f = LayerFolder(out, "td/data/mm")
    x, y, w, h = MM_PANEL
    f.add("panel", panel(w, h, 18, inner=True), x, y)
    ix, iy, iw, ih = MM_INPUT
    cv = Canvas(iw, ih)
    cv.rect(1, 1, iw - 2, ih - 2, WELL, RIM, 2, radius=8)
    f.add("input", cv.image(), ix, iy)
    f.add("button/b1_normal", button(*MM_BUTTON, BUTTON, False), 0, 0)
    f.add("button/b1_over", button(*MM_BUTTON, BUTTON, True), 0, 0)
    place_button(f, "b1_cancel", MM_CANCEL_X, MM_BUTTON_Y, MM_BUTTON)
    place_button(f, "b1_ok", MM_OK_X, MM_BUTTON_Y, MM_BUTTON)
    f.add("text/caption", marker(w, 80), x, y + 16)
    f.add("text/message", marker(w - 60, 130), x + 30, y + 104)
    f.write()


def build_website(out):
    """The shortcut lies beside the program (the generated tree's root), outside "td"."""
    with open(os.path.join(out.root, "website.url"), "w", encoding="utf-8", newline="\n") as f:
        f.write("[InternetShortcut]\nURL=" + WEBSITE)


def build_menus(out):
    build_main_menu(out)
    build_profiles(out)
    build_mm(out)
    build_website(out)


def _entries(root, rel, err):
    return layer_boxes(read_layers(root, rel, err))


def check(root, err):
    """The menus' layouts hold the names the windows look up, in the key order they rely on,
    and every button sub-group has its text."""
    specs = []
    rel = "td/main_menu"
    e = _entries(root, rel, err)
    greet = e.get("text/greet")
    if not greet or greet[1] < STRIP_TOP:
        err(rel, "text/greet must lie in the strip from y %d" % STRIP_TOP)
    for spec, _, _ in MAIN_BUTTONS:
        pos = e.get("button/%s/pos" % spec)
        if not pos or pos[1] + pos[3] >= STRIP_TOP:
            err(rel, "button/%s/pos missing or reaching into the strip" % spec)
        specs.append(spec)
    rel = "td/data/profiles"
    e = _entries(root, rel, err)
    if e.get("background") != (0, 0, W, H):
        err(rel, "background must cover the %d x %d frame (the list also opens over a level's HUD)" % (W, H))
    texts = sorted(n[len("text/"):] for n in e if n.startswith("text/"))
    if texts[2:7] != ["profile%d" % i for i in range(1, 6)]:
        err(rel, "the texts profile1..profile5 must follow exactly two other keys, not %s" % texts)
    for spec, _, _ in PROF_BUTTONS:
        specs.append(spec)
    specs += ["m_p%d" % i for i in range(1, 6)]
    for spec in specs[len(MAIN_BUTTONS):]:
        if "button/%s/pos" % spec not in e:
            err(rel, "button/%s/pos missing" % spec)
    rel = "td/data/mm"
    e = _entries(root, rel, err)
    for name in ("input", "text/caption", "text/message", "button/b1_cancel/pos", "button/b1_ok/pos"):
        if name not in e:
            err(rel, "%s missing" % name)
    ok = e.get("button/b1_ok/pos")
    if ok and ok[0] + ok[2] // 2 != 392:
        err(rel, "button/b1_ok must be centred at x 392 (the message moves it 120 to the centre)")
    specs += ["b1_cancel", "b1_ok"]
    try:
        text = open(os.path.join(root, "td/strings.csv"), encoding="utf-8-sig").read()
    except OSError:
        return  # reported with the strings
    keys = {line.split(";", 1)[0].strip() for line in text.splitlines() if ";" in line}
    for key in specs + ["level_error_caption", "level_error_message"]:
        if key not in keys:
            err("td/strings.csv", "no text for key %s" % key)
    if not os.path.isfile(os.path.join(root, "website.url")):
        err("website.url", "missing beside the program")
