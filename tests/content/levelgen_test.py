#!/usr/bin/python3
"""The campaign level generator and the content check's campaign rules.

Runs the generator twice into temporary folders and compares every byte; then breaks a copy of
the generated campaign in one way per case and expects the check to name the fault (and to
accept the unbroken copy)."""
import os
import re
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
sys.path.insert(0, CONTENT)

import check  # noqa: E402
import generate  # noqa: E402
import levelgen  # noqa: E402
from art.output import Output  # noqa: E402


def generated(root):
    """Writes the generated levels and copies the text sources; {rel: bytes} of the levels."""
    sources = generate.text_sources()
    out = Output(root)
    generate.generated_levels(out, sources)
    for rel in sources:
        out.copy(os.path.join(CONTENT, rel), rel)
    return {rel: open(path, "rb").read() for rel, path in sorted(out.written.items())
            if rel.startswith("td/level_") or rel == "td/difficulty.csv"}


def campaign_errors(root):
    errors = []
    err = lambda where, text: errors.append("%s: %s" % (where, text))  # noqa: E731
    protos = {}
    for r in check.read_sheet(os.path.join(root, "td/units_sheet.csv"), err):
        r["_sheet"] = "units"
        protos[r["id"]] = r
    levels = {}
    for f in sorted(os.listdir(os.path.join(root, "td"))):
        m = re.fullmatch(r"level_(\d\d)_(\d\d)\.xml", f)
        if m:
            levels[(int(m.group(1)) - 1, int(m.group(2)) - 1)] = os.path.join(root, "td", f)
    check.check_campaign(root, err, protos, levels)
    return errors


def edit(root, rel, old, new, count=1):
    path = os.path.join(root, rel)
    text = open(path, encoding="utf-8").read()
    assert old in text, (rel, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, count))


def budget_of(root, rel):
    return re.search(r"<budget>(\d+)</budget>", open(os.path.join(root, rel)).read()).group(1)


def set_budget(root, rel, value):
    edit(root, rel, "<budget>%s</budget>" % budget_of(root, rel), "<budget>%d</budget>" % value)


def drop_waves(root, rel, keep):
    path = os.path.join(root, rel)
    text = open(path).read()
    waves = re.findall(r"    <wave .*?</wave>\n", text, re.S)
    for w in waves[keep:]:
        text = text.replace(w, "", 1)
    open(path, "w").write(text)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        first = generated(os.path.join(tmp, "a"))
        second = generated(os.path.join(tmp, "b"))
        if first != second:
            failures.append("two runs differ in %s" % [k for k in first if first[k] != second.get(k)][:5])
        made = ["td/level_%02d_%02d.xml" % key for key in levelgen.GENERATED]
        if sorted(k for k in first if k in made) != sorted(made):
            failures.append("levels missing: %s" % sorted(set(made) - set(first)))
        base = os.path.join(tmp, "a")
        errors = campaign_errors(base)
        if errors:
            failures.append("the generated campaign is rejected: %s" % errors[:3])

        # (name, how to break a copy, what the check must say)
        cases = [
            ("a cheaper level 10", lambda r: set_budget(r, "td/level_01_10.xml", 5000), "does not rise above level 9"),
            ("a recorded figure that the file does not give",
             lambda r: edit(r, "td/difficulty.csv", "\n1;12;", "\n1;12;1"), "recorded figure"),
            ("five waves", lambda r: drop_waves(r, "td/level_01_07.xml", 5), "5 waves (6 to 20)"),
            ("two new unit kinds at once",
             lambda r: edit(r, "td/level_01_05.xml", '<unit id="', '<unit id="33" upgrade="1" x="0" y="0"/>'
                            '<unit id="18" upgrade="1" x="0" y="0"/><unit id="'), "brings 2 new unit kinds"),
            ("an easy start of episode 2", lambda r: set_budget(r, "td/level_02_02.xml", 20000),
             "not above the middle of episode 1"),
            ("a closed tower in episode 2", lambda r: edit(r, "td/unlocks.csv", "1;5;-1", "1;5;40000"),
             "episode 2 line 5 opens less than everything"),
            ("three unlocks at the start", lambda r: edit(r, "td/unlocks.csv", "0;0;10000,20000", "0;0;10000,20000,3001"),
             "episode 1 level 1 presents 3 unlocks (at most 2)"),
            ("four tower upgrades at the start",
             lambda r: edit(r, "td/upgrades.xml", 'id="11" section="0"', 'id="11" section="1"'),
             "4 tower upgrades with the first level's unlocks"),
        ]
        for name, breaks, expected in cases:
            root = os.path.join(tmp, "case")
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(base, root)
            breaks(root)
            errors = campaign_errors(root)
            if not any(expected in e for e in errors):
                failures.append("%s: expected %r, got %s" % (name, expected, errors[:4]))
    for f in failures:
        print("FAIL: " + f)
    print("levelgen: %s" % ("failed" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
