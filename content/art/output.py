"""The generated tree <root>/td and the record of what a run wrote into it.

Every file goes through `Output`, so that (a) no path taken from a source file (a level's "li",
a sheet's "img") can place or remove anything outside <root>/td, links and ".." included, and
(b) the run knows exactly what it made: the manifest <root>/td.manifest lists it, and the next
run deletes whatever the previous one made and this one did not (a level or a layer that left
the sources). Files under <root>/td that no run wrote are never touched.
"""
import os
import re
import shutil

MANIFEST = "td.manifest"


class ContentError(Exception):
    """A source asks for something the generator refuses to do; the run stops with the message."""


class Output:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        os.makedirs(os.path.join(self.root, "td"), exist_ok=True)
        self.td = os.path.realpath(os.path.join(self.root, "td"))
        self.written = {}  # "td/..." -> absolute path, everything this run wrote
        self._dirs = set()

    def _resolve(self, rel, folder=False):
        """(absolute path, "td/..." key) of <root>/<rel>, which must resolve inside <root>/td/
        (or be <root>/td itself, for a folder)."""
        real = os.path.realpath(os.path.join(self.root, rel))
        if (real == self.td and not folder) or os.path.commonpath([real, self.td]) != self.td:
            raise ContentError("%r resolves to %s, outside %s" % (rel, real, self.td + os.sep))
        return real, "td/" + os.path.relpath(real, self.td).replace(os.sep, "/")

    def folder(self, rel):
        """A folder inside <root>/td/ (made if missing)."""
        path, _ = self._resolve(rel, folder=True)
        if path not in self._dirs:
            os.makedirs(path, exist_ok=True)
            self._dirs.add(path)
        return path

    def file(self, rel):
        """The path to write the file <root>/<rel> to; the file is recorded as made by this run."""
        path, key = self._resolve(rel)
        self.folder(os.path.dirname(path))
        if key in self.written:
            raise ContentError("%s is written twice" % key)
        self.written[key] = path
        return path

    def png(self, rel, im):
        im.save(self.file(rel), "PNG", compress_level=1)

    def text(self, rel, content):
        with open(self.file(rel), "w", encoding="utf-8", newline="\n") as f:
            f.write(content)

    def copy(self, src, rel):
        shutil.copyfile(src, self.file(rel))

    def _manifest(self):
        return os.path.join(self.root, MANIFEST)

    def _listed(self):
        if not os.path.isfile(self._manifest()):
            return []
        with open(self._manifest(), encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    def _list(self, keys):
        tmp = self._manifest() + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write("".join(k + "\n" for k in sorted(keys)))
        os.replace(tmp, self._manifest())

    def remove_stale(self):
        """Deletes what the manifest lists and this run did not write, then the folders that
        became empty, and lists what this run wrote. Returns the removed "td/..." names."""
        removed = []
        for key in self._listed():
            if key in self.written:
                continue
            try:
                path, key = self._resolve(key)
            except ContentError:
                continue  # not ours to delete: a manifest only ever lists files under td/
            if os.path.isfile(path):
                os.remove(path)
                removed.append(key)
                parent = os.path.dirname(path)
                while parent != self.td and os.path.isdir(parent) and not os.listdir(parent):
                    os.rmdir(parent)
                    parent = os.path.dirname(parent)
        self._list(self.written)
        return removed

    def keep_unfinished(self):
        """After a run that stopped early: lists both the old files and those written so far, so
        that the next complete run still removes whichever it no longer makes."""
        self._list(set(self._listed()) | set(self.written))

    def write_depfile(self, depfile, target, exclude=()):
        """A make-style dependency file: `target` depends on every file written except `exclude`
        (those the build already lists as outputs), so that a generated file deleted or changed
        after the run makes the build run the generator again.

        A dependency file cannot name every file: Ninja reads "^" as the end of a name, and CMake
        rewrites "$$" as a bare "$". Such files ("^gate.png", "$tree_00.png") are covered by their
        folder instead, whose time changes when a file in it is deleted or replaced."""
        skip = set(exclude)
        deps = set()
        for key, path in self.written.items():
            if key in skip:
                continue
            while path and not _DEP_NAME.fullmatch(path):
                path = os.path.dirname(path) if path != self.td else ""
            if path:
                deps.add(path)
        os.makedirs(os.path.dirname(depfile), exist_ok=True)
        tmp = depfile + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(_dep_escape(target) + ":")
            for p in sorted(deps):
                f.write(" \\\n  " + _dep_escape(p))
            f.write("\n")
        os.replace(tmp, depfile)


# Names a dependency file carries through CMake to Ninja unchanged (a space is escaped).
_DEP_NAME = re.compile(r"[A-Za-z0-9+,/_.~(){}%=@!\[\] -]+")


def _dep_escape(path):
    if not _DEP_NAME.fullmatch(path):
        raise ContentError("%r cannot be named in a dependency file" % path)
    return path.replace(" ", "\\ ")
