"""Small vector-drawing layer over PIL, and the writer of layer folders ("layers.xml" + PNG).

Shapes are drawn at SS times the final size and scaled down, which gives clean anti-aliased
edges without any other library. Every coordinate is in final pixels.
"""
import math
import os
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw, ImageFont

from .fonts import DEJAVU, SANS_BOLD

SS = 2

# The palette every screen draws with. Buttons: at rest BUTTON; pointed at, the same colour
# lighter under a GOLD rim; switched off, BUTTON_OFF under a dim rim and flat.
OUTLINE = (34, 28, 24, 255)   # the dark edge of every shape
# Opaque: windows stack (the options over the in-game menu, the name input over the players'
# list, the tutorial over the shop), and nothing of the one beneath may show through the texts.
PANEL = (52, 44, 38, 255)     # window panels
WELL = (30, 26, 22, 235)      # sunken places on a panel: rows, grooves, the input, tracks
RIM = (196, 160, 96)          # panel and button borders
GOLD = (250, 204, 60)         # the accent: gold, stars, bars, lit rims
GEM = (90, 200, 250)          # gems
BUTTON = (70, 110, 170)       # a button
BUTTON_OFF = (96, 96, 104)    # a button that cannot be pressed
CONFIRM = (92, 150, 70)       # chosen, done, buy, go on
SPECIAL = (128, 84, 160)      # the extras: upgrades, the developer keys
DANGER = (190, 64, 52)        # close, defeat, leave the tutorial
EMPTY = (64, 56, 50)          # an empty star place
KNOB = (232, 228, 220)        # what a slider's hand takes
TITLE_INK = GOLD              # the game's name and window titles drawn into pictures
INK = (250, 240, 220)         # text drawn into pictures
INK_DIM = (214, 204, 184)     # hints
LABEL_INK = (255, 255, 255)   # captions and symbols on buttons
BACKDROP = ((58, 86, 122), (28, 36, 54))  # the full-frame screens' gradient, top to bottom

# The type scale: pixel sizes of DejaVu Sans for texts drawn into pictures, matching the em
# sizes of the fonts the game draws its own texts with (main_80, main_42_*, main_32_*).
DISPLAY_PX = 84   # the game's name
TITLE_PX = 67     # window titles (main_80)
HEADING_PX = 35   # headings, big buttons' labels (main_42_*)
BODY_PX = 26      # body lines, small buttons' labels (main_32_*)
SMALL_PX = 20     # hints


def rgba(c, a=255):
    return tuple(c[:3]) + (a,) if len(c) == 3 else tuple(c)


def shade(c, f, a=None):
    """Darker (f < 1) or lighter (f > 1, towards white) version of a colour."""
    if f <= 1:
        r, g, b = (int(v * f) for v in c[:3])
    else:
        t = min(f - 1, 1)
        r, g, b = (int(v + (255 - v) * t) for v in c[:3])
    return (r, g, b, c[3] if a is None and len(c) > 3 else (255 if a is None else a))


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(rgba(c1), rgba(c2)))


class Canvas:
    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.s = w, h, ss
        self.im = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def _pts(self, pts):
        s = self.s
        return [(x * s, y * s) for x, y in pts]

    def _w(self, width):
        return max(1, int(round(width * self.s)))

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=OUTLINE, width=1.5):
        s = self.s
        box = [(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s]
        self.d.ellipse(box, fill=rgba(fill) if fill else None,
                       outline=rgba(outline) if outline else None,
                       width=self._w(width) if outline else 0)

    def circle(self, cx, cy, r, fill=None, outline=OUTLINE, width=1.5):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def poly(self, pts, fill=None, outline=OUTLINE, width=1.5):
        p = self._pts(pts)
        if fill:
            self.d.polygon(p, fill=rgba(fill))
        if outline:
            self.d.line(p + [p[0]], fill=rgba(outline), width=self._w(width), joint="curve")

    def line(self, pts, fill=OUTLINE, width=1.5):
        self.d.line(self._pts(pts), fill=rgba(fill), width=self._w(width), joint="curve")
        # round caps
        r = width / 2
        if width >= 2:
            for x, y in (pts[0], pts[-1]):
                self.ellipse(x, y, r, r, fill=fill, outline=None)

    def rect(self, x0, y0, x1, y1, fill=None, outline=OUTLINE, width=1.5, radius=0):
        s = self.s
        box = [x0 * s, y0 * s, x1 * s, y1 * s]
        self.d.rounded_rectangle(box, radius=radius * s, fill=rgba(fill) if fill else None,
                                 outline=rgba(outline) if outline else None,
                                 width=self._w(width) if outline else 0)

    def arc(self, cx, cy, r, start, end, fill=OUTLINE, width=1.5):
        s = self.s
        self.d.arc([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], start, end,
                   fill=rgba(fill), width=self._w(width))

    def star(self, cx, cy, r1, r2, n=5, rot=-90, fill=(255, 220, 60), outline=OUTLINE, width=1.2):
        pts = []
        for i in range(2 * n):
            a = math.radians(rot + i * 180.0 / n)
            r = r1 if i % 2 == 0 else r2
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, fill, outline, width)

    def clone(self):
        """A canvas that starts as a copy of this one."""
        c = Canvas(self.w, self.h, self.s)
        c.im = self.im.copy()
        c.d = ImageDraw.Draw(c.im)
        return c

    def layer(self):
        """A blank canvas of the same size, to be merged with `over` (for translucent parts)."""
        return Canvas(self.w, self.h, self.s)

    def over(self, other, opacity=1.0):
        im = other.im
        if opacity < 1.0:
            im = fade(im, opacity)
        self.im.alpha_composite(im)

    def paste(self, image, x, y):
        """Composite a final-size image at (x, y) in final pixels."""
        big = image.resize((image.width * self.s, image.height * self.s), Image.BICUBIC)
        self.im.alpha_composite(big, (int(round(x * self.s)), int(round(y * self.s))))

    def image(self):
        if self.s == 1:
            return self.im.copy()
        return self.im.convert("RGBa").resize((self.w, self.h), Image.LANCZOS).convert("RGBA")


def fade(im, opacity):
    r, g, b, a = im.split()
    a = a.point(lambda v: int(v * opacity))
    return Image.merge("RGBA", (r, g, b, a))


def rotate_about(im, angle, cx, cy):
    """Rotate an image counter-clockwise by `angle` degrees around (cx, cy), same size."""
    return im.convert("RGBa").rotate(angle, resample=Image.BICUBIC, center=(cx, cy)).convert("RGBA")


def fit(im, w, h):
    """Scale an image down (keeping its shape) and centre it on a w x h transparent picture."""
    box = im.getbbox() or (0, 0, im.width, im.height)
    im = im.crop(box)
    k = min(w / im.width, h / im.height, 1.0)
    nw, nh = max(1, int(round(im.width * k))), max(1, int(round(im.height * k)))
    im = im.convert("RGBa").resize((nw, nh), Image.LANCZOS).convert("RGBA")
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(im, ((w - nw) // 2, (h - nh) // 2))
    return out


class LayerFolder:
    """A folder of PNG files with its "layers.xml" index, written in the order layers are added.

    Layer names are full paths inside the folder ("unit01/walk/00"); the picture of a layer is
    <folder>/<name>.png. Names are kept lower-case: the game lists a folder's layers by a
    lower-cased prefix. Files are written through `out` (an art.output.Output), which keeps them
    inside the generated tree and removes the pictures of layers a later run no longer makes.
    """

    def __init__(self, out, rel):
        self.out, self.rel = out, rel
        self.path = out.folder(rel)
        self.layers = []
        self.names = set()

    def add(self, name, im, x=0, y=0, opacity=255):
        assert name == name.lower() and " " not in name, name
        assert name not in self.names, name
        self.names.add(name)
        self.out.png(self.rel + "/" + name + ".png", im)
        self.layers.append((name, int(x), int(y), im.width, im.height, opacity))

    def write(self):
        lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Layers>"]
        for i, (name, x, y, w, h, o) in enumerate(self.layers):
            lines.append('  <Layer name="%s" x="%d" y="%d" width="%d" height="%d" opacity="%d" ind="%d"/>'
                         % (name, x, y, w, h, o, i))
        lines.append("</Layers>")
        self.out.text(self.rel + "/layers.xml", "\n".join(lines) + "\n")


def dot(w=2, h=2, color=(255, 40, 40, 160)):
    """The picture of a marker layer (anchor and muzzle points): a tiny translucent square."""
    return Image.new("RGBA", (w, h), color)


class Grid:
    """Places pictures of a sheet (e.g. the UI parts) in rows, like a document's layers."""

    def __init__(self, width=1024, gap=4):
        self.width, self.gap = width, gap
        self.x = self.y = self.row_h = 0

    def place(self, w, h):
        if self.x + w > self.width and self.x > 0:
            self.x = 0
            self.y += self.row_h + self.gap
            self.row_h = 0
        pos = (self.x, self.y)
        self.x += w + self.gap
        self.row_h = max(self.row_h, h)
        return pos


def truetype(name, size):
    """A DejaVu face of the system's fonts at `size` pixels."""
    return ImageFont.truetype(os.path.join(DEJAVU, name), size)


def centred_text(im, text, font, y, fill, shadow=None, drop=4):
    """`text` centred across `im` with its top at `y`; a `shadow` lies `drop` pixels down and right."""
    d = ImageDraw.Draw(im)
    x0, _, x1, _ = d.textbbox((0, 0), text, font=font)
    x = (im.width - (x1 - x0)) // 2 - x0
    if shadow:
        d.text((x + drop, y + drop), text, font=font, fill=shadow)
    d.text((x, y), text, font=font, fill=fill)


def read_layers(root, rel, err):
    """The Layer entries of the folder's "layers.xml"; None, told to `err`, when it does not read."""
    try:
        return ET.parse(os.path.join(root, rel, "layers.xml")).getroot().findall("Layer")
    except (ET.ParseError, OSError) as e:
        err(rel, "layers.xml does not read (%s)" % e)
        return None


def layer_boxes(layers):
    """Layer name -> (x, y, width, height)."""
    return {l.get("name"): tuple(int(l.get(k, "0")) for k in ("x", "y", "width", "height")) for l in layers or []}


# ------------------------------------------------------------------ the screens' buttons

def key(w, h, fill=BUTTON, state="normal", radius=12):
    """The one button face: raised on a darker lower edge, bordered, a light band across its upper
    half. "over" is lighter with a gold rim; "off" is grey, flat and dimly rimmed. Returns the
    canvas, for a symbol or caption on top."""
    cv = Canvas(w, h)
    if state == "off":
        cv.rect(1, 3, w - 2, h - 2, BUTTON_OFF, shade(RIM, 0.55), 2, radius=radius)
        return cv
    over = state == "over"
    base = shade(fill, 1.28) if over else fill
    cv.rect(1, 4, w - 2, h - 1, shade(base, 0.5), None, radius=radius)
    cv.rect(1, 1, w - 2, h - 4, base, GOLD if over else RIM, 3 if over else 2, radius=radius)
    band = cv.layer()
    band.rect(6, 5, w - 7, (h - 4) * 0.45, (255, 255, 255, 70 if over else 48), None, radius=max(2, radius - 4))
    cv.over(band)
    return cv


def tab(w, h, lit):
    """A tab standing on the panel below it: the chosen one in the button colour under a gold
    rim, the others dark."""
    cv = Canvas(w, h)
    fill = shade(BUTTON, 1.2) if lit else shade(BUTTON, 0.62)
    cv.rect(2, 2, w - 3, h + 12, fill, GOLD if lit else RIM, 3 if lit else 2, radius=14)
    band = cv.layer()
    band.rect(9, 6, w - 10, h * 0.45, (255, 255, 255, 56 if lit else 30), None, radius=9)
    cv.over(band)
    return cv.image()


def close_key(size, lit):
    """The corner cross that closes a window."""
    cv = Canvas(size, size)
    c = size / 2
    cv.circle(c, c + 1.5, c - 2, shade(DANGER, 0.5), None)
    cv.circle(c, c, c - 2.5, shade(DANGER, 1.25) if lit else DANGER, GOLD if lit else RIM, 3 if lit else 2)
    d = size * 0.19
    cv.line([(c - d, c - d), (c + d, c + d)], LABEL_INK, max(3, size * 0.09))
    cv.line([(c - d, c + d), (c + d, c - d)], LABEL_INK, max(3, size * 0.09))
    return cv.image()


def caption(im, text, size=BODY_PX, cy=None, fill=LABEL_INK):
    """`text` in bold sans centred on a button picture (a little above the middle: the raised
    edge takes the bottom pixels), with a soft shadow."""
    d = ImageDraw.Draw(im)
    font = truetype(SANS_BOLD, size)
    x0, y0, x1, y1 = d.textbbox((0, 0), text, font=font)
    cy = (im.height - 3) / 2 if cy is None else cy
    x, y = (im.width - (x1 - x0)) / 2 - x0, cy - (y1 - y0) / 2 - y0
    d.text((x + 1, y + 2), text, font=font, fill=(0, 0, 0, 150))
    d.text((x, y), text, font=font, fill=fill)
    return im


def panel(w, h, radius=10, fill=PANEL, rim=RIM, inner=False):
    """A panel: the dark fill inside a border; a dialog's (`inner`) has a thicker border and a
    fine line inside it."""
    cv = Canvas(w, h)
    cv.rect(1, 1, w - 2, h - 2, fill, rim, 3 if inner else 2, radius=radius)
    if inner:
        cv.rect(9, 9, w - 10, h - 10, None, shade(rim, 0.7), 1.2, radius=max(2, radius - 6))
    return cv.image()


def gradient(w, h, top=BACKDROP[0], bottom=BACKDROP[1], y0=0, full=768):
    """Rows y0..y0+h of a vertical gradient over `full` rows (so that slices of it meet)."""
    im = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(im)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(top, bottom, (y0 + y) / (full - 1)))
    return im
