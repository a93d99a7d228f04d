#!/usr/bin/env python3
"""The program end to end, in a copy of its folder: "--pack x" writes data.dat with every
loose file of td/ byte for byte, says so on stderr and leaves the per-user log.html alone;
then the game starts on the pack (SDL's offscreen video and dummy audio), draws its first
frame, and ends cleanly on SIGTERM with exit code 0 and a closed log.

usage: packs_and_runs.py PROGRAM BUILD_DIR
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

LOG = "Game/TowerDefence/log.html"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_pack(path):
    """The directory of a pack: {name: (size, offset)}, checked against the file's size."""
    data = open(path, "rb").read()
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            fail("data.dat ends inside its directory")
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    (tag_length,) = struct.unpack("<I", take(4))
    if take(tag_length) != b"qspack":
        fail("data.dat has no pack signature")
    (count,) = struct.unpack("<I", take(4))
    entries = {}
    for _ in range(count):
        (name_length,) = struct.unpack("<I", take(4))
        name = take(2 * name_length).decode("utf-16-le")
        size, offset, _flag, _reserved = struct.unpack("<IIBI", take(13))
        if offset + size > len(data):
            fail("entry %s lies past the end of data.dat" % name)
        entries[name] = data[offset:offset + size]
    return entries


def main():
    program, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="td-e2e-") as root:
        game = os.path.join(root, "game")
        os.makedirs(game)
        shutil.copy2(program, game)
        for folder in ("td", "data", "logo"):
            if os.path.isdir(os.path.join(build, folder)):
                shutil.copytree(os.path.join(build, folder), os.path.join(game, folder))
        elsewhere = os.path.join(root, "elsewhere")  # the program finds its folder itself
        os.makedirs(elsewhere)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   XDG_DATA_HOME=os.path.join(root, "xdg"), HOME=os.path.join(root, "home"))
        exe = os.path.join(game, os.path.basename(program))

        # A game that runs while the packs are written keeps its log to itself.
        log = os.path.join(root, "xdg", LOG)
        os.makedirs(os.path.dirname(log))
        running_log = "<html><body><div>the running game's lines</div>\n"
        with open(log, "w", encoding="utf-8") as f:
            f.write(running_log)
        packed = subprocess.run([exe, "--pack", "x"], cwd=elsewhere, env=env, timeout=120,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        said = packed.stdout.decode(errors="replace")
        if packed.returncode != 0:
            fail("--pack x exited with %d:\n%s" % (packed.returncode, said))
        if "the packs are written" not in said:
            fail("--pack x did not say on stderr what it did:\n" + said)
        if open(log, encoding="utf-8", errors="replace").read() != running_log:
            fail("--pack x rewrote the per-user log.html")
        entries = read_pack(os.path.join(game, "data.dat"))
        loose = {}
        td = os.path.join(game, "td")
        for folder, _dirs, files in os.walk(td):
            for f in files:
                path = os.path.join(folder, f)
                loose[os.path.relpath(path, td).replace(os.sep, "/")] = path
        if set(entries) != set(loose):
            fail("pack entries and loose files differ: %s" % sorted(set(entries) ^ set(loose))[:10])
        for name, path in loose.items():
            if entries[name] != open(path, "rb").read():
                fail("entry %s differs from its loose file" % name)
        print("packed %d files" % len(entries))

        os.remove(log)
        # A player who asked for a window: the offscreen driver shows no fullscreen window, and
        # a profile without a screen mode starts fullscreen.
        with open(os.path.join(root, "xdg", "Game/TowerDefence/profiles.xml"), "w") as f:
            f.write('<Profiles currentProfile="Player">\n    <Profile name="Player"><fs v="0"/></Profile>\n</Profiles>\n')
        running = subprocess.Popen([exe], cwd=elsewhere, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        deadline = time.time() + 30
        drawn = False
        while time.time() < deadline and running.poll() is None:
            if os.path.exists(log) and "the first frame is drawn" in open(log, encoding="utf-8", errors="replace").read():
                drawn = True
                break
            time.sleep(0.1)
        if not drawn:
            running.kill()
            output = running.communicate()[0].decode(errors="replace")
            fail("no first frame within 30 s (exit %s):\n%s" % (running.returncode, output))
        running.send_signal(signal.SIGTERM)
        try:
            output = running.communicate(timeout=30)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            running.kill()
            fail("the game did not end within 30 s of SIGTERM")
        if running.returncode != 0:
            fail("the game exited with %d:\n%s" % (running.returncode, output))
        text = open(log, encoding="utf-8", errors="replace").read()
        if not text.rstrip().endswith("</html>"):
            fail("the log was not closed")
        print("ran, drew and ended cleanly")


if __name__ == "__main__":
    main()
