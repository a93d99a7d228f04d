"""The tutorial's overlays ("td/data/tutorial"): per step a folder "step<N>" with an arrow whose
tip lies on what to click and a panel whose title and text places are index entries without a
picture (the game writes the step's texts there), and the skip button's container
"td/data/tutorial/skip" with its two frames "button/b4_over" and "button/b4_normal"."""
from PIL import Image

from .draw import DANGER, GOLD, LABEL_INK, Canvas, OUTLINE, key, mix
from .draw import PANEL as PANEL_FILL

# Step id -> (the point the arrow shows, the panel's top-left corner). Level 1's free spot is
# spot 0 at (105, 245), its waves come in at (2, 170) where the hint to call them early shows,
# and the tutorial's gem lies at (200, 200); level 2's first spell slot is at (20, 700). In the
# shop ("td/shop") the first plate's buy key is centred on (757, 228) and the way out on
# (911, 680).
STEPS = {
    0: ((105, 245), (300, 470)),
    1: ((40, 170), (300, 470)),
    2: ((200, 200), (300, 470)),
    5: ((60, 700), (300, 420)),
    3: ((757, 228), (300, 400)),
    4: ((911, 680), (300, 420)),
}
# Steps whose arrow comes down onto its target rather than up: the shop's buy key, so that
# the arrow lies in the free corner under the gem count instead of on the next row's price.
FROM_ABOVE = {3}
# Room for a title line and three lines of main_32_1 at 400 pixels, the longest step text.
PANEL = (440, 200)
TITLE = (20, 10, 400, 40)  # x, y, width, height inside the panel
TEXT = (20, 58, 400, 130)
ARROW = 96
GAP = 16
# Bottom middle, clear of the HUD's spell slots (bottom left), the first levels' spots, the
# wave hints and the question's buttons (y 462 to 518), so that the release after the press
# that opens the question lands on none of them; wide enough for its label in main_42_3
# ("Skip tutorial" is about 250 pixels).
SKIP = (347, 708, 330, 52)

ACCENT = GOLD  # what asks for the player's eye


def arrow(size=ARROW):
    """An arrow pointing to its top-left corner (its tip is the layer's origin)."""
    cv = Canvas(size, size)
    s = size
    shaft = [(s * 0.30, s * 0.18), (s * 0.92, s * 0.80), (s * 0.80, s * 0.92), (s * 0.18, s * 0.30)]
    head = [(2, 2), (s * 0.55, s * 0.12), (s * 0.12, s * 0.55)]
    cv.poly(shaft, ACCENT, OUTLINE, 2.5)
    cv.poly(head, ACCENT, OUTLINE, 2.5)
    return cv.image()


def panel(w, h):
    cv = Canvas(w, h)
    cv.rect(1, 1, w - 2, h - 2, PANEL_FILL, ACCENT, 3, radius=14)
    # Mixed, not translucent: a drawn pixel replaces the panel's, and the panel hides what lies
    # under it (the shop's rows).
    cv.line([(20, TITLE[1] + TITLE[3] + 3), (w - 20, TITLE[1] + TITLE[3] + 3)], mix(PANEL_FILL, ACCENT, 0.63), 1.5)
    return cv.image()


def skip_frame(over):
    w, h = SKIP[2], SKIP[3]
    cv = key(w, h, DANGER, "over" if over else "normal", radius=10)
    # a "skip" sign: two chevrons
    cx, cy = w - 26, (h - 3) / 2
    for dx in (-7, 2):
        cv.poly([(cx + dx, cy - 7), (cx + dx + 7, cy), (cx + dx, cy + 7)], LABEL_INK, None)
    return cv.image()


class _Index:
    """A layer folder whose entries may lack a picture (text places)."""

    def __init__(self, out, rel):
        self.out, self.rel, self.rows = out, rel, []
        out.folder(rel)

    def picture(self, name, im, x, y):
        self.out.png(self.rel + "/" + name + ".png", im)
        self.rows.append((name, x, y, im.width, im.height))

    def place(self, name, x, y, w, h):
        self.rows.append((name, x, y, w, h))

    def write(self):
        lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Layers>"]
        for i, (name, x, y, w, h) in enumerate(self.rows):
            lines.append('  <Layer name="%s" x="%d" y="%d" width="%d" height="%d" opacity="255" ind="%d"/>'
                         % (name, x, y, w, h, i))
        lines.append("</Layers>")
        self.out.text(self.rel + "/layers.xml", "\n".join(lines) + "\n")


def build_tutorial(out):
    folder = _Index(out, "td/data/tutorial")
    pointer = arrow()
    plate = panel(*PANEL)
    for step, ((tx, ty), (px, py)) in sorted(STEPS.items()):
        name = "step%d" % step
        folder.picture(name + "/panel", plate, px, py)
        folder.place(name + "/title", px + TITLE[0], py + TITLE[1], TITLE[2], TITLE[3])
        folder.place(name + "/text", px + TEXT[0], py + TEXT[1], TEXT[2], TEXT[3])
        # The arrow points up-left; near the right or bottom edge it is mirrored so that it
        # stays on the screen with its tip on the target.
        # The tip stops short of the target, so the arrow leaves the thing to click visible.
        im, ax, ay = pointer, tx + GAP, ty + GAP
        if tx > 1024 - ARROW - GAP:
            im, ax = im.transpose(Image.FLIP_LEFT_RIGHT), tx - GAP - ARROW
        if ty > 768 - ARROW - GAP or step in FROM_ABOVE:
            im, ay = im.transpose(Image.FLIP_TOP_BOTTOM), ty - GAP - ARROW
        folder.picture(name + "/arrow", im, ax, ay)
    folder.write()
    skip = _Index(out, "td/data/tutorial/skip")
    for frame, over in (("button/b4_normal", False), ("button/b4_over", True)):
        skip.picture(frame, skip_frame(over), SKIP[0], SKIP[1])
    skip.write()
