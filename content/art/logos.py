"""The splash logos, loose beside the program (outside td/, like data/game.xml): "logo/logo.ini"
names the game's title card and a plate for its engine, each a PNG no larger than the 1024 x 768
design frame and small enough to leave the "skip" hint below it (y 745) on black."""
import math
import os

from PIL import Image, ImageDraw

from .draw import BODY_PX, DISPLAY_PX, INK, PANEL, RIM, TITLE_INK, Canvas, OUTLINE, centred_text, truetype
from .fonts import SANS, SANS_BOLD

INI = "logo/logo.ini"
# Name (as the list gives it, without extension) -> size.
LOGOS = {"title_card": (760, 420), "engine_plate": (640, 300)}
LIST = "game;title_card\nengine;engine_plate\n"
MAX_SIZE = (1024, 768)
HINT_Y = 745


def tower(cv, cx, base, w, h):
    """A stone tower with battlements and a pennant, standing on `base`."""
    stone, dark = (150, 140, 128), (104, 96, 88)
    cv.rect(cx - w / 2, base - h, cx + w / 2, base, stone, OUTLINE, 2.5)
    for i in range(4):
        x = cx - w / 2 + i * w / 3.5
        cv.rect(x, base - h - 18, x + w / 7, base - h + 2, stone, OUTLINE, 2.5)
    for row in range(1, 6):
        y = base - h + row * h / 6
        cv.line([(cx - w / 2 + 3, y), (cx + w / 2 - 3, y)], dark, 1.5)
    cv.rect(cx - 12, base - 40, cx + 12, base, (70, 52, 40), OUTLINE, 2, radius=10)
    cv.line([(cx, base - h - 18), (cx, base - h - 70)], OUTLINE, 3)
    cv.poly([(cx, base - h - 70), (cx + 42, base - h - 58), (cx, base - h - 46)], (210, 60, 50), OUTLINE, 2)


def title_card():
    w, h = LOGOS["title_card"]
    cv = Canvas(w, h)
    cv.rect(2, 2, w - 3, h - 3, PANEL[:3], None, radius=24)
    # hills and two towers at the sides, clear of the title
    cv.ellipse(w * 0.3, h + 90, w * 0.45, 170, (70, 110, 60), None)
    cv.ellipse(w * 0.75, h + 110, w * 0.4, 180, (84, 128, 70), None)
    tower(cv, w * 0.09, h - 30, 56, 120)
    tower(cv, w * 0.87, h - 36, 48, 100)
    im = cv.image()
    # The hills stop at the card's rounded edge, under its rim.
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([2, 2, w - 3, h - 3], radius=24, fill=255)
    im.putalpha(Image.composite(im.getchannel("A"), mask, mask))
    rim = Canvas(w, h)
    rim.rect(2, 2, w - 3, h - 3, None, RIM, 4, radius=24)
    im.alpha_composite(rim.image())
    centred_text(im, "TOWER", truetype(SANS_BOLD, DISPLAY_PX), 40, TITLE_INK, shadow=OUTLINE, drop=3)
    centred_text(im, "DEFENCE", truetype(SANS_BOLD, DISPLAY_PX), 134, TITLE_INK, shadow=OUTLINE, drop=3)
    centred_text(im, "hold the road", truetype(SANS_BOLD, BODY_PX), 250, INK)
    return im


def engine_plate():
    w, h = LOGOS["engine_plate"]
    cv = Canvas(w, h)
    cv.rect(2, 2, w - 3, h - 3, (30, 38, 56), (150, 170, 210), 4, radius=18)
    # a gear: the engine's mark
    gx, gy, r = w / 2, 92, 52
    for i in range(10):
        a = math.radians(i * 36)
        cv.line([(gx + (r - 6) * math.cos(a), gy + (r - 6) * math.sin(a)),
                 (gx + (r + 12) * math.cos(a), gy + (r + 12) * math.sin(a))], (190, 200, 220), 14)
    cv.circle(gx, gy, r, (190, 200, 220), OUTLINE, 2)
    cv.circle(gx, gy, r * 0.42, (30, 38, 56), OUTLINE, 2)
    im = cv.image()
    centred_text(im, "powered by its own", truetype(SANS, 28), 176, (200, 210, 230))
    centred_text(im, "2D ENGINE", truetype(SANS_BOLD, 56), 214, (240, 244, 255))
    return im


ICON = "data/icon.png"
ICON_SIZE = 64


def icon():
    """The window's icon: the title card's tower on a round green hill, on transparency."""
    n = ICON_SIZE
    cv = Canvas(n, n)
    cv.circle(n / 2, n / 2, n / 2 - 2, (96, 150, 220), OUTLINE, 2)
    cv.ellipse(n / 2, n + 6, n * 0.62, n * 0.36, (70, 110, 60), None)
    cx, base, w, h = n / 2, n - 12, 20, 26
    stone = (150, 140, 128)
    cv.rect(cx - w / 2, base - h, cx + w / 2, base, stone, OUTLINE, 1.5)
    for i in range(3):
        x = cx - w / 2 + i * w / 2.5
        cv.rect(x, base - h - 6, x + w / 5, base - h + 1, stone, OUTLINE, 1.5)
    cv.rect(cx - 4, base - 12, cx + 4, base, (70, 52, 40), OUTLINE, 1.2, radius=4)
    cv.line([(cx, base - h - 6), (cx, base - h - 20)], OUTLINE, 1.5)
    cv.poly([(cx, base - h - 20), (cx + 13, base - h - 16), (cx, base - h - 12)], (210, 60, 50), OUTLINE, 1.2)
    im = cv.image()
    # The hill stays inside the badge.
    mask = Image.new("L", (n, n), 0)
    ImageDraw.Draw(mask).ellipse([1, 1, n - 2, n - 2], fill=255)
    im.putalpha(Image.composite(im.getchannel("A"), mask, mask))
    return im


def build_icon(root):
    """Writes the window's icon "data/icon.png" beside the program (not packed) and returns its path."""
    path = os.path.join(root, ICON)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    icon().save(path, "PNG", compress_level=9)
    return path


def build_logos(root):
    """Writes "logo/" beside the program (not part of the packed td/ tree) and returns the
    paths written."""
    folder = os.path.join(root, "logo")
    os.makedirs(folder, exist_ok=True)
    written = []
    for name, draw in (("title_card", title_card), ("engine_plate", engine_plate)):
        path = os.path.join(folder, name + ".png")
        im = draw()
        assert im.size == LOGOS[name]
        im.save(path, "PNG", compress_level=9)
        written.append(path)
    path = os.path.join(root, INI)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(LIST)
    written.append(path)
    return written


def check(root, err):
    """Every name of the list is a PNG that fits the design frame and leaves the hint row free
    when centred at y 384; the window's icon is a square PNG with transparency."""
    try:
        im = Image.open(os.path.join(root, ICON))
        if im.format != "PNG" or im.mode != "RGBA" or im.width != im.height or not 16 <= im.width <= 256:
            err(ICON, "must be a square RGBA PNG of 16 to 256 pixels")
    except OSError:
        err(ICON, "missing")
    try:
        text = open(os.path.join(root, INI), encoding="utf-8-sig").read()
    except OSError:
        err(INI, "missing")
        return
    names = []
    for line in text.strip().split("\n"):
        fields = line.replace(" ", "").strip("\t").split(";")
        if line.strip() and len(fields) > 1:
            names.extend(n.strip(" \t").rstrip("\r") for n in fields[1].split(","))
    if not names:
        err(INI, "names no logo")
    for name in names:
        path = os.path.join(root, "logo", name + ".png")
        try:
            im = Image.open(path)
        except OSError:
            err(INI, "%s: no picture %s" % (name, path))
            continue
        if im.format != "PNG" or im.width > MAX_SIZE[0] or im.height > MAX_SIZE[1]:
            err(INI, "%s: must be a PNG of at most %dx%d" % (name, MAX_SIZE[0], MAX_SIZE[1]))
        if 384 + im.height / 2 > HINT_Y - 30:
            err(INI, "%s: %d high, it covers the skip hint" % (name, im.height))
