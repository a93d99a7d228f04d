#!/usr/bin/python3
"""The content check's table of asked-for names (content/layer_names.csv): in a small world of two
layouts ("td/plain" with plain buttons, "td/over" with style groups), each case adds one fault and
expects the check to name it once (and to accept the unbroken world)."""
import os
import sys
import tempfile

sys.dont_write_bytecode = True
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
sys.path.insert(0, CONTENT)

import check  # noqa: E402

BASE_TABLE = """# a small table
td/plain;button;ok;
td/plain;button;back;
td/plain;layer;text/caption;
td/plain;string;caption_key;
td/over;overbutton;play;
td/over;layer;input;
td/over;layer;icons/id{1..2};optional
game;sound;simple;
"""
PLAIN = ["pic", "button/ok", "button/sub/back", "text/caption"]
OVER = ["input", "button/b1_normal", "button/b1_over", "button/b1_play/pos", "button/b1_play/label"]

# (what, rows added to the table, layers added to td/plain, added to td/over, left out of
# td/over, the fault expected or None)
CASES = [
    ("the complete world", "", [], [], None, None),
    ("a layer the code asks for is missing", "td/plain;layer;text/gems;\n", [], [], None,
     "td/plain: layer text/gems missing"),
    ("an optional name may be missing", "td/plain;layer;text/gems;optional\n", [], [], None, None),
    ("a range stands for each of its names", "td/plain;layer;text/t{1..3};\n", ["text/t1", "text/t2"], [], None,
     "td/plain: layer text/t3 missing"),
    ("a plain button the code does not handle", "", ["button/extra"], [], None,
     "td/plain: button/extra: a button the game does not handle"),
    ("a button the code handles is missing", "td/plain;button;close;\n", [], [], None, "td/plain: button close"),
    ("a style group the code does not handle", "", [], ["button/b1_quit/pos"], None,
     "td/over: button/b1_quit: a button the game does not handle"),
    ("a style button without its place", "", [], [], "button/b1_play/pos", "td/over: button/b1_play: no pos layer"),
    ("a style button without its style's picture", "", [], [], "button/b1_over",
     "td/over: button/b1_play: its style's picture button/b1_over missing"),
    ("a capital in a group name", "", ["Icons/id1"], [], None, "td/plain: Icons/id1: group names must be lower-case"),
    ("a '.' in a layer's name", "", ["pic.png"], [], None, "td/plain: pic.png: no '.' in a layer's name"),
    ("a string key without text", "td/plain;string;missing_key;\n", [], [], None, "string missing_key"),
    ("a sound tag without a sheet line", "game;sound;buildTower;\n", [], [], None, "sound tag buildTower"),
    ("an unknown placeholder", "td/plain;layer;{nothing};\n", [], [], None, "unknown placeholder in {nothing}"),
    ("a layout without its index", "td/absent;layer;x;\n", [], [], None, "td/absent: no layers.xml"),
    ("a malformed row", "td/plain;layers;x;\n", [], [], None, "not document;kind;name;flag"),
    ("only buttons are ordered", "td/plain;layer;text/caption;ordered\n", [], [], None, "not document;kind;name;flag"),
    ("plain buttons out of the order the code counts on", "td/plain;button;close;ordered\ntd/plain;button;ok;ordered\n",
     ["button/close"], [], None, "td/plain: buttons in the order ok, close"),
    ("plain buttons in that order", "td/plain;button;ok;ordered\ntd/plain;button;close;ordered\n", ["button/close"],
     [], None, None),
    ("style groups sort out of the order the code counts on",
     "td/over;overbutton;quit;ordered\ntd/over;overbutton;play;ordered\n", [], ["button/b1_quit/pos"], None,
     "td/over: buttons in the order play, quit"),
]


def put_layout(root, rel, names):
    os.makedirs(os.path.join(root, rel), exist_ok=True)
    with open(os.path.join(root, rel, "layers.xml"), "w") as f:
        f.write("<Layers>\n")
        for i, n in enumerate(names):
            f.write('  <Layer name="%s" x="0" y="0" width="4" height="4" opacity="255" ind="%d"/>\n' % (n, i))
        f.write("</Layers>\n")


def run_case(case):
    what, rows, plain, over, dropped, expected = case
    with tempfile.TemporaryDirectory() as root:
        put_layout(root, "td/plain", PLAIN + plain)
        put_layout(root, "td/over", [n for n in OVER + over if n != dropped])
        with open(os.path.join(root, "td/strings.csv"), "wb") as f:
            f.write(b"\xef\xbb\xbfcaption_key;Caption\r\nb1_play;Play\r\nb1_quit;Quit\r\n")
        with open(os.path.join(root, "td/sounds_sheet.csv"), "w") as f:
            f.write("simple;click;1;0;0\n")
        table = os.path.join(root, "layer_names.csv")
        with open(table, "w") as f:
            f.write(BASE_TABLE + rows)
        err = check.Report(root)
        check.check_layer_names(root, err, {}, table=table)
        errors = err.errors
    if expected is None:
        return [] if not errors else ["%s: unexpected %s" % (what, errors)]
    if len(errors) != 1 or expected not in errors[0]:
        return ["%s: expected one fault with %r, got %s" % (what, expected, errors)]
    return []


def main():
    failures = [f for case in CASES for f in run_case(case)]
    for f in failures:
        print("FAIL " + f)
    print("%d cases, %d failed" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
