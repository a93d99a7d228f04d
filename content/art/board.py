"""The board's own pictures: the loading frame "td/data/loading" (1024 x 768: the game's name and
"loading" on the HUD's panel colours) and the two side pictures "td/data/sides/l" and
"td/data/sides/r" (768 high) that fill the bars beside the picture on wide screens."""
from .draw import (DISPLAY_PX, GOLD, HEADING_PX, INK, PANEL, RIM, TITLE_INK, Canvas, OUTLINE, centred_text, shade,
                   truetype)
from .fonts import SANS_BOLD

LOADING = "td/data/loading.png"
SIDES = {"l": "td/data/sides/l.png", "r": "td/data/sides/r.png"}
WIDTH, HEIGHT = 1024, 768
SIDE_WIDTH = 256  # wider than the bars of a 16:9 screen at 768 rows (171)
WALL = 96         # the wall along the picture's edge, within a 16:10 screen's bar (102)
PENNANT = 60
PENNANT_RED = (210, 60, 50)

BACKGROUND = shade(PANEL[:3], 0.55)
GRASS = (62, 98, 54)
ROAD = (168, 142, 100)


def _hills(cv, w, base):
    cv.ellipse(w * 0.25, base + 120, w * 0.45, 200, GRASS, None)
    cv.ellipse(w * 0.78, base + 140, w * 0.42, 210, shade(GRASS, 1.15), None)


def loading():
    cv = Canvas(WIDTH, HEIGHT)
    cv.rect(0, 0, WIDTH, HEIGHT, BACKGROUND, None)
    _hills(cv, WIDTH, 600)
    # a winding road into the distance, the game's subject
    cv.line([(-20, 740), (260, 690), (520, 700), (760, 650), (1044, 600)], ROAD, 34)
    cv.rect(212, 150, 812, 470, PANEL[:3], RIM, 4, radius=26)
    # a loading bar that plainly is one (empty track, first third lit)
    cv.rect(312, 520, 712, 552, shade(PANEL[:3], 0.7), RIM, 3, radius=14)
    cv.rect(318, 526, 452, 546, GOLD, None, radius=10)
    im = cv.image()
    centred_text(im, "TOWER", truetype(SANS_BOLD, DISPLAY_PX), 186, TITLE_INK, shadow=OUTLINE, drop=3)
    centred_text(im, "DEFENCE", truetype(SANS_BOLD, DISPLAY_PX), 286, TITLE_INK, shadow=OUTLINE, drop=3)
    centred_text(im, "loading", truetype(SANS_BOLD, HEADING_PX), 404, INK)
    return im


def side(right):
    """Stone wall with a pennant, mirrored for the right bar. A bar shows only the picture's inner
    side: 171 of its columns on a 16:9 screen, 102 on a 16:10 one; wall and pennant keep within
    WALL of them, the flag flying towards the picture, so the screen's edge never cuts them."""
    w, h = SIDE_WIDTH, HEIGHT
    cv = Canvas(w, h)
    cv.rect(0, 0, w, h, BACKGROUND, None)
    stone, dark = (128, 118, 106), (92, 84, 76)
    inner = 0 if right else w  # the edge that meets the picture
    x0, x1 = (inner, inner + WALL) if right else (inner - WALL, inner)
    cv.rect(x0, 0, x1, h, stone, None)
    for row in range(0, h, 48):
        cv.line([(x0, row), (x1, row)], dark, 3)
        off = 0 if (row // 48) % 2 else WALL // 2
        for x in range(int(x0) + off, int(x1), WALL):
            cv.line([(x, row), (x, row + 48)], dark, 3)
    edge = x1 if right else x0
    cv.line([(edge, 0), (edge, h)], OUTLINE, 4)
    # The pole near the wall's outer face, the flag towards the picture.
    flag = -1 if right else 1
    pole = edge + flag * 16
    cv.line([(pole, 100), (pole, 300)], OUTLINE, 5)
    cv.poly([(pole, 104), (pole + flag * PENNANT, 126), (pole, 148)], PENNANT_RED, OUTLINE, 2)
    cv.rect(x0, h - 90, x1, h, GRASS, None)
    return cv.image()


def build_board(out):
    out.png(LOADING, loading())
    for key, rel in SIDES.items():
        out.png(rel, side(key == "r"))
