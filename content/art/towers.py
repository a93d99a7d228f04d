"""Towers: one sprite set per tower prototype, in the four tower folders.

Every set picture is W x H with the spot's centre at the "base_point" (W / 2, BASE_Y); all frames
cover the whole picture. Rotating towers keep 4 frames per turning sector in their own layers
(sector s points along (31 - s + 0.5) x 11.25 degrees, 0 = down the screen, 90 = right) and one
"s_point" muzzle per sector; the others have "idle" and "blast" groups.
"""
import math

from .draw import Canvas, OUTLINE, dot, fade, shade, mix

W, H = 72, 100
BASE_X, BASE_Y = W // 2, 82
SECTORS = 32
PER_SECTOR = 4
RECOIL = (0.0, 4.0, 2.5, 1.0)

FAMILY = {
    "dart": dict(body=(150, 102, 60), roof=(74, 150, 62)),
    "cannon": dict(body=(112, 122, 142), roof=(70, 78, 92)),
    "flame": dict(body=(172, 74, 52), roof=(96, 46, 36)),
    "support": dict(body=(232, 210, 150), roof=(128, 80, 168)),
}
BAND = {0: None, 1: (200, 205, 215), 2: (240, 196, 60)}

# psd -> (folder, family, look, level, accent)
TOWERS = {
    "tower1_1": ("dart", "dart", "crossbow", 0, None),
    "tower1_2": ("dart", "dart", "crossbow", 1, None),
    "tower1_3": ("dart", "dart", "crossbow", 2, None),
    "tower1_4": ("dart", "dart", "crossbow", 3, (150, 230, 60)),
    "tower1_5": ("dart", "dart", "crossbow", 3, (90, 170, 250)),
    "tower2_1": ("cannon", "cannon", "gun", 0, None),
    "tower2_2": ("cannon", "cannon", "gun", 1, None),
    "tower2_3": ("cannon", "cannon", "gun", 2, None),
    "tower2_4": ("cannon", "cannon", "gun", 3, (250, 220, 60)),
    "tower2_5": ("cannon", "cannon", "mortar", 3, (90, 90, 100)),
    "tower3_1": ("artillery", "flame", "brazier", 0, None),
    "tower3_2": ("artillery", "flame", "brazier", 1, None),
    "tower3_3": ("artillery", "flame", "brazier", 2, None),
    "tower3_4": ("artillery", "flame", "brazier", 3, (120, 200, 255)),
    "tower3_5": ("artillery", "flame", "cauldron", 3, (40, 36, 40)),
    "tower4_1": ("support", "support", "gold", 0, None),
    "tower4_2": ("support", "support", "gold", 1, None),
    "tower4_3": ("support", "support", "gold", 2, None),
    "tower4_4": ("support", "support", "portal", 3, (170, 90, 250)),
    "tower4_5": ("support", "support", "boost", 3, (250, 150, 40)),
}
ROTATING = ("crossbow", "gun")


def sector_angle(s):
    return (SECTORS - 1 - s + 0.5) * (360.0 / SECTORS)


def _dir(angle):
    a = math.radians(angle)
    return math.sin(a), 0.72 * math.cos(a)


def _perp(d):
    l = math.hypot(d[0], d[1]) or 1.0
    return -d[1] / l, d[0] / l


def body_top(level):
    return BASE_Y - 8 - (22, 26, 30, 30)[level]


def draw_base(cv, family, level, accent):
    f = FAMILY[family]
    cv.ellipse(BASE_X, BASE_Y + 3, 30, 13, (96, 92, 86), OUTLINE, 1.8)
    cv.ellipse(BASE_X, BASE_Y, 30, 12, (170, 166, 156), OUTLINE, 1.8)
    cv.ellipse(BASE_X - 4, BASE_Y - 2, 20, 6, (196, 192, 184), None)
    top = body_top(level)
    bw = (32, 34, 36, 36)[level] / 2
    col = f["body"]
    cv.rect(BASE_X - bw, top, BASE_X + bw, BASE_Y - 2, col, None)
    cv.ellipse(BASE_X, BASE_Y - 2, bw, 7, col, OUTLINE, 1.8)
    cv.rect(BASE_X - bw, top, BASE_X + bw, BASE_Y - 2, col, None)
    cv.line([(BASE_X - bw, top), (BASE_X - bw, BASE_Y - 2)], OUTLINE, 1.8)
    cv.line([(BASE_X + bw, top), (BASE_X + bw, BASE_Y - 2)], OUTLINE, 1.8)
    cv.rect(BASE_X - bw + 3, top + 2, BASE_X - bw + 8, BASE_Y - 6, shade(col, 1.25), None)
    for y in range(int(top) + 8, BASE_Y - 4, 7):
        cv.line([(BASE_X - bw + 1, y), (BASE_X + bw - 1, y)], shade(col, 0.75), 1)
    band = BAND.get(level) or accent
    if band:
        cv.rect(BASE_X - bw, top + 6, BASE_X + bw, top + 10, band, OUTLINE, 1.2)
    cv.ellipse(BASE_X, top, bw, 7, f["roof"], OUTLINE, 1.8)
    cv.ellipse(BASE_X - 3, top - 1, bw * 0.6, 3.5, shade(f["roof"], 1.3), None)
    return top


# ------------------------------------------------------------------ rotating turrets

def crossbow(cv, pivot, angle, k, level, accent):
    d = _dir(angle)
    p = _perp(d)
    L = 20 + 2 * min(level, 2) - RECOIL[k]
    away = math.cos(math.radians(angle)) < 0
    wood, dark = (168, 112, 62), (96, 60, 32)
    bowc = accent or ((210, 210, 220) if level == 2 else dark)

    def barrel():
        a = (pivot[0] - d[0] * 6, pivot[1] - d[1] * 6)
        b = (pivot[0] + d[0] * L, pivot[1] + d[1] * L)
        cv.poly([(a[0] + p[0] * 3, a[1] + p[1] * 3), (b[0] + p[0] * 2.5, b[1] + p[1] * 2.5),
                 (b[0] - p[0] * 2.5, b[1] - p[1] * 2.5), (a[0] - p[0] * 3, a[1] - p[1] * 3)], wood, OUTLINE, 1.4)
        c = (pivot[0] + d[0] * L * 0.55, pivot[1] + d[1] * L * 0.55)
        t1 = (c[0] + p[0] * 12 - d[0] * 5, c[1] + p[1] * 12 - d[1] * 5)
        t2 = (c[0] - p[0] * 12 - d[0] * 5, c[1] - p[1] * 12 - d[1] * 5)
        pull = 5 - RECOIL[k]
        cv.line([t1, (c[0] - d[0] * pull, c[1] - d[1] * pull), t2], (245, 240, 220), 1.0)
        cv.line([t1, (c[0] + d[0] * 1.5, c[1] + d[1] * 1.5), t2], OUTLINE, 4.2)
        cv.line([t1, (c[0] + d[0] * 1.5, c[1] + d[1] * 1.5), t2], bowc, 2.4)
        tip = (pivot[0] + d[0] * (L + 5), pivot[1] + d[1] * (L + 5))
        cv.poly([(b[0] + p[0] * 3, b[1] + p[1] * 3), tip, (b[0] - p[0] * 3, b[1] - p[1] * 3)], (200, 205, 215), OUTLINE, 1.1)
        if accent and level == 3:
            cv.circle(pivot[0] + d[0] * L * 0.25, pivot[1] + d[1] * L * 0.25, 3, accent, OUTLINE, 1.0)
        if k == 1:
            cv.star(tip[0] + d[0] * 3, tip[1] + d[1] * 3, 5, 2, 4, fill=(255, 250, 200), outline=None)

    def head():
        cv.circle(pivot[0], pivot[1], 8, wood, OUTLINE, 1.6)
        cv.circle(pivot[0] - 1.5, pivot[1] - 1.5, 4, shade(wood, 1.3), None)

    if away:
        barrel(); head()
    else:
        head(); barrel()
    return (pivot[0] + d[0] * (20 + 2 * min(level, 2) + 5), pivot[1] + d[1] * (20 + 2 * min(level, 2) + 5))


def gun(cv, pivot, angle, k, level, accent):
    d = _dir(angle)
    p = _perp(d)
    L = 19 + 2 * min(level, 2) - RECOIL[k]
    hw = 4.5 + 0.5 * min(level, 2)
    away = math.cos(math.radians(angle)) < 0
    iron = (84, 90, 102)

    def barrel():
        b = (pivot[0] + d[0] * L, pivot[1] + d[1] * L)
        cv.poly([(pivot[0] + p[0] * hw, pivot[1] + p[1] * hw), (b[0] + p[0] * hw, b[1] + p[1] * hw),
                 (b[0] - p[0] * hw, b[1] - p[1] * hw), (pivot[0] - p[0] * hw, pivot[1] - p[1] * hw)], iron, OUTLINE, 1.5)
        r0 = (pivot[0] + d[0] * (L - 4), pivot[1] + d[1] * (L - 4))
        rw = hw + 1.8
        cv.poly([(r0[0] + p[0] * rw, r0[1] + p[1] * rw), (b[0] + p[0] * rw, b[1] + p[1] * rw),
                 (b[0] - p[0] * rw, b[1] - p[1] * rw), (r0[0] - p[0] * rw, r0[1] - p[1] * rw)], shade(iron, 0.7), OUTLINE, 1.3)
        if accent:
            for t in (0.35, 0.55):
                q = (pivot[0] + d[0] * L * t, pivot[1] + d[1] * L * t)
                cv.line([(q[0] + p[0] * (hw + 1), q[1] + p[1] * (hw + 1)), (q[0] - p[0] * (hw + 1), q[1] - p[1] * (hw + 1))], accent, 2.2)
        if not away:
            cv.ellipse(b[0], b[1], hw * 0.75, hw * 0.75 * max(0.35, abs(math.cos(math.radians(angle)))), (20, 20, 24), None)
        if k in (1, 2):
            r = 7 if k == 1 else 4
            cv.star(b[0] + d[0] * 5, b[1] + d[1] * 5, r, r * 0.45, 7, fill=(255, 214, 80), outline=(230, 120, 30), width=1)

    def head():
        cv.circle(pivot[0], pivot[1], 11, iron, OUTLINE, 1.8)
        cv.circle(pivot[0] - 3, pivot[1] - 3, 5, shade(iron, 1.35), None)
        if level >= 1:
            cv.circle(pivot[0], pivot[1], 11, None, BAND.get(level) or accent or OUTLINE, 1.6)

    if away:
        barrel(); head()
    else:
        head(); barrel()
    full = 19 + 2 * min(level, 2)
    return (pivot[0] + d[0] * full, pivot[1] + d[1] * full)


# ------------------------------------------------------------------ fixed towers (phase t in [0, 1))

def _flame(cv, x, y, h, w, colors):
    for i, c in enumerate(colors):
        k = 1.0 - i * 0.3
        hh, ww = h * k, w * k
        cv.poly([(x - ww, y), (x - ww * 0.6, y - hh * 0.5), (x - ww * 0.2, y - hh * 0.7), (x, y - hh),
                 (x + ww * 0.3, y - hh * 0.65), (x + ww * 0.7, y - hh * 0.45), (x + ww, y)], c, OUTLINE if i == 0 else None, 1.2)


def brazier(cv, top, t, blast, level, accent):
    cx = BASE_X
    y = top - 4
    hot = [(230, 70, 30), (255, 170, 40), (255, 240, 150)] if not accent else [(60, 120, 250), (140, 210, 255), (245, 250, 255)]
    if blast is None:
        h = 12 + 3 * math.sin(t * 2 * math.pi) + 2 * min(level, 2)
    else:
        h = (12, 18, 26, 34, 24, 9)[blast] + 2 * min(level, 2)
    _flame(cv, cx, y + 2, h, 9 + min(level, 3), hot)
    cv.ellipse(cx, y + 2, 15, 5, (58, 50, 50), OUTLINE, 1.6)
    cv.rect(cx - 14, y + 2, cx + 14, y + 9, (70, 62, 60), OUTLINE, 1.4, radius=3)
    for i in (-1, 1):
        cv.poly([(cx + i * 14, y + 4), (cx + i * 19, y - 3), (cx + i * 16, y + 7)], (70, 62, 60), OUTLINE, 1.2)
    if blast in (3, 4):
        for j in range(5):
            a = math.radians(-90 + (j - 2) * 25)
            r = 20 + blast * 4
            cv.circle(cx + r * math.cos(a) * 0.7, y - h * 0.6 + r * math.sin(a) * 0.5, 2, hot[-1], None)
    return (cx, y - h * 0.5)


def cauldron(cv, top, t, blast, level, accent):
    cx, y = BASE_X, top - 2
    cv.ellipse(cx, y + 6, 17, 10, (44, 40, 44), OUTLINE, 1.8)
    cv.ellipse(cx, y, 15, 5, (24, 20, 24), OUTLINE, 1.5)
    for j in range(3):
        ph = (t + j / 3.0) % 1.0
        r = 1.5 + 2.5 * ph
        cv.circle(cx - 7 + j * 7, y - ph * 3, r, (70, 64, 70), OUTLINE, 1.0)
    if blast is not None and blast < 5:
        hh = (6, 14, 22, 26, 18)[blast]
        cv.ellipse(cx + 2, y - hh, 5 + blast, 4 + blast * 0.6, (30, 26, 30), OUTLINE, 1.3)
    return (cx, y - 6)


def mortar(cv, top, t, blast, level, accent):
    cx = BASE_X
    down = (0, 3, 2, 1, 0, 0)[blast] if blast is not None else 0
    y = top - 6 + down
    iron = (80, 84, 96)
    cv.ellipse(cx, y + 8, 16, 7, shade(iron, 0.7), OUTLINE, 1.6)
    cv.poly([(cx - 12, y + 8), (cx - 9, y - 12), (cx + 9, y - 12), (cx + 12, y + 8)], iron, OUTLINE, 1.6)
    cv.rect(cx - 11, y - 4, cx + 11, y, shade(iron, 0.7), OUTLINE, 1.2)
    cv.ellipse(cx, y - 12, 10, 4.5, shade(iron, 0.8), OUTLINE, 1.5)
    cv.ellipse(cx, y - 12, 6.5, 2.6, (16, 16, 20), None)
    if blast is not None:
        if blast in (1, 2):
            cv.star(cx, y - 18, 9 if blast == 1 else 6, 4, 8, fill=(255, 214, 80), outline=(230, 120, 30), width=1)
        if blast >= 2:
            sm = cv.layer()
            for j in range(3):
                sm.circle(cx - 5 + j * 5, y - 18 - blast * 4 - j * 2, 3 + blast, (235, 235, 230, 170), None)
            cv.over(sm, 1.0 - blast / 7.0)
    else:
        sm = cv.layer()
        sm.circle(cx + 2 * math.sin(t * 6.28), y - 18 - t * 8, 2 + t * 2, (225, 225, 220, 120), None)
        cv.over(sm, 1.0 - t)
    return (cx, y - 14)


def gold(cv, top, t, blast, level, accent):
    cx, y = BASE_X, top - 4
    cv.ellipse(cx, y + 4, 17, 11, (240, 196, 60), OUTLINE, 1.8)
    cv.ellipse(cx - 4, y, 8, 5, (255, 236, 150), None)
    lift = (0, 6, 12, 16, 12, 4)[blast] if blast is not None else 0
    spin = abs(math.cos(t * math.pi)) if blast is None else abs(math.cos(blast * 0.9))
    r = 8 + min(level, 2)
    cv.ellipse(cx, y - 12 - lift, max(1.5, r * spin), r, (250, 210, 60), OUTLINE, 1.6)
    if spin > 0.4:
        cv.ellipse(cx, y - 12 - lift, max(1, r * spin * 0.55), r * 0.55, None, (200, 150, 30), 1.4)
    if blast is not None and blast >= 2:
        for j in range(4):
            a = math.radians(-150 + j * 40)
            d = 10 + blast * 3
            cv.star(cx + d * math.cos(a), y - 12 - lift + d * math.sin(a) * 0.6, 2.8, 1.2, 4, fill=(255, 250, 200), outline=None)
    return (cx, y - 12)


def portal(cv, top, t, blast, level, accent):
    cx, y = BASE_X, top - 2
    glow = 0.5 + 0.5 * math.sin(t * 2 * math.pi) if blast is None else 1.0
    g = cv.layer()
    g.ellipse(cx, y - 16, 12 + 4 * glow + (blast or 0) * 2, 18 + 4 * glow + (blast or 0) * 2, (200, 140, 255, 110), None)
    cv.over(g, 0.6 + 0.4 * glow)
    crystal = [(cx, y - 40), (cx + 9, y - 18), (cx, y + 2), (cx - 9, y - 18)]
    cv.poly(crystal, (150, 80, 230), OUTLINE, 1.8)
    cv.poly([(cx, y - 37), (cx + 4, y - 18), (cx, y - 3), (cx - 3, y - 18)], (215, 170, 255), None)
    if blast is not None and blast < 4:
        cv.ellipse(cx, y - 20, 10 + blast * 6, 5 + blast * 3, None, (240, 220, 255), 2)
    return (cx, y - 38)


def boost(cv, top, t, blast, level, accent):
    cx, y = BASE_X, top - 2
    cv.line([(cx + 6, y + 2), (cx + 6, y - 34)], OUTLINE, 3.4)
    cv.line([(cx + 6, y + 2), (cx + 6, y - 34)], (120, 90, 60), 1.8)
    wave = math.sin(t * 2 * math.pi) * 3
    cv.poly([(cx + 6, y - 33), (cx + 26, y - 30 + wave), (cx + 24, y - 22 + wave), (cx + 6, y - 20)], (250, 150, 40), OUTLINE, 1.4)
    hot = blast is not None and blast < 4
    head = (255, 230, 120) if hot else (150, 156, 170)
    cv.rect(cx - 16, y - 12, cx - 2, y - 4, head, OUTLINE, 1.5, radius=2)
    cv.line([(cx - 9, y - 4), (cx - 9, y + 6)], OUTLINE, 3.6)
    cv.line([(cx - 9, y - 4), (cx - 9, y + 6)], (150, 100, 55), 2)
    if hot:
        cv.star(cx - 9, y - 8, 14, 6, 8, fill=(255, 240, 150, 140), outline=None)
    return (cx - 9, y - 12)


FIXED = dict(brazier=brazier, cauldron=cauldron, mortar=mortar, gold=gold, portal=portal, boost=boost)
IDLE_FRAMES = dict(brazier=4, cauldron=4, mortar=4, gold=6, portal=6, boost=6)
BLAST_FRAMES = 6


def _base_canvas(family, level, accent):
    cv = Canvas(W, H)
    top = draw_base(cv, family, level, accent)
    return cv, top


def build_tower(folder, psd):
    _, family, look, level, accent = TOWERS[psd]
    base, top = _base_canvas(family, level, accent)
    folder.add(psd + "/base_point/p", dot(1, 1, (0, 0, 255, 128)), BASE_X, BASE_Y)
    icon = None
    if look in ROTATING:
        draw = crossbow if look == "crossbow" else gun
        pivot = (BASE_X, top - 3)
        muzzles = {}
        for s in range(SECTORS):
            angle = sector_angle(s)
            for k in range(PER_SECTOR):
                cv = base.clone()
                m = draw(cv, pivot, angle, k, level, accent)
                if k == 0:
                    muzzles[s] = m
                im = cv.image()
                folder.add("%s/%03d" % (psd, s * PER_SECTOR + k), im)
                if s == 27 and k == 0:
                    icon = im
        # The shot starts at frame 32 - sector of this list, mirrored across the picture's width.
        for i in range(SECTORS):
            mx, my = muzzles[(SECTORS - i) % SECTORS]
            folder.add("%s/s_point/%02d" % (psd, i), dot(), W - int(round(mx)), int(round(my)))
    else:
        draw = FIXED[look]
        muzzle = None
        n = IDLE_FRAMES[look]
        for k in range(n):
            cv = base.clone()
            m = draw(cv, top, k / n, None, level, accent)
            muzzle = muzzle or m
            im = cv.image()
            icon = icon or im
            folder.add("%s/idle/%02d" % (psd, k), im)
        for k in range(BLAST_FRAMES):
            cv = base.clone()
            draw(cv, top, 0.0, k, level, accent)
            folder.add("%s/blast/%02d" % (psd, k), cv.image())
        folder.add(psd + "/s_point/p", dot(), int(round(muzzle[0])), int(round(muzzle[1])))
    return icon


def build_fireball(folder, name="tower3_1b", n=8, size=32):
    """The flame tower's shot: played from its "fire" group while it arcs to the target."""
    c = size / 2
    frames = []
    for k in range(n):
        cv = Canvas(size, size)
        g = cv.layer()
        g.circle(c, c, 13, (255, 150, 40, 90), None)
        cv.over(g)
        wob = math.sin(k / n * 2 * math.pi)
        for i, (col, r) in enumerate((((230, 70, 30), 10), ((255, 170, 40), 7), ((255, 240, 160), 4))):
            cv.ellipse(c + wob * (1 - i * 0.4), c, r + wob * 0.8, r - wob * 0.5, col, OUTLINE if i == 0 else None, 1.2)
        frames.append(cv.image())
    for k, im in enumerate(frames):
        folder.add("%s/%02d" % (name, k), im)
    for k, im in enumerate(frames):
        folder.add("%s/fire/%02d" % (name, k), im)
    folder.add(name + "/s_point/p", dot(), int(c), int(c))
    return frames[0]
