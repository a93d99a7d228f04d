"""Enemy units: one sprite set per unit type, in the three unit folders of the level controller.

Every set holds its own anchor layer (the first own layer: its top-left corner is the point of
the picture that stands on the path), "s_point" (the same point), and the frame groups "walk",
"death" and, for casters, "special". All frames cover the whole set picture, facing right.
"""
import math

from .draw import Canvas, OUTLINE, dot, fade, rotate_about, shade, mix

WALK = 6
DEATH = 6
SPECIAL = 6

# psd -> (folder, canvas size, foot point, drawer, parameters)
UNITS = {
    "unit00": ("t1units", (40, 48), (20, 44), "walker", dict(color=(150, 96, 205), body=(10, 9), leg=5, eyes=2, extra=["antenna_soft"])),
    "unit01": ("t1units", (48, 64), (24, 58), "walker", dict(color=(96, 168, 64), body=(14, 13), leg=7, extra=["ears", "club"])),
    "unit02": ("t1units", (48, 64), (24, 58), "walker", dict(color=(238, 150, 40), body=(10, 14), leg=11, stride=8, extra=["headband"])),
    "unit03": ("t1units", (64, 72), (32, 66), "walker", dict(color=(168, 52, 44), body=(21, 18), leg=7, legw=5, extra=["helmet", "shoulder"])),
    "unit11": ("t1units", (40, 48), (20, 44), "walker", dict(color=(222, 70, 160), body=(9, 9), leg=6, stride=6, extra=["horns", "tail"])),
    "unit12": ("t2units", (64, 72), (32, 66), "golem", dict(color=(140, 138, 130), body=(20, 19), leg=7, legw=6)),
    "unit13": ("t2units", (64, 72), (32, 66), "walker", dict(color=(132, 196, 232), body=(19, 17), leg=8, legw=5, extra=["spikes", "brows"])),
    "unit14": ("t2units", (48, 64), (24, 58), "walker", dict(color=(44, 160, 150), body=(13, 13), leg=7, extra=["feathers", "staff"], staff=(120, 235, 110))),
    "unit15": ("t2units", (48, 64), (24, 58), "robed", dict(color=(92, 56, 140), body=(13, 14), leg=6, staff=(200, 110, 255))),
    "unit16": ("t2units", (64, 72), (32, 66), "beetle", dict(color=(132, 86, 48), body=(26, 15), leg=6)),
    "unit17": ("t2units", (48, 64), (24, 58), "boar", dict(color=(196, 112, 60), body=(17, 10), leg=8)),
    "unit18": ("t3units", (48, 64), (24, 58), "walker", dict(color=(120, 132, 148), body=(13, 13), leg=7, extra=["antenna", "goggles"])),
    "unit31": ("t3units", (80, 72), (40, 70), "flyer", dict(color=(60, 160, 130), body=(17, 9), wing=30, lift=30)),
    "unit33": ("t3units", (112, 96), (56, 94), "flyer", dict(color=(200, 56, 40), body=(27, 14), wing=48, lift=40, horns=True)),
}


# ------------------------------------------------------------------ shared parts

def _eye(cv, x, y, r, dead=False, pupil=(20, 16, 16), glow=None):
    if dead:
        k = r * 0.8
        cv.line([(x - k, y - k), (x + k, y + k)], OUTLINE, 1.6)
        cv.line([(x - k, y + k), (x + k, y - k)], OUTLINE, 1.6)
        return
    if glow:
        cv.circle(x, y, r, glow, OUTLINE, 1.0)
        return
    cv.circle(x, y, r, (250, 250, 245), OUTLINE, 1.0)
    cv.circle(x + r * 0.35, y + r * 0.05, r * 0.5, pupil, None)


def _legs(cv, cx, fy, by, ry, col, ph, walking, stride=5, legw=3.5, spread=4):
    s = math.sin(ph) if walking else 0.0
    c = math.cos(ph) if walking else 0.0
    dark = shade(col, 0.55)
    legs = [((cx - spread, by + ry * 0.5), (cx - spread + 1 + stride * s, fy - 2.5 * max(0.0, c))),
            ((cx + spread, by + ry * 0.5), (cx + spread - 1 - stride * s, fy - 2.5 * max(0.0, -c)))]
    for i, (hip, foot) in enumerate(legs):
        lc = shade(col, 0.45) if i == 0 else dark
        cv.line([hip, foot], OUTLINE, legw + 2)
        cv.line([hip, foot], lc, legw)
        cv.ellipse(foot[0] + 1.5, foot[1], legw * 0.9 + 1, 2.2, lc, OUTLINE, 1.0)


# ------------------------------------------------------------------ drawers

def walker(cv, P, ph, pose):
    cx, fy = P["foot"]
    rx, ry = P["body"]
    col = P["color"]
    ex = P.get("extra", [])
    walking = pose == "walk"
    bob = -abs(math.sin(ph)) * 1.5 if walking else 0.0
    by = fy - P["leg"] - ry + 3 + bob
    s = math.sin(ph) if walking else 0.0

    if "tail" in ex:
        pts = [(cx - rx * 0.8, by + ry * 0.4), (cx - rx - 6, by + ry * 0.2 + 2 * s), (cx - rx - 8, by - ry * 0.6)]
        cv.line(pts, OUTLINE, 3.4)
        cv.line(pts, shade(col, 0.7), 1.8)
        tx, ty = pts[-1]
        cv.poly([(tx - 3, ty + 1), (tx + 3, ty + 1), (tx, ty - 5)], shade(col, 0.7))
    if "staff" in ex and pose != "dead":
        hx = cx + rx + 2
        top = by - ry - (10 if pose == "special" else 4)
        cv.line([(hx, fy - 2), (hx, top)], OUTLINE, 4)
        cv.line([(hx, fy - 2), (hx, top)], (130, 90, 50), 2.2)
        orb = P.get("staff", (120, 235, 110))
        cv.circle(hx, top - 3, 4.2, orb, OUTLINE, 1.2)
        cv.circle(hx - 1.2, top - 4.2, 1.3, (255, 255, 255), None)
    if "spikes" in ex:
        for i in range(4):
            a = math.radians(200 + i * 28)
            bx, by2 = cx + rx * 0.92 * math.cos(a), by + ry * 0.92 * math.sin(a)
            tip = (cx + (rx + 8) * math.cos(a), by + (ry + 8) * math.sin(a))
            n = (-math.sin(a) * 4, math.cos(a) * 4)
            cv.poly([(bx + n[0], by2 + n[1]), tip, (bx - n[0], by2 - n[1])], (235, 250, 255), OUTLINE, 1.2)

    _legs(cv, cx, fy, by, ry, col, ph, walking, P.get("stride", 5), P.get("legw", 3.5), spread=min(rx * 0.45, 7))

    if "feathers" in ex:
        for i, fc in enumerate([(230, 60, 50), (250, 200, 60), (230, 60, 50)]):
            a = math.radians(-120 + i * 30)
            fx, fyy = cx + (rx - 2) * math.cos(a) * 0.6, by - ry * 0.8
            tip = (fx + 9 * math.cos(a), fyy + 9 * math.sin(a) - 3)
            cv.poly([(fx - 2, fyy), tip, (fx + 2, fyy)], fc, OUTLINE, 1.0)
    if "ears" in ex:
        cv.poly([(cx - rx * 0.2, by - ry * 0.7), (cx - rx - 4, by - ry - 5), (cx - rx * 0.75, by - ry * 0.2)], shade(col, 0.85), OUTLINE, 1.3)
        cv.poly([(cx + rx * 0.1, by - ry * 0.85), (cx + rx + 3, by - ry - 6), (cx + rx * 0.75, by - ry * 0.3)], shade(col, 0.85), OUTLINE, 1.3)
    if "horns" in ex:
        cv.poly([(cx - 5, by - ry * 0.7), (cx - 8, by - ry - 6), (cx - 1, by - ry * 0.85)], (245, 235, 210), OUTLINE, 1.1)
        cv.poly([(cx + 2, by - ry * 0.85), (cx + 6, by - ry - 7), (cx + 7, by - ry * 0.6)], (245, 235, 210), OUTLINE, 1.1)
    if "antenna" in ex or "antenna_soft" in ex:
        top = (cx + 2, by - ry - 9)
        cv.line([(cx, by - ry + 2), top], OUTLINE, 1.6)
        cv.circle(top[0], top[1], 2.6, (240, 60, 60) if "antenna" in ex else (250, 220, 120), OUTLINE, 1.0)

    # body
    cv.ellipse(cx, by, rx, ry, col, OUTLINE, 1.8)
    cv.ellipse(cx + rx * 0.12, by + ry * 0.35, rx * 0.62, ry * 0.45, shade(col, 1.28), None)

    if "helmet" in ex:
        pts = [(cx + rx * 0.95 * math.cos(math.radians(a)), by - ry * 0.15 + ry * 0.95 * math.sin(math.radians(a))) for a in range(185, 356, 10)]
        cv.poly(pts, (150, 156, 166), OUTLINE, 1.6)
        cv.line([(cx - rx * 0.9, by - ry * 0.25), (cx + rx * 0.9, by - ry * 0.25)], (90, 94, 104), 2)
        cv.poly([(cx - rx * 0.55, by - ry * 0.85), (cx - rx * 0.75, by - ry - 9), (cx - rx * 0.25, by - ry * 0.95)], (245, 235, 210), OUTLINE, 1.2)
        cv.poly([(cx + rx * 0.25, by - ry * 0.95), (cx + rx * 0.75, by - ry - 9), (cx + rx * 0.55, by - ry * 0.85)], (245, 235, 210), OUTLINE, 1.2)
    if "headband" in ex:
        y = by - ry * 0.45
        cv.line([(cx - rx * 0.85, y), (cx + rx * 0.88, y - 1)], (210, 30, 40), 3)
        cv.line([(cx - rx * 0.85, y), (cx - rx - 5, y + 3 + 2 * s)], (210, 30, 40), 2)
    if "goggles" in ex:
        cv.rect(cx - rx * 0.3, by - ry * 0.55, cx + rx + 1, by - ry * 0.05, (70, 76, 86), OUTLINE, 1.2, radius=2)

    # face
    dead = pose == "dead"
    er = max(2.4, ry * 0.27)
    exx, eyy = cx + rx * 0.45, by - ry * (0.0 if "helmet" in ex else 0.3)
    if "goggles" in ex:
        _eye(cv, exx + 1, eyy, er, dead, glow=None if dead else (120, 230, 255))
    else:
        _eye(cv, exx, eyy, er, dead)
    if "brows" in ex:
        cv.line([(exx - er - 1, eyy - er - 2), (exx + er + 1, eyy - er)], (240, 250, 255), 2)
    mx, my = cx + rx * 0.62, by + ry * 0.2
    if dead:
        cv.line([(mx - 3, my + 1), (mx + 2, my)], OUTLINE, 1.3)
    else:
        cv.line([(mx - 3, my), (mx + 2, my - 1)], OUTLINE, 1.3)
        cv.poly([(mx - 2, my), (mx - 1, my + 2.2), (mx, my - 0.2)], (255, 255, 255), None)

    if "shoulder" in ex:
        cv.ellipse(cx - rx * 0.15, by + ry * 0.05, rx * 0.35, ry * 0.3, (150, 156, 166), OUTLINE, 1.4)
    # front arm
    if pose == "special":
        ax, ay = cx + rx * 0.8, by - ry * 0.5
    else:
        ax, ay = cx + rx * 0.55 - 2.5 * s, by + ry * 0.3
    if "club" in ex and not dead:
        cv.line([(ax, ay), (ax + 7, ay - 11)], OUTLINE, 5.5)
        cv.line([(ax, ay), (ax + 7, ay - 11)], (150, 100, 55), 3.8)
    cv.circle(ax, ay, 3.2, shade(col, 0.9), OUTLINE, 1.2)


def golem(cv, P, ph, pose):
    cx, fy = P["foot"]
    rx, ry = P["body"]
    col = P["color"]
    walking = pose == "walk"
    bob = -abs(math.sin(ph)) * 1.0 if walking else 0.0
    by = fy - P["leg"] - ry + 3 + bob
    s = math.sin(ph) if walking else 0.0
    _legs(cv, cx, fy, by, ry, col, ph, walking, 4, P.get("legw", 6), spread=8)
    cv.rect(cx - rx, by - ry, cx + rx, by + ry, col, OUTLINE, 2, radius=7)
    cv.rect(cx - rx + 4, by - ry + 4, cx + rx - 6, by - 2, shade(col, 1.18), None, radius=4)
    cv.line([(cx - 8, by - ry + 3), (cx - 3, by - 4), (cx - 9, by + 6)], shade(col, 0.55), 1.3)
    cv.line([(cx + 9, by + 4), (cx + 4, by + ry - 3)], shade(col, 0.55), 1.3)
    for mx, my, r in ((cx - rx + 5, by + ry - 6, 3), (cx + 3, by - ry + 2, 2.5), (cx - 4, by + 9, 2)):
        cv.circle(mx, my, r, (96, 150, 70), None)
    dead = pose == "dead"
    _eye(cv, cx + rx * 0.45, by - ry * 0.35, 3.2, dead, glow=None if dead else (255, 196, 60))
    ax, ay = cx + rx * 0.7 - 2 * s, by + ry * 0.35
    if pose == "special":
        ay -= 10
    cv.rect(ax - 5, ay - 5, ax + 5, ay + 5, shade(col, 0.9), OUTLINE, 1.5, radius=3)


def robed(cv, P, ph, pose):
    """The summoner: a hooded robe over small feet, a staff with an orb."""
    cx, fy = P["foot"]
    rx, ry = P["body"]
    col = P["color"]
    walking = pose == "walk"
    s = math.sin(ph) if walking else 0.0
    bob = -abs(s) * 1.2
    top = fy - 2 * ry - P["leg"] + bob
    dead = pose == "dead"
    if not dead:
        hx = cx + rx + 2
        st = top - (10 if pose == "special" else 2)
        cv.line([(hx, fy - 2), (hx, st)], OUTLINE, 4)
        cv.line([(hx, fy - 2), (hx, st)], (110, 80, 50), 2.2)
        cv.circle(hx, st - 4, 4.6, P["staff"], OUTLINE, 1.2)
        cv.circle(hx - 1.4, st - 5.2, 1.4, (255, 255, 255), None)
    for k in (-1, 1):
        cv.ellipse(cx + k * 4 + k * 3 * s, fy - 2, 4, 2.4, shade(col, 0.4), OUTLINE, 1)
    robe = [(cx - 4, top + 2), (cx + 5, top + 2), (cx + rx + 1, fy - 3), (cx - rx - 2, fy - 3)]
    cv.poly(robe, col, OUTLINE, 1.8)
    cv.poly([(cx - 1, top + 8), (cx + 3, top + 8), (cx + 6, fy - 4), (cx - 4, fy - 4)], shade(col, 1.25), None)
    # hood
    cv.ellipse(cx + 1, top + 8, rx * 0.85, ry * 0.7, shade(col, 0.85), OUTLINE, 1.6)
    cv.poly([(cx - rx * 0.6, top + 4), (cx - rx * 0.2, top - 8), (cx + 2, top + 1)], shade(col, 0.85), OUTLINE, 1.4)
    cv.ellipse(cx + 4, top + 9, rx * 0.5, ry * 0.45, (30, 20, 40), None)
    _eye(cv, cx + 6, top + 8, 2.2, dead, glow=None if dead else (255, 230, 90))
    ax, ay = (cx + rx * 0.8, top + 6) if pose == "special" else (cx + rx * 0.5 - 2 * s, top + 22)
    cv.circle(ax, ay, 3.2, shade(col, 1.1), OUTLINE, 1.2)


def beetle(cv, P, ph, pose):
    """The carrier: a wide shell with three riders peeking out, six short legs."""
    cx, fy = P["foot"]
    rx, ry = P["body"]
    col = P["color"]
    walking = pose == "walk"
    by = fy - P["leg"] - ry + 4
    for i in range(3):
        for side in (0, 1):
            p = ph + i * 2.1 + side * math.pi
            s = math.sin(p) if walking else 0
            x0 = cx - rx * 0.55 + i * rx * 0.55
            lc = shade(col, 0.35 if side == 0 else 0.5)
            cv.line([(x0, by + ry * 0.5), (x0 + 3 * s + 3, fy - 1.5 * max(0, math.cos(p) if walking else 0))], OUTLINE, 3.6)
            cv.line([(x0, by + ry * 0.5), (x0 + 3 * s + 3, fy - 1.5 * max(0, math.cos(p) if walking else 0))], lc, 2)
    # riders behind the rim
    for i, x in enumerate((cx - 12, cx - 1, cx + 10)):
        yy = by - ry + 1 + (math.sin(ph + i) if walking else 0)
        cv.circle(x, yy, 4.5, (222, 70, 160), OUTLINE, 1.2)
        cv.circle(x + 1.6, yy - 0.8, 1.3, (255, 255, 255), None)
    cv.ellipse(cx, by, rx, ry, col, OUTLINE, 2)
    cv.ellipse(cx - 2, by - ry * 0.3, rx * 0.8, ry * 0.45, shade(col, 1.3), None)
    cv.line([(cx - rx * 0.2, by - ry + 2), (cx - rx * 0.1, by + ry - 2)], shade(col, 0.55), 1.4)
    cv.line([(cx + rx * 0.3, by - ry + 3), (cx + rx * 0.35, by + ry - 2)], shade(col, 0.55), 1.4)
    # head
    hx = cx + rx - 2
    cv.circle(hx, by + 3, 7, shade(col, 0.7), OUTLINE, 1.6)
    _eye(cv, hx + 2.5, by + 1, 2.2, pose == "dead")
    cv.line([(hx + 5, by - 3), (hx + 11, by - 9)], OUTLINE, 1.4)
    cv.line([(hx + 4, by - 4), (hx + 7, by - 11)], OUTLINE, 1.4)


def boar(cv, P, ph, pose):
    """The charger: a low four-legged beast with a tusk, running straight for the goal."""
    cx, fy = P["foot"]
    rx, ry = P["body"]
    col = P["color"]
    walking = pose == "walk"
    s = math.sin(ph) if walking else 0.0
    by = fy - P["leg"] - ry + 3 - abs(s) * 1.5
    dark = shade(col, 0.5)
    for i, (x0, p) in enumerate(((cx - rx * 0.6, ph), (cx + rx * 0.5, ph + math.pi), (cx - rx * 0.4, ph + math.pi), (cx + rx * 0.7, ph))):
        ss = math.sin(p) if walking else 0
        lc = shade(col, 0.38) if i < 2 else dark
        cv.line([(x0, by + ry * 0.4), (x0 + 5 * ss, fy - 1)], OUTLINE, 5)
        cv.line([(x0, by + ry * 0.4), (x0 + 5 * ss, fy - 1)], lc, 3.2)
    cv.poly([(cx - rx - 4, by - 2), (cx - rx - 1, by - 6), (cx - rx + 2, by - 1)], dark, OUTLINE, 1)
    cv.ellipse(cx, by, rx, ry, col, OUTLINE, 1.8)
    cv.ellipse(cx + 1, by + ry * 0.35, rx * 0.7, ry * 0.4, shade(col, 1.25), None)
    for i in range(4):
        x = cx - rx * 0.5 + i * 5
        cv.poly([(x, by - ry + 2), (x + 2, by - ry - 4), (x + 4, by - ry + 2)], dark, None)
    hx, hy = cx + rx + 2, by + 1
    cv.ellipse(hx, hy, 8, 7, col, OUTLINE, 1.6)
    cv.ellipse(hx + 6, hy + 2, 3.5, 3, shade(col, 1.35), OUTLINE, 1.2)
    cv.poly([(hx + 3, hy + 3), (hx + 12, hy - 6), (hx + 6, hy + 4)], (250, 245, 225), OUTLINE, 1.2)
    _eye(cv, hx + 1, hy - 3, 2.2, pose == "dead")
    cv.poly([(hx - 5, hy - 5), (hx - 3, hy - 12), (hx, hy - 6)], dark, OUTLINE, 1.1)


def flyer(cv, P, ph, pose):
    """Wyvern and dragon: wings flap on the walk frames, folded when dying."""
    cx, fy = P["foot"]
    rx, ry = P["body"]
    col = P["color"]
    lift = P["lift"]
    span = P["wing"]
    by = fy - lift + (math.sin(ph) * 2 if pose == "walk" else 0)
    flap = math.sin(ph) if pose == "walk" else -0.6
    wing = shade(col, 0.75)
    membrane = shade(col, 1.35)

    def draw_wing(far):
        base = (cx - rx * 0.1 + (3 if far else 0), by - ry * 0.4)
        ang = math.radians(-80 - 50 * flap + (12 if far else 0))
        tip = (base[0] - span * 0.25 + span * 0.55 * math.cos(ang) * 0.4, base[1] + span * math.sin(ang) * 0.75)
        mid = (base[0] - span * 0.45, base[1] + span * math.sin(ang) * 0.45 + 4)
        pts = [base, tip, mid, (base[0] - rx * 0.5, base[1] + 4)]
        cv.poly(pts, shade(wing, 0.8) if far else membrane, OUTLINE, 1.5)
        cv.line([base, tip], shade(wing, 0.6), 2)

    draw_wing(True)
    # tail
    pts = [(cx - rx * 0.8, by), (cx - rx - span * 0.3, by + 4), (cx - rx - span * 0.45, by - 2)]
    cv.line(pts, OUTLINE, ry * 0.6 + 2)
    cv.line(pts, col, ry * 0.6)
    tx, ty = pts[-1]
    cv.poly([(tx + 2, ty - 4), (tx - 7, ty - 3), (tx + 1, ty + 4)], wing, OUTLINE, 1.1)
    cv.ellipse(cx, by, rx, ry, col, OUTLINE, 1.8)
    cv.ellipse(cx + 2, by + ry * 0.35, rx * 0.7, ry * 0.4, shade(col, 1.35), None)
    # neck and head
    hx, hy = cx + rx + ry * 0.5, by - ry * 0.9
    cv.line([(cx + rx * 0.6, by - 2), (hx, hy)], OUTLINE, ry * 0.9 + 2)
    cv.line([(cx + rx * 0.6, by - 2), (hx, hy)], col, ry * 0.9)
    hr = ry * 0.75
    cv.ellipse(hx + 2, hy, hr * 1.3, hr, col, OUTLINE, 1.6)
    cv.poly([(hx + hr, hy - 1), (hx + hr * 2.4, hy + 1.5), (hx + hr, hy + hr * 0.7)], col, OUTLINE, 1.3)
    if P.get("horns"):
        cv.poly([(hx - 2, hy - hr * 0.7), (hx - hr * 1.6, hy - hr * 2.0), (hx + 2, hy - hr * 0.9)], (250, 235, 200), OUTLINE, 1.2)
    _eye(cv, hx + hr * 0.4, hy - hr * 0.3, max(2.2, hr * 0.35), pose == "dead")
    # legs tucked
    cv.line([(cx + 2, by + ry * 0.8), (cx + 6, by + ry + 4)], OUTLINE, 2.4)
    draw_wing(False)


DRAWERS = dict(walker=walker, golem=golem, robed=robed, beetle=beetle, boar=boar, flyer=flyer)


def _pose(psd, ph, pose):
    _, (w, h), foot, kind, params = UNITS[psd]
    P = dict(params, foot=foot)
    cv = Canvas(w, h)
    DRAWERS[kind](cv, P, ph, pose)
    return cv.image()


def _aura(w, h, cx, cy, k, color):
    """The casting ring of the "special" frames: grows and fades."""
    cv = Canvas(w, h)
    r = 6 + k * 4.5
    cv.ellipse(cx, cy, r * 1.3, r * 0.55, None, color, 3)
    return fade(cv.image(), 1.0 - k / (SPECIAL + 1))


def build_unit(folder, psd):
    _, (w, h), (fx, fy), kind, params = UNITS[psd]
    flying = kind == "flyer"
    folder.add(psd + "/anchor", dot(1, 1, (0, 0, 0, 0)), fx, fy)
    folder.add(psd + "/s_point/anchor", dot(1, 1, (255, 0, 0, 96)), fx, fy)
    for k in range(WALK):
        folder.add("%s/walk/%02d" % (psd, k), _pose(psd, 2 * math.pi * k / WALK, "walk"))
    dead = _pose(psd, 0.0, "dead")
    pivot = (fx, fy - params.get("lift", 0) // 2)
    for k in range(DEATH):
        t = (k + 1) / DEATH
        im = rotate_about(dead, (12 if flying else 16) * (k + 1), pivot[0], pivot[1])
        im = fade(im, 1.0 - 0.75 * t)
        cv = Canvas(w, h)
        cv.paste(im, 0, 0)
        if k >= 1:
            for j, (dx, dy) in enumerate(((-8, -6), (6, -10), (0, -2))):
                r = 3 + k * 1.2 + j
                cv.circle(fx + dx * t * 1.5, fy - 12 + dy * t, r, (235, 235, 230, int(200 * (1 - t) + 30)), None)
        folder.add("%s/death/%02d" % (psd, k), cv.image())
    if params.get("staff"):
        color = mix(params["staff"], (255, 255, 255), 0.2)
        for k in range(SPECIAL):
            cv = Canvas(w, h)
            cv.paste(_aura(w, h, fx, fy - 4, k, color), 0, 0)
            cv.paste(_pose(psd, 0.0, "special"), 0, 0)
            glow = cv.layer()
            glow.circle(fx + params["body"][0] + 2, fy - 2 * params["body"][1] - 14, 4 + k, (color[0], color[1], color[2], 110), None)
            cv.over(glow)
            folder.add("%s/special/%02d" % (psd, k), cv.image())
    return _pose(psd, 0.6, "walk")


def shadow(w, h):
    cv = Canvas(w, h)
    cv.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, (0, 0, 0, 90), None)
    return cv.image()
