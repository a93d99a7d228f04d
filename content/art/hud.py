"""The in-game HUD layout "td/ui" (panels, the speed/pause/play/options buttons and their lit
"_ac" twins, the spell slots, the places of the lives, gold, gems and waves texts)."""
from PIL import Image

from .draw import BUTTON, CONFIRM, GEM, LABEL_INK, PANEL, Canvas, LayerFolder, OUTLINE, key, panel
from .ui import coin, gem

# Own buttons: pairs share a place, the lit ("_ac") one is shown while its mode is on.
BUTTONS = ["pause_btn", "play_btn", "speed_btn", "options_btn"]
BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H, BUTTON_STEP = 800, 8, 48, 40, 54
SLOT_X, SLOT_Y, SLOT_SIZE, SLOT_STEP, SLOTS = 20, 700, 60, 70, 5

# Text places: lives by the heart, gold by the coin, gems near (150, 50) where the gems fly.
# The texts are laid out as wide as their places in the 42-pixel font.
TEXTS = {
    "mana": (46, 0, 130, 44),
    "coins": (222, 0, 130, 44),
    "crystals": (152, 38, 110, 40),
    "waves": (470, 0, 220, 44),
}


# The bars over the level let it show faintly through; no window lies beneath them.
BAR_FILL = PANEL[:3] + (225,)


def heart(size):
    cv = Canvas(size, size)
    s = size / 32.0
    cv.circle(11 * s, 12 * s, 7 * s, (220, 50, 60), None)
    cv.circle(21 * s, 12 * s, 7 * s, (220, 50, 60), None)
    cv.poly([(4.5 * s, 14 * s), (27.5 * s, 14 * s), (16 * s, 28 * s)], (220, 50, 60), None)
    cv.circle(10 * s, 10 * s, 2.5 * s, (255, 190, 190), None)
    return cv.image()


def wave(size):
    cv = Canvas(size, size)
    s = size / 32.0
    cv.circle(16 * s, 16 * s, 14 * s, (70, 90, 130), OUTLINE, 1.5)
    for dy in (-6, 0, 6):
        y = 16 + dy
        cv.line([(6 * s, y * s), (11 * s, (y - 3) * s), (16 * s, y * s), (21 * s, (y - 3) * s), (26 * s, y * s)],
                (230, 236, 255), 1.8 * s)
    return cv.image()


def symbol(size, draw):
    cv = Canvas(size, size)
    draw(cv, size / 2.0, size / 2.0, size * 0.4)
    return cv.image()


def own_button(name, lit):
    """A key with its symbol; the lit twin (its mode is on) is green under a gold rim."""
    cv = key(BUTTON_W, BUTTON_H, CONFIRM if lit else BUTTON, "over" if lit else "normal", radius=8)
    c, m = BUTTON_W / 2.0, (BUTTON_H - 3) / 2.0
    white = LABEL_INK
    if name == "pause_btn":
        cv.rect(c - 8, m - 10, c - 3, m + 10, white, None)
        cv.rect(c + 3, m - 10, c + 8, m + 10, white, None)
    elif name == "play_btn":
        cv.poly([(c - 7, m - 11), (c + 10, m), (c - 7, m + 11)], white, None)
    elif name == "speed_btn":
        for dx in (-9, 1):
            cv.poly([(c + dx, m - 10), (c + dx + 10, m), (c + dx, m + 10)], white, None)
    else:
        cv.circle(c, m, 10, None, white, 3)
        cv.circle(c, m, 3, white, None)
    return cv.image()


def slot_marker():
    """A spell slot: only its rectangle matters; a faint ring shows where it is."""
    cv = Canvas(SLOT_SIZE, SLOT_SIZE)
    cv.circle(SLOT_SIZE / 2, SLOT_SIZE / 2, SLOT_SIZE / 2 - 2, (0, 0, 0, 70), (255, 255, 255, 60), 1.5)
    return cv.image()


def text_marker(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def build_hud(out):
    f = LayerFolder(out, "td/ui")
    f.add("panel_top", panel(700, 80, fill=BAR_FILL), 0, 0)
    f.add("panel_spells", panel(SLOTS * SLOT_STEP + 10, 76, fill=BAR_FILL), SLOT_X - 10, SLOT_Y - 8)
    f.add("panel_buttons", panel(len(BUTTONS) * BUTTON_STEP + 14, 56, fill=BAR_FILL), BUTTON_X - 8, 0)
    f.add("heart", heart(32), 12, 6)
    f.add("coin", symbol(32, lambda cv, x, y, r: coin(cv, x, y, r)), 188, 6)
    f.add("gem", symbol(28, lambda cv, x, y, r: gem(cv, x, y, r, GEM)), 120, 44)
    f.add("wave", wave(32), 436, 6)
    for i, name in enumerate(BUTTONS):
        x = BUTTON_X + i * BUTTON_STEP
        f.add("button/" + name, own_button(name, False), x, BUTTON_Y)
        f.add("button/" + name + "_ac", own_button(name, True), x, BUTTON_Y)
    for i in range(SLOTS):
        f.add("spell/slot%d" % i, slot_marker(), SLOT_X + i * SLOT_STEP, SLOT_Y)
    for name, (x, y, w, h) in TEXTS.items():
        f.add("text/" + name, text_marker(w, h), x, y)
    f.write()
