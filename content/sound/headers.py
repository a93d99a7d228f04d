"""Reads the headers of the sound files the game plays: RIFF WAVE (PCM) and Ogg Vorbis.

read(path) -> {"kind": "wav"|"ogg", "channels", "rate", "frames", "bits" (WAV only),
"serial" (Ogg only)}; raises ValueError with the reason when the file is neither or is damaged.
"""
import os
import struct


def read_wav(data):
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE file")
    at, fmt, frames_bytes = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if cid == b"fmt ":
            if len(body) < 16:
                raise ValueError("format chunk too short")
            fmt = struct.unpack_from("<HHIIHH", body)
        elif cid == b"data":
            if len(body) < size:
                raise ValueError("data chunk runs past the end")
            frames_bytes = size
        at += 8 + size + (size & 1)
    if fmt is None or frames_bytes is None:
        raise ValueError("format or data chunk missing")
    tag, channels, rate, _, align, bits = fmt
    if tag != 1 or channels not in (1, 2) or bits not in (8, 16) or align != channels * bits // 8:
        raise ValueError("not 8/16-bit mono/stereo PCM (tag %d, %d channels, %d bits)" % (tag, channels, bits))
    if frames_bytes % align:
        raise ValueError("data is not whole frames")
    return {"kind": "wav", "channels": channels, "rate": rate, "bits": bits, "frames": frames_bytes // align}


def _pages(data):
    at = 0
    while at < len(data):
        if data[at:at + 4] != b"OggS" or at + 27 > len(data):
            raise ValueError("no Ogg page at byte %d" % at)
        granule, serial = struct.unpack_from("<qI", data, at + 6)
        count = data[at + 26]
        lacing = data[at + 27:at + 27 + count]
        body = at + 27 + count
        end = body + sum(lacing)
        if len(lacing) < count or end > len(data):
            raise ValueError("page at byte %d is cut short" % at)
        yield granule, serial, data[body:end]
        at = end


def read_ogg(data):
    pages = list(_pages(data))
    if not pages:
        raise ValueError("no Ogg pages")
    first = pages[0][2]
    if len(first) < 16 or first[:7] != b"\x01vorbis":
        raise ValueError("first packet is not a Vorbis identification header")
    channels, rate = struct.unpack_from("<BI", first, 11)
    if any(serial != pages[0][1] for _, serial, _ in pages):
        raise ValueError("more than one logical stream")
    return {"kind": "ogg", "channels": channels, "rate": rate, "frames": pages[-1][0], "serial": pages[0][1]}


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] == b"OggS":
        return read_ogg(data)
    return read_wav(data)


MUSIC = ("td/data/music/main_menu.ogg", "td/data/music/ingame.ogg")
# Every way the game decodes a sound has an effect: (kind, channels, rate, bits).
DECODER_PATHS = {("wav", 1, 44100, 16): "16-bit mono WAV", ("wav", 2, 22050, 8): "8-bit stereo WAV at 22,050 Hz",
                 ("ogg", 1, 44100, None): "mono Ogg Vorbis"}


def check_tree(root, err):
    """Reads the header of every sound and track under <root>/td/data; `err(where, text)`."""
    found = {}
    for folder in ("td/data/sound", "td/data/music"):
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)) if os.path.isdir(path) else []:
            rel = folder + "/" + name
            try:
                found[rel] = read(os.path.join(root, rel))
            except (OSError, ValueError, struct.error) as e:
                err(rel, "unreadable sound: %s" % e)
                continue
            if found[rel]["frames"] <= 0 or found[rel]["channels"] not in (1, 2):
                err(rel, "no sound in it (%r)" % found[rel])
    for rel in MUSIC:
        info = found.get(rel)
        if not info:
            err(rel, "missing")
        elif (info["kind"], info["channels"], info["rate"]) != ("ogg", 2, 44100) or \
                not 25 <= info["frames"] / info["rate"] <= 35:
            err(rel, "must be stereo Ogg Vorbis at 44,100 Hz of about 30 s (%r)" % info)
    kinds = {(i["kind"], i["channels"], i["rate"], i.get("bits")) for r, i in found.items() if r.startswith("td/data/sound/")}
    for key, what in DECODER_PATHS.items():
        if key not in kinds:
            err("td/data/sound", "no %s effect" % what)
