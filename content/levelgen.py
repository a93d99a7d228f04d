"""The campaign's generated levels: "td/level_01_03.xml" ... "td/level_01_20.xml" and
"td/level_02_02.xml" ... "td/level_02_20.xml", each from its own seed, with a drawing style for
its art folder. The hand-made levels (01_01, 01_02, 02_01) stay as they are.

Every level gets a difficulty figure: the hit points of its waves, each weighted by the unit's
speed over the length of its road (a unit's hit points per second of its crossing), over all
the gold the level gives (budget, kill rewards, wipe awards). The generator sizes the waves and
sets each budget so the figures rise along an episode, and records them in "td/difficulty.csv";
check.py computes them again from the files.
"""
import math
import random
import xml.etree.ElementTree as ET

from art import levels as level_art

SCREEN = (1024, 768)
GENERATED = [(1, n) for n in range(3, 21)] + [(2, n) for n in range(2, 21)]
FIXED = [(1, 1), (1, 2), (2, 1)]
BASE_SPEED = 45.0  # the grunt's pace: a unit this fast counts its hit points once

# Unit kinds in the order episode 1 brings them in, at most one new kind per level; grunts,
# runners and brutes are there from the start.
INTRODUCED = {4: 31, 6: 14, 8: 16, 10: 17, 12: 12, 13: 13, 14: 15, 16: 18, 18: 33}
BASIC = [1, 2, 3]
DRAGON = 33
LATERAL = (-50, -80, -35, -95)
RISE = 0.008  # of the difficulty figure from one level to the next


# Levels whose first road the reference player could not hold take a later seed.
RESEED = {(1, 17): 2, (2, 6): 1, (2, 20): 1}


def level_seed(episode, level):
    return 1000 * episode + level + 100 * RESEED.get((episode, level), 0)


def level_name(episode, level):
    return "td/level_%02d_%02d.xml" % (episode, level)


def art_name(episode, level):
    return "map_%02d_%02d" % (episode, level)


# ------------------------------------------------------------------ difficulty

def unit_table(rows):
    """id -> (health, speed, cost, carrier) of every unit row, and the variants:
    (id, upgrade) -> row id."""
    stats, variants = {}, {}
    for r in rows:
        stats[r["id"]] = (r["health"], r["speed"], r["cost"], bool(r["carrier"]))
    for r in rows:
        if r["parent"] == -1:
            variants[(r["id"], 1)] = r["id"]
        else:
            variants[(r["parent"], r["levelid"] + 1)] = r["id"]
    return stats, variants


def figure_parts(root, stats, variants):
    """(weighted hit points, gold besides the budget) of a parsed level file, or None when it
    names a unit without a variant or a spawn without a road. A unit's hit points count over the
    seconds it needs from its spawn to the goal: a fast unit on a short road is the harder one.
    A carrier brings its brood of three along (their hit points and their rewards)."""
    import check  # the path search the check uses, so both compute the same figure
    pts, prm = {}, {}
    for p in root.find("points"):
        pid = int(p.get("id"))
        pts[pid] = (float(p.get("x")), float(p.get("y")))
        prm[pid] = {q.get("name"): float(q.get("value")) for q in p}
    links = [(int(l.get("sid")), int(l.get("eid")), None) for l in root.find("links")]
    goals = [p for p in pts if prm[p].get("goal") == 1]
    spawns = [p for p in pts if prm[p].get("spawn") == 1]
    if len(goals) != 1 or not spawns:
        return None
    lengths = {}
    weighted, gold = 0.0, 0.0
    for w in root.find("waves") if root.find("waves") is not None else []:
        entries = list(w)
        if not entries:
            continue
        sp = int(w.get("spawn", "0"))
        sp = spawns[0] if sp == -1 else sp
        if sp not in lengths:
            lengths[sp] = check.count_shortest(pts, links, sp, goals[0])[0] if sp in pts else float("inf")
        if not 0 < lengths[sp] < float("inf"):
            return None
        gold += int(w.get("wipeAward", "0"))
        for e in entries:
            key = (int(e.get("id", "0")), int(e.get("upgrade", "0")))
            units = [variants.get(key)]
            if units[0] is None:
                return None
            if stats[units[0]][3]:
                brood = variants.get((11, key[1]))
                if brood is None:
                    return None
                units += [brood] * 3
            for u in units:
                health, speed, cost, _ = stats[u]
                weighted += health * speed / lengths[sp]
                gold += cost
    return weighted, gold


def difficulty(root, stats, variants):
    """100 x the waves' hit points per second of crossing, over all the gold the level gives."""
    parts = figure_parts(root, stats, variants)
    if parts is None:
        return None
    budget = int(root.findtext("budget") or "0")
    return 100.0 * parts[0] / (budget + parts[1]) if budget + parts[1] > 0 else None


# ------------------------------------------------------------------ roads

def bezier(p0, a, p1, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * t * u * a[0] + t * t * p1[0], u * u * p0[1] + 2 * t * u * a[1] + t * t * p1[1])


class Road:
    def __init__(self):
        self.points = []  # (x, y, params)
        self.links = []   # (sid, eid, anchor)

    def add(self, x, y, **params):
        self.points.append((round(x), round(y), params))
        return len(self.points)

    def link(self, s, e, bend=0.0):
        (x0, y0, _), (x1, y1, _) = self.points[s - 1], self.points[e - 1]
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        if bend:
            length = math.hypot(x1 - x0, y1 - y0)
            nx, ny = -(y1 - y0) / length, (x1 - x0) / length
            mx, my = mx + nx * bend, my + ny * bend
        self.links.append((s, e, (round(mx, 1), round(my, 1))))

    def samples(self, step=6.0):
        out = []
        for s, e, a in self.links:
            p0, p1 = self.points[s - 1][:2], self.points[e - 1][:2]
            n = max(2, int(math.dist(p0, p1) / step) + 1)
            out.extend(bezier(p0, a, p1, i / (n - 1)) for i in range(n))
        return out


def make_road(rng, bridge, spawns):
    """A west-to-east road with waypoints, one fork, up to two side roads from the top or bottom
    edge; with `bridge` the road crosses the river at x 735..865 on a straight upper link."""
    road = Road()
    y = rng.uniform(180, 590)
    ids = [road.add(2, y, spawn=1)]
    xs = [150, 300, 450, 600] if bridge else [150, 300, 450, 600, 750]
    ys = []
    for x in xs:
        y = min(600, max(170, y + rng.uniform(-150, 150)))
        ys.append(y)
    if bridge:
        xs += [735, 865]
        ys += [ys[-1], ys[-1]]
    goal_bottom = rng.random() < 0.4
    for i, (x, y) in enumerate(zip(xs, ys)):
        if bridge and x == 735:
            ids.append(road.add(x, y, upper=1))
        elif bridge and x == 865:
            ids.append(road.add(x, y, upper=0))
        else:
            ids.append(road.add(x + rng.uniform(-15, 15), y))
    if goal_bottom:
        gx = rng.uniform(920, 960)
        mid = road.add(gx, (ys[-1] + 746) / 2 if ys[-1] < 560 else ys[-1] + 60)
        ids.append(mid)
        ids.append(road.add(gx, 746, goal=1))
    else:
        ids.append(road.add(1022, ys[-1] + rng.uniform(-40, 40), goal=1))
    # the fork replaces a waypoint with two routes around an island
    fork_at = rng.choice([2, 3]) if not bridge else 2
    main = list(ids)
    for k in range(len(main) - 1):
        s, e = main[k], main[k + 1]
        if k == fork_at - 1:
            continue  # into the forked waypoint: rebuilt below
        if k == fork_at:
            continue
        straight = (bridge and road.points[s - 1][0] == 735) or rng.random() < 0.35
        road.link(s, e, 0.0 if straight else rng.uniform(-45, 45))
    a, m, b = main[fork_at - 1], main[fork_at], main[fork_at + 1]
    mx, my, _ = road.points[m - 1]
    my = min(560, max(200, my))
    road.points[m - 1] = (mx, round(my - 95), {})
    m2 = road.add(mx, my + 95)
    for s, e in ((a, m), (m, b), (a, m2), (m2, b)):
        road.link(s, e)
    # side roads join waypoints before the river
    joins = [p for p in main[1:-2] if p not in (m,) and road.points[p - 1][0] < 640]
    rng.shuffle(joins)
    for j in joins[:spawns - 1]:
        jx, jy, _ = road.points[j - 1]
        top = jy > 384
        edge_y = 2 if top else 766
        s = road.add(jx, edge_y, spawn=1)
        mid = road.add(jx, (edge_y + jy) / 2)
        road.link(s, mid)
        road.link(mid, j, rng.uniform(-30, 30))
    return road


def near_river(x, y):
    return abs(x - level_art.river_x(y)) < 55


def place_spots(rng, road, count, bridge):
    """Spots 62..92 px beside the roads, apart from each other and off the river."""
    samples = road.samples()
    out = []
    cand = []
    for i in range(0, len(samples) - 1, 3):
        (x0, y0), (x1, y1) = samples[i], samples[i + 1]
        length = math.hypot(x1 - x0, y1 - y0) or 1.0
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        for side in (-1, 1):
            d = rng.uniform(66, 86)
            cand.append((x0 + side * nx * d, y0 + side * ny * d))
    rng.shuffle(cand)
    for x, y in cand:
        if len(out) >= count:
            break
        x, y = round(x), round(y)
        if not (40 <= x <= SCREEN[0] - 40 and 90 <= y <= SCREEN[1] - 90):
            continue
        d = min(math.dist((x, y), q) for q in samples)
        if not 62 <= d <= 92:
            continue
        if bridge and near_river(x, y):
            continue
        if any(math.dist((x, y), o) < 78 for o in out):
            continue
        if any(math.dist((x, y), p[:2]) < 120 for p in road.points if p[2].get("spawn") or p[2].get("goal")):
            continue
        out.append((x, y))
    return out


# ------------------------------------------------------------------ waves

def make_waves(rng, episode, level, k):
    """[(timeout, spawnIndex, wipeAward, [(id, upgrade, x, y), ...])] growing with the level."""
    kinds = list(BASIC)
    newest = None
    if episode == 1:
        for at, uid in sorted(INTRODUCED.items()):
            if at <= level:
                kinds.append(uid)
                newest = uid if at == level else newest
    else:
        kinds += [INTRODUCED[k] for k in sorted(INTRODUCED)]
    step = (level - 1) / 19.0  # 0 at the first level of the episode, 1 at the last
    if episode == 1:
        count = 6 + round(step * 8)
    else:
        count = 8 + round(step * 12)
    waves = []
    for w in range(count):
        t = w / max(1, count - 1)  # the wave's place in the level
        strength = step * 1.2 + t * 0.8 + (0.6 if episode == 2 else 0.0)
        up = 1 + min(2, int(strength + rng.uniform(-0.2, 0.3)))
        size = max(2, round(k * (4 + t * 4 + step * 3 + (2 if episode == 2 else 0))))
        pace = 60 - 15 * step - (10 if episode == 2 else 0)  # px of "x" between entries
        entries = []
        pool = [k for k in kinds if k != DRAGON]
        main = rng.choice(pool)
        if newest is not None and newest != DRAGON and w in (1, count // 2, count - 2):
            main = newest
        second = rng.choice(BASIC)
        for i in range(size):
            uid = main if i % 3 != 2 else second
            entries.append((uid, up, round(i * pace), LATERAL[i % 4]))
        if DRAGON in kinds and w == count - 1:
            entries.append((DRAGON, 1, round(size * pace + 60), -50))  # the boss, last
        waves.append((5 if w else 8, rng.randrange(3), 10 + 5 * w, entries))
    return waves


# ------------------------------------------------------------------ the level file

def targets(fixed):
    """The figure each generated level's budget aims at: a little above the level before;
    episode 2 goes on from above the middle of episode 1."""
    out = {}
    for n in range(3, 21):
        out[(1, n)] = fixed[(1, 2)] * (1.0 + RISE * (n - 2))
    ep1 = sorted([fixed[(1, 1)], fixed[(1, 2)]] + [out[(1, n)] for n in range(3, 21)])
    middle = (ep1[9] + ep1[10]) / 2
    start = max(middle, fixed[(2, 1)]) * 1.01
    for n in range(2, 21):
        out[(2, n)] = start * (1.0 + RISE * (n - 2))
    return out


def build_level(episode, level, stats, variants, target):
    rng = random.Random(level_seed(episode, level))
    bridge = level % 4 == 1 or (episode == 2 and level % 5 == 3)
    spawns = 1 + (level % 3 == 0) + (level % 5 == 2)
    road = make_road(rng, bridge, spawns)
    want = min(16, 11 + level // 4 + episode)
    spots = place_spots(rng, road, want, bridge)
    style = level_style(rng, episode, level, road, bridge)
    # The waves grow until the level's usual budget would make the level too easy; the budget
    # then sets the figure exactly (the gold the waves bring is fixed by then).
    usual = 260 if episode == 1 else 380
    for k in range(60):
        waves = make_waves(random.Random(7 * level + episode), episode, level, 0.6 + 0.05 * k)
        text = level_text(episode, level, road, spots, waves)
        weighted, rewards = figure_parts(ET.fromstring(text.replace("%s", "0", 1).encode()), stats, variants)
        budget = int(100.0 * weighted / target - rewards)
        if budget >= usual:
            break
    text = text.replace("%s", str(budget), 1)
    return text, style, difficulty(ET.fromstring(text.encode()), stats, variants)


def level_text(episode, level, road, spots, waves):
    """The level file with "%s" for the budget."""
    spawn_ids = [i + 1 for i, p in enumerate(road.points) if p[2].get("spawn")]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Episode %d, level %d: made by levelgen.py from seed %d. -->" % (episode, level, level_seed(episode, level)),
           "<map>", "  <li>C:/art/td/data/%s/</li>" % art_name(episode, level),
           "  <budget>%s</budget>", '  <waves timeout="2">']
    for timeout, spawn, award, entries in waves:
        sp = -1 if spawn == 0 or spawn >= len(spawn_ids) else spawn_ids[spawn]
        out.append('    <wave timeout="%d" spawn="%d" wipeAward="%d" scale="1">' % (timeout, sp, award))
        for uid, up, x, y in entries:
            out.append('      <unit id="%d" upgrade="%d" x="%d" y="%d"/>' % (uid, up, x, y))
        out.append("    </wave>")
    out += ["  </waves>", "  <points>"]
    for i, (x, y, prm) in enumerate(road.points, 1):
        inner = "".join('<param name="%s" value="%d"/>' % kv for kv in sorted(prm.items()))
        out.append('    <point id="%d" x="%d" y="%d"%s' % (i, x, y, (">%s</point>" % inner) if inner else "/>"))
    out += ["  </points>", "  <links>"]
    for s, e, (ax, ay) in road.links:
        out.append('    <link sid="%d" eid="%d" anchor_x="%g" anchor_y="%g"/>' % (s, e, ax, ay))
    out += ["  </links>", "  <spots>"]
    for i, (x, y) in enumerate(spots):
        gold, gems, kind = 0, 0, 0
        if i % 4 == 3:
            gold, kind = 20 + 5 * (i % 3), 1
        elif i % 7 == 5:
            gems, kind = 2 + i % 2, 2
        prm = [("cost_gold", gold), ("cost_real", gems), ("type", kind), ("radius_mult", 1),
               ("damage_mult", 1.5 if i % 6 == 4 else 1), ("income_mult", 1), ("tower_id", 0)]
        out.append('    <spot x="%d" y="%d">' % (x, y))
        out += ['      <param name="%s" value="%g"/>' % kv for kv in prm]
        out.append("    </spot>")
    out += ["  </spots>", "</map>", ""]
    return "\n".join(out)


def level_style(rng, episode, level, road, bridge):
    style = dict(seed=10000 * episode + level, trees=18 + level % 7, rocks=8, fx=3 + level % 3)
    if episode == 2:
        style.update(ground=(228, 236, 244), road=(178, 186, 200), edge=(130, 140, 160), bushes=0,
                     flowers=False, tree="pine", snow=True)
    else:
        g = 0.94 + 0.12 * rng.random()
        style.update(ground=tuple(min(255, int(c * g)) for c in (112, 166, 80)), road=(198, 160, 106),
                     edge=(146, 112, 68), bushes=10, flowers=True, tree="oak")
    if bridge:
        style.update(river=True, bridge=tuple(i for i, p in enumerate(road.points, 1) if p[0] in (735, 865)
                                              and p[2].get("upper") is not None))
    return style


def build(out, unit_rows, fixed_roots):
    """Writes every generated level and "td/difficulty.csv" through `out` (an Output); registers
    the art styles; returns the written paths ("td/..." relative to the output root)."""
    stats, variants = unit_table(unit_rows)
    fixed = {key: difficulty(root, stats, variants) for key, root in fixed_roots.items()}
    aims = targets(fixed)
    figures = dict(fixed)
    written = []
    for episode, level in GENERATED:
        text, style, figure = build_level(episode, level, stats, variants, aims[(episode, level)])
        level_art.STYLES[art_name(episode, level)] = style
        rel = level_name(episode, level)
        out.text(rel, text)
        written.append(rel)
        figures[(episode, level)] = figure
    lines = ["# episode;level;difficulty (100 x the waves' hit points per second of crossing, over the gold the level gives)"]
    lines += ["%d;%d;%.4f" % (e, l, figures[(e, l)]) for e, l in sorted(figures)]
    out.text("td/difficulty.csv", "\n".join(lines) + "\n")
    return written
