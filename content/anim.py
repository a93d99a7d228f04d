"""Animation files (the engine's binary layout, Core/Animation/FORMAT.md) and "data/game.xml",
which names the dialog effects that play them.

The sample effect "dialog" grows a dialog from 0.8 to full size about the centre of the
1024 x 768 frame while it fades in (show, 0.25 s), and plays that backwards to hide it (0.2 s).
Layers scale about their origin, so position keys move the origin by (1 - scale) x centre at
every key; with linear keys on both, the centre stays put all the way.
"""
import os
import struct

FRAME_CENTRE = (512.0, 384.0)
SHOW = "td/data/anim/dialog_show.anim"
HIDE = "td/data/anim/dialog_hide.anim"
GAME_XML = "data/game.xml"

# Key shapes and behaviours.
LINEAR = 3
CONSTANT = 1

# Channel order of an object: position x, y, z, rotation about y, x, z, scale x, y, z, dissolve.
CHANNELS = 10


def string(text):
    data = text.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def envelope(keys, pre=CONSTANT, post=CONSTANT):
    """keys: (time, value) pairs, linear."""
    out = struct.pack("<III", len(keys), pre, post)
    for time, value in keys:
        out += struct.pack("<ffI6f", value, time, LINEAR, 0, 0, 0, 0, 0, 0)
    return out


def anim_file(start, end, objects, header="td content"):
    """objects: (name, [10 key lists]) with library and mesh "null", no parent, no colour."""
    out = string(header) + struct.pack("<ffI", start, end, len(objects))
    for name, channels in objects:
        assert len(channels) == CHANNELS
        out += string(name) + string("null") + string("null") + struct.pack("<IIII", 0, 0, 0, 0)
        for keys in channels:
            out += envelope(keys)
    return out


def grow(duration, scale_from, scale_to, dissolve_from, dissolve_to):
    """One object scaling about the frame centre and dissolving, both linear over `duration`."""
    cx, cy = FRAME_CENTRE
    ends = ((0.0, scale_from, dissolve_from), (duration, scale_to, dissolve_to))
    px = [(t, (1.0 - s) * cx) for t, s, _ in ends]
    py = [(t, (1.0 - s) * cy) for t, s, _ in ends]
    scale = [(t, s) for t, s, _ in ends]
    dissolve = [(t, d) for t, _, d in ends]
    zero = [(0.0, 0.0)]
    channels = [px, py, zero, zero, zero, zero, scale, scale, [(0.0, 1.0)], dissolve]
    return anim_file(0.0, duration, [("dialog", channels)])


GAME_XML_TEXT = """<?xml version="1.0" encoding="utf-8"?>
<Game>
  <DialogEffects>
    <Data>
      <Anim name="dialog" show_anim_data="%s" hide_anim_data="%s" preload=""/>
    </Data>
    <Dialogs>
      <Options effects="dialog"/>
    </Dialogs>
  </DialogEffects>
</Game>
""" % (SHOW, HIDE)


def build_dialog_effects(out):
    """Writes the two animations (packed with td/) and "data/game.xml" (read loose by the
    program at start-up, so it lies outside td/ and is written directly)."""
    with open(out.file(SHOW), "wb") as f:
        f.write(grow(0.25, 0.8, 1.0, 1.0, 0.0))
    with open(out.file(HIDE), "wb") as f:
        f.write(grow(0.2, 1.0, 0.8, 0.0, 1.0))
    path = os.path.join(out.root, GAME_XML)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(GAME_XML_TEXT)


def object_count(data):
    """The object count of an animation file's bytes; None when the header does not fit."""
    if len(data) < 4:
        return None
    (length,) = struct.unpack_from("<I", data, 0)
    at = 4 + length
    if len(data) < at + 12:
        return None
    return struct.unpack_from("<I", data, at + 8)[0]


def check(root, err):
    """data/game.xml parses; every effect names animation files of one object each, and every
    dialog an effect that is defined."""
    import xml.etree.ElementTree as ET
    path = os.path.join(root, GAME_XML)
    try:
        game = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        err(GAME_XML, "does not parse: %s" % e)
        return
    effects = game.find("DialogEffects")
    if game.tag != "Game" or effects is None:
        err(GAME_XML, "no Game > DialogEffects")
        return
    defined = set()
    for e in effects.findall("Data/*"):
        name = e.get("name")
        defined.add(name)
        for attr in ("show_anim_data", "hide_anim_data"):
            rel = e.get(attr)
            if e.tag != "Anim" or not name or not rel:
                err(GAME_XML, "effect %r: needs Anim, name and %s" % (name, attr))
                continue
            try:
                with open(os.path.join(root, rel), "rb") as f:
                    count = object_count(f.read())
            except OSError:
                err(GAME_XML, "effect %s: %s missing" % (name, rel))
                continue
            if count != 1:
                err(rel, "needs exactly one object, has %s" % count)
    for d in effects.findall("Dialogs/*"):
        if d.get("effects") not in defined:
            err(GAME_XML, "dialog %s: effect %r is not defined" % (d.tag, d.get("effects")))
