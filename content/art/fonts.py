"""The six bitmap fonts the game loads, rendered from DejaVu (fonts-dejavu-core) into BMFont XML
descriptions (td/data/fonts/<name>.fnt) and 512 x 512 PNG pages (<name>_<page>.png).

Pages are white with the coverage in alpha; glyphs lie 2 pixels apart (and 1 from the page edge),
so filtering never bleeds one glyph into another. "size" is the line height the engine advances
by; the em size is the largest whose ascent + descent fit in it, and "base" is the ascent.
Kerning comes from the font's 'kern' table (through its 'cmap'), scaled to the em size. All
measuring uses PIL's BASIC layout, so the bytes do not depend on libraqm.
"""
import os
import struct

from PIL import Image, ImageDraw, ImageFont

from art.output import ContentError

DEJAVU = "/usr/share/fonts/truetype/dejavu"
SANS, SANS_BOLD = "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"
# name -> (line size in pixels, font file, face, bold). One family on every screen: regular for
# body lines, bold for labels, headings and titles. The tab row writes its chosen tab in
# main_42_1 and the others in main_42_2: both bold, so the chosen label differs only in size.
FONTS = {
    "main_32_1": (32, SANS, "DejaVu Sans", False),
    "main_32_2": (32, SANS_BOLD, "DejaVu Sans", True),
    "main_42_1": (42, SANS_BOLD, "DejaVu Sans", True),
    "main_42_2": (42, SANS_BOLD, "DejaVu Sans", True),
    "main_80": (80, SANS_BOLD, "DejaVu Sans", True),
    "main_42_3": (42, SANS_BOLD, "DejaVu Sans", True),
}
FOLDER = "td/data/fonts"
PAGE = 512
GAP = 2  # pixels between glyphs
EDGE = 1  # pixels between glyphs and the page edge

# ASCII, Latin-1, Cyrillic, dashes, quotes, ellipsis.
CHARSET = ([c for c in range(0x20, 0x7F)] + [c for c in range(0xA0, 0x100)] + [c for c in range(0x400, 0x460)] +
           [0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2026])


def _tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = (offset, length)
    return tables


def _cmap(data, tables):
    """code point -> glyph id, from the Unicode BMP subtable (format 4)."""
    offset, _ = tables["cmap"]
    count = struct.unpack(">H", data[offset + 2:offset + 4])[0]
    for i in range(count):
        platform, encoding, sub = struct.unpack(">HHI", data[offset + 4 + 8 * i:offset + 12 + 8 * i])
        at = offset + sub
        if (platform, encoding) not in ((3, 1), (0, 3)) or struct.unpack(">H", data[at:at + 2])[0] != 4:
            continue
        segments = struct.unpack(">H", data[at + 6:at + 8])[0] // 2
        ends = at + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        ranges = deltas + 2 * segments
        mapping = {}
        for s in range(segments):
            end, start = struct.unpack(">H", data[ends + 2 * s:ends + 2 * s + 2])[0], \
                struct.unpack(">H", data[starts + 2 * s:starts + 2 * s + 2])[0]
            delta = struct.unpack(">h", data[deltas + 2 * s:deltas + 2 * s + 2])[0]
            range_at = ranges + 2 * s
            range_offset = struct.unpack(">H", data[range_at:range_at + 2])[0]
            for code in range(start, end + 1):
                if code == 0xFFFF:
                    continue
                if range_offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    p = range_at + range_offset + 2 * (code - start)
                    glyph = struct.unpack(">H", data[p:p + 2])[0]
                    if glyph:
                        glyph = (glyph + delta) & 0xFFFF
                if glyph:
                    mapping[code] = glyph
        return mapping
    raise ContentError("no Unicode cmap")


def _kerning(path, codes, em):
    """{(first, second): pixels} for the pairs of `codes` in the 'kern' table, scaled to `em`."""
    data = open(path, "rb").read()
    tables = _tables(data)
    if "kern" not in tables:
        return {}
    head = tables["head"][0]
    units = struct.unpack(">H", data[head + 18:head + 20])[0]
    glyph_of = _cmap(data, tables)
    code_of = {}
    for code in codes:
        if code in glyph_of:
            code_of.setdefault(glyph_of[code], []).append(code)
    offset, _ = tables["kern"]
    version, count = struct.unpack(">HH", data[offset:offset + 4])
    pairs = {}
    at = offset + 4
    for _ in range(count if version == 0 else 0):
        _, length, coverage = struct.unpack(">HHH", data[at:at + 6])
        if coverage >> 8 == 0 and coverage & 0x7 == 1:  # format 0, horizontal, kerning values
            n = struct.unpack(">H", data[at + 6:at + 8])[0]
            for i in range(n):
                left, right, value = struct.unpack(">HHh", data[at + 14 + 6 * i:at + 20 + 6 * i])
                amount = round(value * em / units)
                if amount == 0:
                    continue
                for first in code_of.get(left, ()):
                    for second in code_of.get(right, ()):
                        pairs[(first, second)] = amount
            length = 14 + 6 * n  # the 16-bit length overflows on large tables
        at += length
    return pairs


def _em_size(path, size):
    """The largest em size whose ascent + descent fit in `size` pixels."""
    em = size
    while em > 1:
        font = ImageFont.truetype(path, em, layout_engine=ImageFont.Layout.BASIC)
        ascent, descent = font.getmetrics()
        if ascent + descent <= size:
            return em, font
        em -= 1
    raise ContentError("%s has no em size for %d pixels" % (path, size))


def build_font(out, name, page_names=None):
    """Writes <name>.fnt and its pages; returns the pages' file names. With `page_names` (those of
    an earlier font drawn alike) the description names those files and no page is written: the
    game then loads each page once, as one texture for every font that uses it."""
    size, file_name, face, bold = FONTS[name]
    path = os.path.join(DEJAVU, file_name)
    if not os.path.isfile(path):
        raise ContentError("%s is missing (the Debian package fonts-dejavu-core)" % path)
    em, font = _em_size(path, size)
    ascent, descent = font.getmetrics()

    glyphs = []  # (code, x0, y0, x1, y1, advance)
    for code in CHARSET:
        ch = chr(code)
        x0, y0, x1, y1 = font.getbbox(ch)
        glyphs.append((code, x0, y0, x1, y1, int(round(font.getlength(ch)))))

    # Shelf packing in code order: a glyph goes on the current row, else a new row, else a new page.
    pages = [Image.new("L", (PAGE, PAGE), 0)]
    x, y, row = EDGE, EDGE, 0
    chars = []
    for code, x0, y0, x1, y1, advance in glyphs:
        w, h = max(0, x1 - x0), max(0, y1 - y0)
        if w == 0 or h == 0:
            chars.append((code, 0, 0, 0, 0, 0, 0, advance, 0))
            continue
        if w > PAGE - 2 * EDGE or h > PAGE - 2 * EDGE:
            raise ContentError("%s: glyph %04X larger than a page" % (name, code))
        if x + w > PAGE - EDGE:
            x, y, row = EDGE, y + row + GAP, 0
        if y + h > PAGE - EDGE:
            pages.append(Image.new("L", (PAGE, PAGE), 0))
            x, y, row = EDGE, EDGE, 0
        ImageDraw.Draw(pages[-1]).text((x - x0, y - y0), chr(code), font=font, fill=255)
        chars.append((code, x, y, w, h, x0, y0, advance, len(pages) - 1))
        x += w + GAP
        row = max(row, h)

    kerning = _kerning(path, CHARSET, em)
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<font>",
             '  <info face="%s" size="%d" bold="%d" italic="0" charset="" unicode="1" stretchH="100" smooth="1" '
             'aa="1" padding="0,0,0,0" spacing="%d,%d" outline="0"/>' % (face, size, bold, GAP, GAP),
             '  <common lineHeight="%d" base="%d" scaleW="%d" scaleH="%d" pages="%d" packed="0" alphaChnl="0" '
             'redChnl="4" greenChnl="4" blueChnl="4"/>' % (ascent + descent, ascent, PAGE, PAGE, len(pages)),
             "  <pages>"]
    names = []
    for i, coverage in enumerate(pages):
        if page_names is not None:
            page_name = page_names[i]
        else:
            page_name = "%s_%d.png" % (name, i)
            white = Image.new("RGBA", (PAGE, PAGE), (255, 255, 255, 0))
            white.putalpha(coverage)
            out.png("%s/%s" % (FOLDER, page_name), white)
        names.append(page_name)
        lines.append('    <page id="%d" file="%s"/>' % (i, page_name))
    lines.append("  </pages>")
    lines.append('  <chars count="%d">' % len(chars))
    for code, x, y, w, h, xo, yo, advance, page in chars:
        lines.append('    <char id="%d" x="%d" y="%d" width="%d" height="%d" xoffset="%d" yoffset="%d" xadvance="%d" '
                     'page="%d" chnl="15"/>' % (code, x, y, w, h, xo, yo, advance, page))
    lines.append("  </chars>")
    lines.append('  <kernings count="%d">' % len(kerning))
    for (first, second), amount in sorted(kerning.items()):
        lines.append('    <kerning first="%d" second="%d" amount="%d"/>' % (first, second, amount))
    lines.append("  </kernings>")
    lines.append("</font>")
    out.text("%s/%s.fnt" % (FOLDER, name), "\n".join(lines) + "\n")
    return names


def build_fonts(out):
    drawn = {}  # (size, file) -> the page names of the first font drawn so
    for name in FONTS:
        size, file_name, _, _ = FONTS[name]
        drawn[(size, file_name)] = build_font(out, name, drawn.get((size, file_name)))


# What the engine's reader requires of each element, with the type it reads.
_INFO = {"face": str, "size": float, "bold": bool, "italic": bool, "charset": str, "unicode": bool, "stretchH": float,
         "smooth": bool, "aa": int, "padding": str, "spacing": str, "outline": int}
_COMMON = {"lineHeight": float, "base": float, "scaleW": float, "scaleH": float, "pages": int, "packed": int,
           "alphaChnl": int, "redChnl": int, "greenChnl": int, "blueChnl": int}
_CHAR = {"id": int, "x": float, "y": float, "width": float, "height": float, "xoffset": float, "yoffset": float,
         "xadvance": float, "page": int, "chnl": int}
_KERNING = {"first": int, "second": int, "amount": float}


def _read(element, types, where, err):
    """The attributes of `element` read as `types`; None (and a report) when one is missing or bad."""
    values = {}
    for name, kind in types.items():
        text = element.get(name)
        if text is None:
            err(where, "<%s> without %s" % (element.tag, name))
            return None
        try:
            if kind is bool:
                if text not in ("0", "1", "true", "false"):
                    raise ValueError(text)
                values[name] = text in ("1", "true")
            elif kind is int:
                values[name] = int(text)
                if values[name] < 0:
                    raise ValueError(text)
            elif kind is float:
                values[name] = float(text)
            else:
                values[name] = text
        except ValueError:
            err(where, "<%s> %s=%r does not read as %s" % (element.tag, name, text, kind.__name__))
            return None
    return values


def check_fonts(root, err):
    """Checks every font the game loads, as the engine reads it, and the drawn pages."""
    import xml.etree.ElementTree as ET
    from PIL import ImageChops

    for name in FONTS:
        where = "%s/%s.fnt" % (FOLDER, name)
        path = os.path.join(root, where)
        try:
            font = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            err(where, "cannot be read: %s" % e)
            continue
        parts = {tag: font.find(tag) for tag in ("info", "common", "pages", "chars")}
        missing = [tag for tag, el in parts.items() if el is None]
        if font.tag != "font" or missing:
            err(where, "needs <font> with info, common, pages and chars (missing %s)" % ", ".join(missing))
            continue
        info = _read(parts["info"], _INFO, where, err)
        common = _read(parts["common"], _COMMON, where, err)
        if info is None or common is None:
            continue
        if not info["unicode"] or info["size"] <= 0:
            err(where, "must be unicode with a positive size")
        if len(info["padding"].split(",")) != 4 or len(info["spacing"].split(",")) != 2:
            err(where, "padding needs 4 numbers and spacing 2")
        if (common["packed"], common["alphaChnl"], common["redChnl"], common["greenChnl"],
                common["blueChnl"]) != (0, 0, 4, 4, 4):
            err(where, "pages must be white with the coverage in alpha")
        if not 0 < common["base"] <= info["size"]:
            err(where, "base %s outside the line of %s" % (common["base"], info["size"]))
        count = common["pages"]
        if not 1 <= count <= 256:
            err(where, "%d pages" % count)
            continue
        if name == "main_80" and count < 2:
            err(where, "is meant to span several pages")

        pages = {}
        for page in parts["pages"].findall("page"):
            attrs = _read(page, {"id": int, "file": str}, where, err)
            if attrs is None:
                continue
            if attrs["id"] >= count or attrs["id"] in pages:
                err(where, "page id %d out of range or repeated" % attrs["id"])
                continue
            page_path = os.path.join(os.path.dirname(path), attrs["file"])
            try:
                image = Image.open(page_path)
                image.load()
            except OSError as e:
                err(where, "page %s cannot be read: %s" % (attrs["file"], e))
                continue
            if image.mode != "RGBA" or image.size != (PAGE, PAGE):
                err(where, "page %s is not %d x %d RGBA" % (attrs["file"], PAGE, PAGE))
                continue
            if any(band.getextrema() != (255, 255) for band in image.split()[:3]):
                err(where, "page %s is not white" % attrs["file"])
            pages[attrs["id"]] = image
        if len(pages) != count:
            err(where, "%d pages declared, %d found" % (count, len(pages)))

        chars, rects = {}, {}
        for char in parts["chars"].findall("char"):
            c = _read(char, _CHAR, where, err)
            if c is None:
                continue
            if c["id"] > 0xFFFF or c["page"] not in pages:
                err(where, "char %d beyond 16 bits or on no page" % c["id"])
                continue
            if c["x"] < 0 or c["y"] < 0 or c["x"] + c["width"] > PAGE or c["y"] + c["height"] > PAGE:
                err(where, "char %d outside its page" % c["id"])
            chars[c["id"]] = c
            if c["width"] > 0 and c["height"] > 0:
                rects.setdefault(c["page"], []).append((c["x"], c["y"], c["x"] + c["width"], c["y"] + c["height"],
                                                        c["id"]))
        for code in CHARSET:
            if code not in chars:
                err(where, "no glyph for U+%04X" % code)
        for page, boxes in rects.items():
            # Glyphs GAP pixels apart, and no coverage outside them: filtering never bleeds.
            boxes.sort()
            for i, a in enumerate(boxes):
                for b in boxes[i + 1:]:
                    if b[0] >= a[2] + GAP:
                        break
                    if b[1] < a[3] + GAP and a[1] < b[3] + GAP:
                        err(where, "chars %d and %d closer than %d pixels" % (a[4], b[4], GAP))
            outside = Image.new("L", (PAGE, PAGE), 255)
            draw = ImageDraw.Draw(outside)
            for x0, y0, x1, y1, _ in boxes:
                draw.rectangle([x0, y0, x1 - 1, y1 - 1], fill=0)
            if ImageChops.multiply(pages[page].getchannel("A"), outside).getbbox():
                err(where, "page %d has coverage outside the glyphs" % page)
        kernings = font.find("kernings")
        for kerning in (kernings.findall("kerning") if kernings is not None else []):
            k = _read(kerning, _KERNING, where, err)
            if k is not None and (k["second"] not in chars or k["first"] not in chars):
                err(where, "kerning %d, %d names a character without a glyph" % (k["first"], k["second"]))
