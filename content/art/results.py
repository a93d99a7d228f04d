"""The windows around a level: the result window "td/ui_levelresult", the in-game menu
"td/data/ingame" and the unlock message "td/data/message" with an icon per unlocked id.

Window texts are written into "text/<key>" places whose leaf keeps its capitals (the game keys
the texts by it); only the folder parts of a name must be lower-case."""
import os

from PIL import Image

from .draw import (BUTTON, CONFIRM, DANGER, EMPTY, GOLD, INK, PANEL, RIM, Canvas, LayerFolder, OUTLINE, caption,
                   close_key, fit, key, panel, shade)
from .ui import hammer, spell_button

LOSE_PANEL = shade(DANGER, 0.37, 255)  # opaque like every window's panel

# The result window: the panel, the ribbon behind the difficulty, three star places, the texts,
# and the buttons along the bottom.
RESULT_PANEL = (192, 64, 640, 640)
RESULT_TEXTS = {
    "levelResult": (212, 72, 600, 88),
    "levelName": (212, 160, 600, 44),
    "gameName": (372, 206, 280, 42),
    "killScore": (232, 334, 560, 44),
    "goldBonus": (232, 378, 560, 44),
    "lifeBonus": (232, 422, 560, 44),
    "totalScore": (232, 466, 560, 44),
    "gems": (232, 510, 560, 44),
    "bestScore": (232, 554, 560, 44),
}
STAR = 64
STAR_X, STAR_Y = (400, 480, 560), 260
RESULT_BUTTONS = [("restart", "Restart"), ("menu", "Levels"), ("done", "Continue")]
RESULT_BUTTON_W, RESULT_BUTTON_H, RESULT_BUTTON_Y = 180, 60, 612

# The in-game menu: over buttons ("button/<style>_<name>" with "pos" and "label") in a column.
INGAME_PANEL = (272, 74, 480, 620)
INGAME_STYLE, CLOSE_STYLE = "ingame", "ingamex"
INGAME_BUTTONS = ["resume", "restart", "options", "levels", "mmenu"]
INGAME_X, INGAME_Y, INGAME_W, INGAME_H, INGAME_STEP = 312, 184, 400, 80, 90
CLOSE = (692, 86, 48, 48)
# Strings of the sub-group names (their labels).
INGAME_LABELS = {
    INGAME_STYLE + "_resume": "Resume",
    INGAME_STYLE + "_restart": "Restart",
    INGAME_STYLE + "_options": "Options",
    INGAME_STYLE + "_levels": "Levels",
    INGAME_STYLE + "_mmenu": "Menu",
    CLOSE_STYLE + "_close": "Close",
}

# The unlock message: one icon place shared by every id, its line, and the "ok" button with
# its "button" text.
MESSAGE_PANEL = (252, 184, 520, 420)
ICON = 112
ICON_X, ICON_Y = 456, 284
MESSAGE_TEXTS = {
    "caption": (262, 192, 500, 88),
    "message": (272, 408, 480, 44),
    "button": (402, 486, 220, 84),
}


class _Folder(LayerFolder):
    """A layer folder whose text places may carry capitals in their leaf."""

    def add_place(self, name, w, h, x, y):
        folder, _, leaf = name.rpartition("/")
        assert folder == folder.lower() and leaf and " " not in name, name
        assert name not in self.names, name
        self.names.add(name)
        im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        self.out.png(self.rel + "/" + name + ".png", im)
        self.layers.append((name, int(x), int(y), w, h, 255))


def _panel(w, h, fill, rim):
    return panel(w, h, 18, fill, rim, inner=True)


def _key(w, h, fill, label=None, lit=False):
    """The screens' key with an optional word on it; the lit one is what the pointer is over."""
    im = key(w, h, fill, "over" if lit else "normal").image()
    return caption(im, label) if label else im


def _star(size, fill, outline=OUTLINE):
    cv = Canvas(size, size)
    c = size / 2
    cv.star(c, c + 2, c - 3, c * 0.42, fill=fill, outline=outline, width=2)
    return cv.image()


def _ribbon(w, h, fill):
    cv = Canvas(w, h)
    cv.poly([(0, 4), (w, 4), (w - 14, h / 2 + 2), (w, h), (0, h), (14, h / 2 + 2)], shade(fill, 0.7), None)
    cv.rect(10, 2, w - 10, h - 2, fill, OUTLINE, 1.5, radius=4)
    return cv.image()


def _label(w, h, text, fill):
    return caption(_ribbon(w, h, fill), text, cy=h / 2)


def build_result(out):
    f = _Folder(out, "td/ui_levelresult")
    x, y, w, h = RESULT_PANEL
    f.add("back_win", _panel(w, h, PANEL, GOLD), x, y)
    f.add("back_lose", _panel(w, h, LOSE_PANEL, DANGER), x, y)
    f.add("diffictly", _ribbon(300, 46, CONFIRM), 362, 204)
    f.add("diffictly_lose", _ribbon(300, 46, shade(DANGER, 0.7)), 362, 204)
    f.add("victory_label", _label(260, 48, "VICTORY", CONFIRM), 382, 40)
    f.add("defeat_label", _label(260, 48, "DEFEAT", DANGER), 382, 40)
    for i, sx in enumerate(STAR_X):
        f.add("star_place%d" % i, _star(STAR, EMPTY + (200,), shade(RIM, 0.62)), sx, STAR_Y)
    for i, sx in enumerate(STAR_X):
        f.add("star%d" % i, _star(STAR, GOLD), sx, STAR_Y)
    for i, (name, label) in enumerate(RESULT_BUTTONS):
        bx = 512 - (len(RESULT_BUTTONS) * (RESULT_BUTTON_W + 20) - 20) // 2 + i * (RESULT_BUTTON_W + 20)
        # Going on is the green one.
        fill = CONFIRM if name == "done" else BUTTON
        f.add("button/" + name, _key(RESULT_BUTTON_W, RESULT_BUTTON_H, fill, label), bx, RESULT_BUTTON_Y)
    for key, (tx, ty, tw, th) in RESULT_TEXTS.items():
        f.add_place("text/" + key, tw, th, tx, ty)
    f.write()


def _home(size):
    """The main menu's icon, laid over its button."""
    cv = Canvas(size, size)
    s = size / 32.0
    cv.poly([(4 * s, 15 * s), (16 * s, 4 * s), (28 * s, 15 * s)], (230, 90, 70), OUTLINE, 1.5)
    cv.rect(8 * s, 15 * s, 24 * s, 28 * s, (240, 228, 200), OUTLINE, 1.5)
    cv.rect(14 * s, 19 * s, 18 * s, 28 * s, (150, 100, 60), OUTLINE, 1.2)
    return cv.image()


def build_ingame(out):
    f = _Folder(out, "td/data/ingame")
    x, y, w, h = INGAME_PANEL
    f.add("panel", _panel(w, h, PANEL, RIM), x, y)
    f.add("button/%s_normal" % INGAME_STYLE, _key(INGAME_W, INGAME_H, BUTTON), 0, 0)
    f.add("button/%s_over" % INGAME_STYLE, _key(INGAME_W, INGAME_H, BUTTON, lit=True), 0, 0)
    cx, cy, cw, ch = CLOSE
    f.add("button/%s_normal" % CLOSE_STYLE, close_key(cw, False), 0, 0)
    f.add("button/%s_over" % CLOSE_STYLE, close_key(cw, True), 0, 0)
    blank = Image.new("RGBA", (INGAME_W, INGAME_H), (0, 0, 0, 0))
    for i, name in enumerate(INGAME_BUTTONS):
        group = "button/%s_%s/" % (INGAME_STYLE, name)
        by = INGAME_Y + i * INGAME_STEP
        f.add(group + "pos", blank, INGAME_X, by)
        # The label sits right of the icon place the main menu's button has.
        f.add(group + "label", blank, INGAME_X, by - 4)
    f.add("button/%s_close/pos" % CLOSE_STYLE, Image.new("RGBA", (cw, ch), (0, 0, 0, 0)), cx, cy)
    mx = INGAME_X + 18
    my = INGAME_Y + INGAME_BUTTONS.index("mmenu") * INGAME_STEP + (INGAME_H - 52) // 2 - 2
    f.add("main_menu_ico", _home(52), mx, my)
    f.add_place("text/caption", w - 40, 96, x + 20, y + 6)
    f.write()


def _tower_icons(here):
    """Unlock id -> the portrait name of each tower row."""
    icons = {}
    for line in open(os.path.join(here, "td", "towers_sheet.csv"), encoding="utf-8").read().split("\n"):
        cells = [c.strip(" \t\r") for c in line.split(";")]
        if len(cells) > 3 and cells[0] != "#" and cells[1].lstrip("-").isdigit():
            icons[int(cells[1])] = cells[3]
    return icons


def _spell_kinds(here):
    """Unlock id -> the spell button kind of each spell row ("td/data/spells/<kind>.png")."""
    kinds = {}
    for line in open(os.path.join(here, "td", "spells_sheet.csv"), encoding="utf-8").read().split("\n"):
        cells = [c.strip(" \t\r") for c in line.split(";")]
        if len(cells) > 2 and cells[0] != "#" and cells[1].isdigit():
            kinds[int(cells[1])] = os.path.splitext(os.path.basename(cells[2]))[0]
    return kinds


def unlock_ids(here):
    """Every id "td/unlocks.csv" lists, once, in order (-1 marks none)."""
    ids = []
    for line in open(os.path.join(here, "td", "unlocks.csv"), encoding="utf-8").read().split("\n"):
        cells = line.replace(" ", "").strip("\r").split(";")
        if len(cells) == 3 and cells[2]:
            ids += [int(i) for i in cells[2].split(",") if i and i != "-1" and int(i) not in ids]
    return ids


def _icon(picture):
    cv = Canvas(ICON, ICON)
    c = ICON / 2
    cv.circle(c, c, c - 3, INK, GOLD, 3)
    im = cv.image()
    pic = fit(picture, ICON - 24, ICON - 24)
    if pic.width < ICON - 24:
        pic = pic.resize((ICON - 24, ICON - 24), Image.LANCZOS)
    im.alpha_composite(pic, (12, 12))
    return im


def build_message(out, here, portraits):
    f = _Folder(out, "td/data/message")
    x, y, w, h = MESSAGE_PANEL
    f.add("panel", _panel(w, h, PANEL, RIM), x, y)
    towers, spells = _tower_icons(here), _spell_kinds(here)
    for uid in unlock_ids(here):
        if uid in towers and towers[uid] in portraits:
            picture = portraits[towers[uid]]
        elif uid in spells:
            picture = spell_button(spells[uid], False)
        else:
            cv = Canvas(64, 64)
            hammer(cv, 28, 36, 40, (250, 250, 255))
            picture = cv.image()
        f.add("icons/id%d" % uid, _icon(picture), ICON_X, ICON_Y)
    bx, by, bw, bh = MESSAGE_TEXTS["button"]
    f.add("button/ok", _key(bw, bh, BUTTON), bx, by)
    for key, (tx, ty, tw, th) in MESSAGE_TEXTS.items():
        f.add_place("text/" + key, tw, th, tx, ty)
    f.write()


def build_results(out, here, portraits):
    build_result(out)
    build_ingame(out)
    build_message(out, here, portraits)


# ------------------------------------------------------------------ check

def check(root, err):
    """The names the windows rely on, and a text for every key they ask for."""
    import check as content  # the checker's readers; imported late, it imports nothing of ours

    def names(rel):
        return {e["name"] for e in content.read_layers(root, rel, err, places=True, leaf_case=True)}

    result = names("td/ui_levelresult")
    wanted = ["back_win", "back_lose", "diffictly", "diffictly_lose", "victory_label", "defeat_label",
              "star0", "star1", "star2", "button/done", "button/restart", "button/menu"]
    wanted += ["text/" + k for k in RESULT_TEXTS]
    for n in wanted:
        if n not in result:
            err("td/ui_levelresult", "%s missing" % n)

    ingame = names("td/data/ingame")
    groups = sorted({n.split("/")[1] for n in ingame if n.startswith("button/") and n.count("/") == 2})
    for name in ("resume", "close", "restart", "mmenu", "options", "levels"):
        if not any(g.split("_", 1)[-1] == name for g in groups):
            err("td/data/ingame", "no button group for %s" % name)
    for g in groups:
        style = g.split("_", 1)[0]
        for n in ("button/%s/pos" % g, "button/%s_normal" % style, "button/%s_over" % style):
            if n not in ingame:
                err("td/data/ingame", "%s missing" % n)
    for n in ("main_menu_ico", "text/caption"):
        if n not in ingame:
            err("td/data/ingame", "%s missing" % n)

    message = names("td/data/message")
    for n in ["button/ok"] + ["text/" + k for k in MESSAGE_TEXTS]:
        if n not in message:
            err("td/data/message", "%s missing" % n)
    for uid in unlock_ids(root):
        if "icons/id%d" % uid not in message:
            err("td/data/message", "icons/id%d missing" % uid)

    path = os.path.join(root, "td/strings.csv")
    if os.path.isfile(path):
        table = content.read_strings(path, err)
        keys = list(groups) + ["ingame_caption", "unlock_caption", "unlock_button", "game_win", "game_lose",
                               "game_best_score", "gems", "diff_easy", "diff_normal", "diff_hard"]
        for k in keys:
            if not table.get(k, "").strip():
                err(path, "no text for key %s" % k)
        for k in ("game_kill_score", "game_combo_bonus", "game_life_bonus", "game_total_score", "game_best_score"):
            if not table.get(k, "").endswith("\u00a0"):
                err(path, "%s must end in a no-break space (a plain one is trimmed)" % k)
