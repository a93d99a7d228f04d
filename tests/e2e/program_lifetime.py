#!/usr/bin/env python3
"""The packed program's life on a desktop, in a copy of the player's folder:

  second-start  a second start while the game runs asks the first to show itself and exits 0,
                leaving the first game's log.html as it was
  no-display    without DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER a start says so on stderr
                and in the log, and exits 1
  lost-display  the X server goes away under the running game (a reset as at a logout, a
                crash, a shutdown that also sends SIGTERM): the game ends within seconds with
                its profile saved and its log closed; skipped (77) without Xvfb
  headless      on a window that shows nothing (SDL's offscreen driver) the running main menu
                keeps its memory: frames are carried out, not queued; where the kernel gives
                huge pages on request, the game runs with the C library asking for them

usage: program_lifetime.py CASE PROGRAM PROGRAM_FOLDER
PROGRAM_FOLDER holds what a player gets beside the program (data.dat, data/, logo/).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
USER = "Game/TowerDefence"
WINDOWED = '<Profiles currentProfile="Player">\n    <Profile name="Player"><fs v="0"/></Profile>\n</Profiles>\n'


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Folder:
    """The program beside links to its data, and its own per-user folders."""

    def __init__(self, root, program, data):
        self.root = root
        game = os.path.join(root, "game")
        os.makedirs(game)
        shutil.copy2(program, game)  # the program finds its folder through its own path
        for name in ("data.dat", "data", "logo", "website.url"):
            if os.path.exists(os.path.join(data, name)):
                os.symlink(os.path.join(data, name), os.path.join(game, name))
        self.exe = os.path.join(game, os.path.basename(program))
        self.user = os.path.join(root, "xdg", USER)
        os.makedirs(self.user)
        with open(os.path.join(self.user, "profiles.xml"), "w") as f:
            f.write(WINDOWED)
        self.log = os.path.join(self.user, "log.html")
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        self.env.update(SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=os.path.join(root, "xdg"),
                        HOME=os.path.join(root, "home"), XDG_RUNTIME_DIR=runtime)

    def start(self, **env):
        return subprocess.Popen([self.exe], cwd=self.root, env=dict(self.env, **env), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)

    def read(self, name):
        path = os.path.join(self.user, name)
        return open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""

    def wait_for(self, game, line, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline and game.poll() is None:
            if line in self.read("log.html"):
                return
            time.sleep(0.1)
        game.kill()
        fail("no \"%s\" within %d s (exit %s):\n%s" % (line, seconds, game.poll(), output(game)))


# How long a start to the main menu may take: a sanitized program beside every other suite on
# a loaded machine has taken over a minute; a hang still fails.
START_SECONDS = 180


def sanitized(pid):
    """Whether the running program carries AddressSanitizer, whose allocator is its own."""
    with open("/proc/%d/maps" % pid) as f:
        return any("libasan" in line for line in f)


def output(process, timeout=10):
    try:
        return process.communicate(timeout=timeout)[0].decode(errors="replace")
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()[0].decode(errors="replace")


def second_start(folder):
    first = folder.start(SDL_VIDEODRIVER="offscreen")
    folder.wait_for(first, "the first frame is drawn", 30)
    time.sleep(0.5)
    before = folder.read("log.html")
    second = folder.start(SDL_VIDEODRIVER="offscreen")
    said = output(second, 30)
    if second.returncode != 0:
        first.kill()
        fail("the second start exited with %s:\n%s" % (second.returncode, said))
    if "another instance is running" not in said:
        first.kill()
        fail("the second start did not say why it ends:\n" + said)
    first.send_signal(signal.SIGTERM)
    said = output(first, 30)
    if first.returncode != 0:
        fail("the first game exited with %s:\n%s" % (first.returncode, said))
    after = folder.read("log.html")
    if not after.startswith(before):
        fail("the first game's log was rewritten; it begins:\n" + after[:600])
    if after.count("<html>") != 1 or "another instance" in after:
        fail("the second start wrote into the first game's log")
    if not after.rstrip().endswith("</html>"):
        fail("the first game's log was not closed")
    print("the second start raised the first and left its log alone")


def no_display(folder):
    game = folder.start()
    said = output(game, 30)
    if game.returncode != 1:
        fail("a start without a display exited with %s:\n%s" % (game.returncode, said))
    if "no display" not in said:
        fail("stderr does not say that there is no display:\n" + said)
    if "no display" not in folder.read("log.html"):
        fail("the log does not say that there is no display")
    print("a start without a display says so and exits 1")


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return 0


def huge_pages_asked(folder, game):
    """Fails unless the game started itself again asking for huge pages and (outside a sanitized
    build, whose allocator is its own) got some, where the kernel gives them on request."""
    mode_file = "/sys/kernel/mm/transparent_hugepage/enabled"
    mode = open(mode_file).read() if os.path.exists(mode_file) else ""
    if "[madvise]" not in mode:
        print("the kernel gives huge pages %s: not asked for" % (mode.strip() or "never"))
        return
    with open("/proc/%d/environ" % game.pid, "rb") as f:
        tunables = [e for e in f.read().split(b"\0") if e.startswith(b"GLIBC_TUNABLES=")]
    if tunables != [b"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"]:
        fail("the game runs with %s, not asking for huge pages" % (tunables or "no GLIBC_TUNABLES"))
    # Started again under its own name, as ps, top and pkill know it.
    name = open("/proc/%d/comm" % game.pid).read().strip()
    if name != os.path.basename(folder.exe)[:15]:
        fail("the game runs as \"%s\"" % name)
    if sanitized(game.pid):
        return
    with open("/proc/%d/smaps_rollup" % game.pid) as f:
        huge = next((int(line.split()[1]) for line in f if line.startswith("AnonHugePages:")), 0)
    if huge == 0:
        fail("the game asked for huge pages and has none")
    print("the game holds %d MiB in huge pages" % (huge // 1024))


def headless(folder):
    # A sanitized build holds freed memory back for a while: kept small, it does not count.
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "quarantine_size_mb=16"]))
    folder.env.pop("GLIBC_TUNABLES", None)  # as a player's desktop has it
    game = folder.start(SDL_VIDEODRIVER="offscreen", ASAN_OPTIONS=asan)
    folder.wait_for(game, "the main menu is on the screen", START_SECONDS)
    huge_pages_asked(folder, game)
    before = resident_mib(game.pid)
    time.sleep(6)
    after = resident_mib(game.pid)
    game.send_signal(signal.SIGTERM)
    said = output(game, 30)
    if game.returncode != 0:
        fail("the game exited with %s:\n%s" % (game.returncode, said))
    # Queued frames grew by some 200 MiB a second, to almost 2 GiB.
    if after > before + 64:
        fail("the main menu grew from %d MiB to %d MiB in 6 s" % (before, after))
    print("the main menu stayed at %d MiB (%d MiB when it was first shown)" % (after, before))


def start_xvfb():
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        print("SKIP: no Xvfb")
        sys.exit(SKIP)
    read, write = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        print("SKIP: Xvfb did not start")
        sys.exit(SKIP)
    return server, ":" + number.decode()


def lost_display(root, program, data):
    # How the server goes, and whether the game gets a SIGTERM at the same moment.
    cases = [("a server reset, as at a logout", signal.SIGHUP, False),
             ("a crashed server", signal.SIGKILL, False),
             ("a shutdown", signal.SIGTERM, True)]
    for index, (name, server_signal, terminate) in enumerate(cases):
        folder = Folder(os.path.join(root, str(index)), program, data)
        server, display = start_xvfb()
        try:
            game = folder.start(DISPLAY=display, SDL_VIDEODRIVER="x11")
            folder.wait_for(game, "the main menu is on the screen", START_SECONDS)
            server.send_signal(server_signal)
            if terminate:
                game.send_signal(signal.SIGTERM)
            try:
                said = game.communicate(timeout=5)[0].decode(errors="replace")
            except subprocess.TimeoutExpired:
                game.kill()
                fail("%s: the game still ran 5 s after its display went" % name)
        finally:
            server.kill()
            server.wait()
        if "<gems" not in folder.read("profiles.xml"):
            fail("%s: the profile was not saved:\n%s" % (name, said))
        log = folder.read("log.html")
        if "the display is gone" not in log or not log.rstrip().endswith("</html>"):
            fail("%s: the log does not end with the lost display:\n%s" % (name, log[-400:]))
        print("%s: the game ended (exit %d) with its profile saved" % (name, game.returncode))


def main():
    case, program, data = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory(prefix="td-life-") as root:
        if case == "second-start":
            second_start(Folder(root, program, data))
        elif case == "no-display":
            no_display(Folder(root, program, data))
        elif case == "headless":
            headless(Folder(root, program, data))
        elif case == "lost-display":
            lost_display(root, program, data)
        else:
            fail("unknown case " + case)


if __name__ == "__main__":
    main()
