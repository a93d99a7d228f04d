"""The UI parts folder ("ui", "spots", "shadows" sets), the small animated effect folders, and the
loose pictures the game opens by path (shadows, shot, spell buttons, icons, ammo)."""
import math

from PIL import Image

from .draw import BUTTON, CONFIRM, DANGER, GEM, GOLD, INK, Canvas, Grid, LayerFolder, OUTLINE, dot, fade, fit, mix, shade


# ------------------------------------------------------------------ small symbols

def coin(cv, x, y, r):
    cv.circle(x, y, r, GOLD, OUTLINE, max(1.0, r * 0.14))
    cv.circle(x, y, r * 0.62, None, (200, 150, 30), max(1.0, r * 0.12))
    cv.circle(x - r * 0.3, y - r * 0.3, r * 0.2, (255, 250, 210), None)


def gem(cv, x, y, r, color=GEM):
    pts = [(x - r, y - r * 0.25), (x - r * 0.5, y - r * 0.8), (x + r * 0.5, y - r * 0.8), (x + r, y - r * 0.25), (x, y + r)]
    cv.poly(pts, color, OUTLINE, max(1.0, r * 0.14))
    cv.poly([(x - r * 0.5, y - r * 0.8), (x, y - r * 0.25), (x + r * 0.5, y - r * 0.8)], shade(color, 1.4), None)
    cv.line([(x - r, y - r * 0.25), (x + r, y - r * 0.25)], shade(color, 0.6), max(1.0, r * 0.1))


def padlock(cv, x, y, s):
    cv.arc(x, y - s * 0.35, s * 0.45, 180, 360, OUTLINE, s * 0.3)
    cv.arc(x, y - s * 0.35, s * 0.45, 180, 360, (180, 184, 192), s * 0.16)
    cv.rect(x - s * 0.65, y - s * 0.35, x + s * 0.65, y + s * 0.6, (200, 160, 60), OUTLINE, 1.4, radius=s * 0.15)
    cv.circle(x, y + 0.05 * s, s * 0.14, OUTLINE, None)


def hammer(cv, x, y, s, color=(150, 156, 170)):
    cv.line([(x - s * 0.5, y + s * 0.6), (x + s * 0.15, y - s * 0.1)], OUTLINE, s * 0.32)
    cv.line([(x - s * 0.5, y + s * 0.6), (x + s * 0.15, y - s * 0.1)], (160, 110, 60), s * 0.18)
    pts = [(x - 0.1 * s, y - 0.55 * s), (x + 0.25 * s, y - 0.9 * s), (x + 0.75 * s, y - 0.4 * s), (x + 0.4 * s, y - 0.05 * s)]
    cv.poly(pts, color, OUTLINE, 1.3)


def button(size, fill, ring=INK):
    cv = Canvas(size, size)
    c = size / 2
    cv.circle(c, c + 1.5, c - 2, (0, 0, 0, 90), None)
    cv.circle(c, c, c - 3, ring, OUTLINE, 2)
    cv.circle(c, c, c - 7, fill, OUTLINE, 1.4)
    g = cv.layer()
    g.ellipse(c - 3, c - c * 0.35, c * 0.55, c * 0.3, (255, 255, 255, 70), None)
    cv.over(g)
    return cv


def badge(size, fill):
    cv = Canvas(size, size)
    c = size / 2
    cv.circle(c, c, c - 1, fill, OUTLINE, 1.3)
    return cv, c


# ------------------------------------------------------------------ ability icons (24 x 24)

def ability(name):
    S = 24
    if name == "acid_01":
        cv, c = badge(S, (60, 140, 40))
        cv.poly([(c, 4), (c + 6, c + 3), (c, c + 8), (c - 6, c + 3)], (170, 250, 80), OUTLINE, 1.1)
        cv.circle(c, c + 3, 5.5, (170, 250, 80), None)
    elif name == "beam_01":
        cv, c = badge(S, (60, 80, 120))
        cv.circle(c, c, 6.5, None, (255, 240, 120), 1.6)
        cv.line([(c, 3), (c, 9)], (255, 240, 120), 1.6)
        cv.line([(c, S - 9), (c, S - 3)], (255, 240, 120), 1.6)
        cv.line([(3, c), (9, c)], (255, 240, 120), 1.6)
        cv.line([(S - 9, c), (S - 3, c)], (255, 240, 120), 1.6)
    elif name == "aoe_01":
        cv, c = badge(S, (150, 70, 30))
        cv.star(c, c, 9, 4, 8, fill=(255, 190, 60), width=1)
    elif name == "burn_01":
        cv, c = badge(S, (120, 30, 20))
        cv.poly([(c - 6, c + 6), (c - 4, c - 2), (c - 1, c + 1), (c, c - 8), (c + 3, c), (c + 5, c - 3), (c + 6, c + 6)], (255, 140, 40), OUTLINE, 1.1)
    elif name == "dazed_01":
        cv, c = badge(S, (70, 70, 140))
        for k in range(3):
            a = math.radians(-90 + k * 120)
            cv.star(c + 5.5 * math.cos(a), c + 5.5 * math.sin(a), 4, 1.7, 5, fill=(255, 240, 100), width=0.8)
    elif name == "hammer_01":
        cv, c = badge(S, (150, 90, 30))
        hammer(cv, c, c + 1, 13, (220, 224, 235))
    elif name == "money_01":
        cv, c = badge(S, (110, 80, 30))
        coin(cv, c, c, 7.5)
    elif name == "portal_01":
        cv, c = badge(S, (70, 30, 110))
        for k, r in enumerate((8, 5.5, 3)):
            cv.arc(c, c, r, 30 + k * 90, 300 + k * 90, (220, 170, 255), 1.6)
    elif name == "wing_01":
        cv, c = badge(S, (60, 110, 160))
        cv.poly([(c - 7, c + 5), (c - 3, c - 7), (c + 8, c - 6), (c + 4, c - 2), (c + 7, c + 1), (c + 2, c + 3), (c + 4, c + 6)], (250, 250, 255), OUTLINE, 1.0)
    elif name == "might_01":
        cv, c = badge(S, (120, 60, 120))
        cv.star(c, c, 8, 3.5, 5, fill=(255, 220, 60), width=1)
    elif name == "might_02":
        cv, c = badge(S, (120, 60, 120))
        cv.star(c - 4.5, c + 1, 6, 2.5, 5, fill=(255, 220, 60), width=0.9)
        cv.star(c + 4.5, c - 1, 6, 2.5, 5, fill=(255, 220, 60), width=0.9)
    else:
        raise KeyError(name)
    return cv.image()


ABILITIES = ["acid_01", "beam_01", "aoe_01", "burn_01", "dazed_01", "hammer_01", "money_01", "portal_01", "wing_01", "might_01", "might_02"]

# tower menu icons: which sprite set each one shows, and the ring colour of its family
TOWER_ICONS = {
    "tower_01": "tower1_1", "tower_03": "tower1_4", "tower_02": "tower1_5",
    "tower_05": "tower2_1", "tower_04": "tower2_4", "tower_06": "tower2_5",
    "tower_09": "tower3_1", "tower_11": "tower3_4", "tower_10": "tower3_5",
    "tower_08": "tower4_1", "tower_12": "tower4_4", "tower_07": "tower4_5",
}
FAMILY_RING = {"1": (120, 200, 90), "2": (150, 170, 200), "3": (240, 120, 70), "4": (240, 200, 90)}


def spot_plate(kind):
    cv = Canvas(64, 64)
    c = 32
    cv.ellipse(c, c + 4, 29, 24, (70, 66, 60, 140), None)
    stone = (206, 198, 180) if kind == "s" else (150, 146, 136)
    cv.poly([(c - 28, c - 4), (c - 16, c - 22), (c + 16, c - 22), (c + 28, c - 4), (c + 24, c + 14), (c + 10, c + 24), (c - 10, c + 24), (c - 24, c + 14)],
            stone, OUTLINE, 2)
    cv.poly([(c - 22, c - 4), (c - 13, c - 17), (c + 13, c - 17), (c + 22, c - 4), (c + 18, c + 10), (c + 7, c + 18), (c - 7, c + 18), (c - 18, c + 10)],
            shade(stone, 1.15), None)
    for a, b in (((c - 13, c - 17), (c - 5, c + 18)), ((c + 10, c - 17), (c + 3, c + 18)), ((c - 22, c), (c + 22, c + 2))):
        cv.line([a, b], shade(stone, 0.8), 1)
    if kind == "s":
        cv.rect(c - 9, c - 3, c + 9, c + 3, (250, 246, 230), OUTLINE, 1.2, radius=1.5)
        cv.rect(c - 3, c - 9, c + 3, c + 9, (250, 246, 230), OUTLINE, 1.2, radius=1.5)
        cv.rect(c - 8, c - 2, c + 8, c + 2, (250, 246, 230), None)
    else:
        for x, y, r in ((c - 20, c + 10, 4), (c + 19, c - 8, 3.5), (c - 14, c - 14, 3)):
            cv.circle(x, y, r, (88, 140, 60), None)
        padlock(cv, c - 5, c - 1, 15)
        if kind == "g":
            coin(cv, c + 12, c + 10, 8)
        else:
            gem(cv, c + 12, c + 10, 8)
    return cv.image()


def build_ui_parts(out, tower_icons):
    f = LayerFolder(out, "td/data/ui_parts")
    grid = Grid()

    def add(name, im):
        x, y = grid.place(im.width, im.height)
        f.add(name, im, x, y)

    # path brush: a soft white disc (tinted where it is drawn)
    g = Image.radial_gradient("L").resize((40, 40), Image.BILINEAR)
    alpha = g.point(lambda v: max(0, min(255, int((200 - v) * 1.9))))
    brush = Image.merge("RGBA", (Image.new("L", (40, 40), 255),) * 3 + (alpha,))
    add("ui/brush", brush)
    cv = Canvas(336, 336, 1)
    cv.circle(168, 168, 166, (255, 255, 255, 40), None)
    cv.circle(168, 168, 166, None, (255, 255, 255, 210), 3)
    cv.circle(168, 168, 160, None, (255, 255, 255, 70), 2)
    add("ui/radius", cv.image())
    cv, c = badge(28, (60, 150, 70))
    cv.circle(c, c, 6, None, (255, 255, 255), 1.5)
    for k in range(4):
        a = math.radians(45 + 90 * k)
        x0, y0 = c + 7 * math.cos(a), c + 7 * math.sin(a)
        x1, y1 = c + 11 * math.cos(a), c + 11 * math.sin(a)
        cv.line([(x0, y0), (x1, y1)], (255, 255, 255), 1.6)
    add("ui/radius_boost", cv.image())
    cv, c = badge(28, (170, 50, 40))
    cv.line([(c - 6, c + 6), (c + 6, c - 6)], (235, 235, 245), 3)
    cv.line([(c - 7, c + 1), (c - 1, c + 7)], (200, 150, 60), 2.2)
    cv.poly([(c + 4, c - 8), (c + 8, c - 8), (c + 8, c - 4)], (235, 235, 245), None)
    add("ui/power_boost", cv.image())
    cv, c = badge(32, (240, 150, 40))
    hammer(cv, c, c + 1, 17, (250, 250, 255))
    add("ui/power_buff", cv.image())
    for lv, n in (("lvl2", 2), ("lvl3", 3)):
        cv = button(60, BUTTON)
        for i in range(n):
            y = 30 + (n - 1) * 5 - i * 10
            cv.poly([(19, y + 5), (30, y - 5), (41, y + 5), (41, y + 10), (30, y), (19, y + 10)], (255, 214, 70), OUTLINE, 1.3)
        add("ui/" + lv, cv.image())
    cv = button(60, DANGER)
    coin(cv, 26, 28, 11)
    cv.poly([(36, 34), (46, 34), (46, 28), (54, 38), (46, 48), (46, 42), (36, 42)], (255, 255, 255), OUTLINE, 1.3)
    add("ui/sell", cv.image())
    # Buying a spot: a green key with a spot's stone plate and a plus, unlike the red sale.
    cv = button(60, CONFIRM)
    plate = [(14, 33), (20, 24), (36, 24), (42, 33), (40, 41), (33, 45), (23, 45), (16, 41)]
    cv.poly(plate, (206, 198, 180), OUTLINE, 1.4)
    cv.line([(21, 34), (35, 35)], (168, 160, 146), 1)
    cv.circle(41, 21, 9, GOLD, OUTLINE, 1.3)
    cv.line([(36, 21), (46, 21)], OUTLINE, 2.6)
    cv.line([(41, 16), (41, 26)], OUTLINE, 2.6)
    add("ui/buy_spot", cv.image())
    cv = Canvas(32, 5, 1)
    cv.rect(0, 0, 31, 4, (255, 255, 255), None)
    add("ui/bar", cv.image())
    for i, col in enumerate(((205, 127, 50), (200, 205, 215), GOLD), 1):
        cv = Canvas(12, 12)
        cv.star(6, 6.5, 5.6, 2.4, 5, fill=col, width=1)
        add("ui/l%d" % i, cv.image())
    for name in sorted(TOWER_ICONS):
        psd = TOWER_ICONS[name]
        cv = button(60, shade(FAMILY_RING[psd[5]], 0.45), FAMILY_RING[psd[5]])
        cv.paste(fit(tower_icons[psd], 40, 46), 10, 6)
        add("ui/" + name, cv.image())
    for name in ABILITIES:
        add("ui/" + name, ability(name))
    cv = button(44, DANGER)
    for dx in (-7, 3):
        cv.poly([(16 + dx, 13), (28 + dx, 22), (16 + dx, 31)], (255, 255, 255), OUTLINE, 1.3)
    add("ui/wave_hint", cv.image())
    cv = Canvas(20, 20)
    coin(cv, 10, 10, 8)
    add("ui/context_money", cv.image())
    cv = Canvas(20, 20)
    gem(cv, 10, 10, 8)
    add("ui/context_gem", cv.image())
    cv = Canvas(24, 24)
    cv.poly([(12, 2), (21, 5), (20, 13), (12, 22), (4, 13), (3, 5)], (80, 140, 220), OUTLINE, 1.5)
    cv.line([(7, 7), (17, 17)], (255, 255, 255), 2.2)
    cv.circle(12, 12, 6, None, (255, 255, 255), 1.8)
    add("ui/immune", cv.image())
    cv = Canvas(24, 24)
    coin(cv, 12, 12, 10)
    add("ui/money", cv.image())
    for kind in ("s", "g", "p"):
        add("spots/" + kind, spot_plate(kind))
    cv = Canvas(24, 10)
    cv.ellipse(12, 5, 11, 4, (0, 0, 0, 100), None)
    add("shadows/money_shadow", cv.image())
    f.write()


# ------------------------------------------------------------------ animated effect folders

def anim_folder(out, rel, size, anchor, n, draw):
    """A picture folder read as one set by name: its own layers are the frames, "s_point" the
    anchor that lands on the drawing position."""
    f = LayerFolder(out, rel)
    first = None
    for k in range(n):
        cv = Canvas(*size)
        draw(cv, k / n, k)
        im = cv.image()
        first = first or im
        f.add("%02d" % k, im)
    f.add("s_point/p", dot(), anchor[0], anchor[1])
    f.write()
    return first


def build_effects(out):
    def enemy_spot(cv, t, k):
        y = 4 + 4 * abs(math.sin(t * math.pi))
        cv.poly([(6, y), (22, y), (14, y + 14)], (240, 60, 50), OUTLINE, 1.8)
        cv.poly([(10, y + 2), (18, y + 2), (14, y + 8)], (255, 150, 130), None)
    anim_folder(out, "td/enemy_spot", (28, 28), (14, 26), 8, enemy_spot)

    def crystall(cv, t, k):
        w = 0.35 + 0.65 * abs(math.cos(t * math.pi))
        c = 12
        pts = [(c - 9 * w, 10), (c - 5 * w, 4), (c + 5 * w, 4), (c + 9 * w, 10), (c, 24)]
        cv.poly(pts, GEM, OUTLINE, 1.4)
        cv.poly([(c - 5 * w, 4), (c, 10), (c + 5 * w, 4)], shade(GEM, 1.45), None)
        if k in (2, 3):
            cv.star(c + 6, 6, 4, 1.5, 4, fill=(255, 255, 255), outline=None)
    anim_folder(out, "td/crystall", (24, 28), (12, 26), 8, crystall)

    def mob_dot(cv, t, k):
        for j in range(3):
            p = (t + j / 3.0) % 1.0
            cv.circle(8 + j * 8, 26 - 20 * p, 2 + 3 * p, (140, 230, 60, int(230 * (1 - p))), OUTLINE if p < 0.6 else None, 1)
    anim_folder(out, "td/mob_dot", (32, 32), (16, 24), 8, mob_dot)

    def mob_heal(cv, t, k):
        for j, x in enumerate((10, 22)):
            p = (t + j * 0.5) % 1.0
            y = 32 - 22 * p
            a = int(255 * (1 - p))
            cv.rect(x - 5, y - 1.6, x + 5, y + 1.6, (90, 240, 110, a), None)
            cv.rect(x - 1.6, y - 5, x + 1.6, y + 5, (90, 240, 110, a), None)
    anim_folder(out, "td/mob_heal", (32, 40), (16, 36), 8, mob_heal)

    def disabletower(cv, t, k):
        c = 24
        cv.circle(c, c, 15, None, (230, 50, 50), 3)
        cv.line([(c - 10, c + 10), (c + 10, c - 10)], (230, 50, 50), 3)
        for j in range(3):
            a = math.radians(t * 360 + j * 120)
            x, y = c + 19 * math.cos(a), c + 19 * math.sin(a)
            cv.line([(x, y), (x + 4, y - 3), (x + 1, y + 1), (x + 5, y - 2)], (120, 230, 255), 1.6)
    anim_folder(out, "td/disabletower", (48, 48), (24, 56), 8, disabletower)

    def spell_cast(cv, t, k):
        c = 32
        for j in range(8):
            a0 = t * 90 + j * 45
            cv.arc(c, c, 26, a0, a0 + 24, (255, 240, 150), 3)
        cv.circle(c, c, 4, (255, 240, 150), OUTLINE, 1)
    anim_folder(out, "td/spell_cast", (64, 64), (32, 32), 8, spell_cast)

    spells = {
        "spell_fire": ((255, 150, 40), (255, 240, 150)),
        "spell_ice": ((120, 210, 255), (240, 250, 255)),
        "spell_poison": ((120, 210, 60), (210, 255, 160)),
        "spell_roots": ((120, 80, 40), (110, 180, 70)),
        "spell_might": ((250, 190, 40), (255, 250, 200)),
    }
    for name, (c1, c2) in spells.items():
        def draw(cv, t, k, c1=c1, c2=c2, name=name):
            c = 40
            r = 8 + 28 * t
            a = int(255 * (1 - t * 0.8))
            if name == "spell_roots":
                for j in range(5):
                    ang = math.radians(j * 72 + 20)
                    cv.line([(c, c), (c + r * math.cos(ang), c + r * math.sin(ang) * 0.6)], c1 + (a,), 4)
                    cv.circle(c + r * math.cos(ang), c + r * math.sin(ang) * 0.6, 3, c2 + (a,), None)
            elif name == "spell_ice":
                for j in range(6):
                    ang = math.radians(j * 60 + t * 30)
                    cv.line([(c, c), (c + r * math.cos(ang), c + r * math.sin(ang))], c2 + (a,), 3)
                cv.circle(c, c, r * 0.5, c1 + (a // 2,), None)
            else:
                cv.circle(c, c, r, c1 + (a // 2,), None)
                cv.star(c, c, r * 0.9, r * 0.45, 8, rot=t * 40, fill=c2 + (a,), outline=None)
        anim_folder(out, "td/" + name, (80, 80), (40, 40), 8, draw)


# ------------------------------------------------------------------ loose pictures

def spell_button(kind, off):
    cols = dict(fireball=(220, 90, 30), frost=(60, 150, 220), poison=(80, 160, 50), roots=(130, 90, 50), might=(220, 170, 40))
    cv = button(64, cols[kind])
    c = 32
    if kind == "fireball":
        cv.circle(c + 2, c + 2, 11, (255, 170, 40), OUTLINE, 1.5)
        cv.poly([(c - 14, c - 14), (c - 2, c - 6), (c - 6, c - 2)], (255, 220, 120), OUTLINE, 1)
        cv.circle(c + 2, c + 2, 6, (255, 240, 170), None)
    elif kind == "frost":
        for j in range(3):
            a = math.radians(j * 60)
            cv.line([(c - 14 * math.cos(a), c - 14 * math.sin(a)), (c + 14 * math.cos(a), c + 14 * math.sin(a))], (250, 252, 255), 3)
    elif kind == "poison":
        cv.circle(c, c - 2, 10, (210, 250, 170), OUTLINE, 1.5)
        cv.circle(c - 4, c - 3, 2.5, OUTLINE, None)
        cv.circle(c + 4, c - 3, 2.5, OUTLINE, None)
        cv.rect(c - 5, c + 6, c + 5, c + 11, (210, 250, 170), OUTLINE, 1.2)
    elif kind == "roots":
        for j in range(3):
            x = c - 10 + j * 10
            cv.line([(x, c + 14), (x + 3, c), (x - 2, c - 12)], (110, 190, 70), 3)
    elif kind == "might":
        hammer(cv, c - 2, c + 4, 22, (250, 250, 255))
    im = cv.image()
    if off:
        gray = im.convert("LA").convert("RGBA")
        im = Image.blend(im, gray, 0.85)
        im = Image.merge("RGBA", [b.point(lambda v: int(v * 0.6)) for b in im.split()[:3]] + [im.split()[3]])
    return im


def ammo_picture(name):
    if name in ("arrow", "sky_arrow"):
        col = (160, 110, 60) if name == "arrow" else (90, 170, 250)
        cv = Canvas(20, 8)
        cv.line([(2, 4), (15, 4)], col, 2)
        cv.poly([(14, 1), (19, 4), (14, 7)], (210, 214, 224), OUTLINE, 1)
        cv.poly([(1, 1), (5, 4), (1, 7)], (240, 240, 240), None)
    elif name == "flame":
        cv = Canvas(16, 16)
        cv.circle(8, 8, 7, (255, 150, 40), OUTLINE, 1.2)
        cv.circle(8, 8, 3.5, (255, 240, 160), None)
    elif name in ("shell", "stun_shell", "mortar_shell"):
        s = 12 if name == "mortar_shell" else 10
        cv = Canvas(s, s)
        cv.circle(s / 2, s / 2, s / 2 - 1, (50, 52, 60), OUTLINE, 1.2)
        if name == "stun_shell":
            cv.line([(2, s / 2), (s - 2, s / 2)], (255, 220, 60), 1.6)
        cv.circle(s / 2 - 1.5, s / 2 - 1.5, 1.3, (200, 200, 210), None)
    elif name in ("acid", "tar"):
        cv = Canvas(12, 12)
        col = (150, 230, 60) if name == "acid" else (36, 30, 36)
        cv.poly([(6, 1), (10, 7), (6, 11), (2, 7)], col, OUTLINE, 1.1)
        cv.circle(6, 7, 4, col, None)
    elif name == "beam":
        cv = Canvas(12, 12)
        cv.star(6, 6, 5.5, 2, 4, fill=(220, 170, 255), width=0.8)
    elif name == "portal":
        cv = Canvas(24, 24)
        for k, r in enumerate((10, 7, 4)):
            cv.arc(12, 12, r, k * 90, 270 + k * 90, (200, 120, 255), 2)
    elif name.startswith("spell_"):
        kind = dict(spell_fireball="fireball", spell_frost="frost", spell_poison="poison", spell_roots="roots", spell_might="might")[name]
        return fit(spell_button(kind, False), 24, 24)
    else:
        raise KeyError(name)
    return cv.image()


def build_pictures(out, sheet_images):
    """Pictures opened by path: sheet "img" columns, shadows, the shot, spell buttons."""
    cv = Canvas(12, 12)
    g = cv.layer()
    g.circle(6, 6, 5.5, (255, 230, 120, 120), None)
    cv.over(g)
    cv.circle(6, 6, 3, (255, 250, 210), None)
    out.png("td/data/shot1.png", cv.image())
    for name, (w, h) in (("wywern_shadow", (56, 18)), ("dragon_shadow", (84, 26))):
        cv = Canvas(w, h)
        cv.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, (0, 0, 0, 80), None)
        cv.ellipse(w / 2, h / 2, w / 2 - 6, h / 2 - 3, (0, 0, 0, 40), None)
        out.png("td/data/%s.png" % name, cv.image())
    cv = Canvas(28, 28)
    coin(cv, 13, 15, 10)
    cv.rect(17, 3, 27, 7, (80, 220, 90), OUTLINE, 1, radius=1)
    cv.rect(20, 0.5, 24, 10, (80, 220, 90), OUTLINE, 1, radius=1)
    cv.rect(18, 4, 26, 6, (80, 220, 90), None)
    out.png("td/data/context/small_icons/income.png", cv.image())
    for kind in ("fireball", "frost", "poison", "roots", "might"):
        out.png("td/data/spells/%s.png" % kind, spell_button(kind, False))
        out.png("td/data/spells/%s_off.png" % kind, spell_button(kind, True))
    for rel, im in sheet_images.items():
        out.png("td/" + rel, im)
