#!/usr/bin/env python3
"""A program folder as a player gets it: the program packs the built "td/" with its own
"--pack x" in a scratch copy, and OUT receives only "data.dat", "data/", "logo/" and
"website.url" (no loose "td/"). The in-process end-to-end tests run the game on OUT.

usage: program_folder.py PROGRAM BUILD_DIR OUT
"""
import os
import shutil
import subprocess
import sys
import tempfile

KEPT = ("data.dat", "data", "logo", "website.url")


def main():
    program, build, out = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory(prefix="td-program-") as root:
        game = os.path.join(root, "game")
        os.makedirs(game)
        shutil.copy2(program, game)
        shutil.copytree(os.path.join(build, "td"), os.path.join(game, "td"))
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   XDG_DATA_HOME=os.path.join(root, "xdg"), HOME=os.path.join(root, "home"))
        packed = subprocess.run([os.path.join(game, os.path.basename(program)), "--pack", "x"], cwd=root, env=env,
                                timeout=300, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if packed.returncode != 0 or not os.path.isfile(os.path.join(game, "data.dat")):
            sys.stderr.write("--pack x exited with %d:\n%s" % (packed.returncode, packed.stdout.decode(errors="replace")))
            return 1

        # Built beside OUT and renamed over it: a failed run leaves no half folder.
        staging = out + ".new"
        shutil.rmtree(staging, ignore_errors=True)
        os.makedirs(staging)
        shutil.copy2(os.path.join(game, "data.dat"), staging)
        for name in KEPT[1:]:
            source = os.path.join(build, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(staging, name))
            elif os.path.isfile(source):
                shutil.copy2(source, staging)
            else:
                sys.stderr.write("%s is missing in %s\n" % (name, build))
                return 1
        shutil.rmtree(out, ignore_errors=True)
        os.rename(staging, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
