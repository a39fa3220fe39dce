#!/usr/bin/env python3
"""The home folder before and after the test suite, which must leave it as
it was: every test writes only inside its own temporary folders.
  home_files.py snapshot FILE [SKIP...]   records every entry under $HOME
  home_files.py compare FILE [SKIP...]    exit 1 naming what changed since
An entry is its path, kind, permission bits, size and modification time
(for a link, where it points).  A file's bytes are not read: a write moves
its modification time, and reading every file of a home of several
gigabytes twice held the whole suite up for minutes on two cores.  SKIP:
folders left out (the build and source folders, when they lie in the home:
the run itself writes there).  Nothing is opened: entries are only listed
and looked at; a pipe or socket is recorded by its kind alone.
Exit 77 (skipped) unless ORVANE_HOME_CHECK is 1 (scripts/test sets it), and
for compare when no snapshot was taken."""
import json
import os
import stat
import sys


def entries(home, skip):
    out = {}

    def walk(folder):
        try:
            names = sorted(os.listdir(folder))
        except OSError as e:
            out[os.path.relpath(folder, home) + "/"] = ["unlistable", e.errno]
            return
        for name in names:
            path = os.path.join(folder, name)
            if any(path == s or path.startswith(s + os.sep) for s in skip):
                continue
            rel = os.path.relpath(path, home)
            try:
                st = os.lstat(path)
            except OSError as e:
                out[rel] = ["gone", e.errno]
                continue
            mode = stat.S_IMODE(st.st_mode)
            if stat.S_ISDIR(st.st_mode):
                out[rel] = ["folder", mode, st.st_mtime_ns]
                walk(path)
            elif stat.S_ISLNK(st.st_mode):
                out[rel] = ["link", os.readlink(path)]
            elif stat.S_ISREG(st.st_mode):
                out[rel] = ["file", mode, st.st_size, st.st_mtime_ns]
            else:
                out[rel] = ["other", stat.S_IFMT(st.st_mode), mode]

    walk(home)
    return out


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("snapshot", "compare"):
        sys.exit(__doc__)
    action, record = sys.argv[1], sys.argv[2]
    skip = [os.path.realpath(p) for p in sys.argv[3:]]
    # The compiler cache is the build's, not a test's: builds of other
    # checkouts on the same machine write it while the suite runs.
    home_dir = os.environ.get("HOME") or os.path.expanduser("~")
    skip += [os.path.realpath(p) for p in (os.environ.get("CCACHE_DIR"),
                                           os.path.join(home_dir, ".cache", "ccache"),
                                           os.path.join(home_dir, ".ccache")) if p]
    if action == "snapshot" and os.path.exists(record):
        os.remove(record)  # never compared against an older run's
    if os.environ.get("ORVANE_HOME_CHECK") != "1":
        print("skipped: ORVANE_HOME_CHECK is not 1 (scripts/test sets it)")
        sys.exit(77)
    home = os.path.realpath(os.environ.get("HOME") or os.path.expanduser("~"))
    now = {"home": home, "entries": entries(home, skip)}
    if action == "snapshot":
        with open(record + ".part", "w") as f:
            json.dump(now, f)
        os.replace(record + ".part", record)
        print(f"{len(now['entries'])} entries under {home}")
        return
    if not os.path.exists(record):
        print("skipped: no snapshot was taken before the tests")
        sys.exit(77)
    with open(record) as f:
        before = json.load(f)
    if before["home"] != home:
        print(f"the home was {before['home']} before the tests and is {home} now")
        sys.exit(1)
    old, new = before["entries"], now["entries"]
    changes = [f"added   {p}" for p in sorted(new.keys() - old.keys())]
    changes += [f"removed {p}" for p in sorted(old.keys() - new.keys())]
    changes += [f"changed {p}: {old[p]} -> {new[p]}" for p in sorted(old.keys() & new.keys()) if old[p] != new[p]]
    if changes:
        print(f"the tests changed {len(changes)} entries under {home}:")
        for line in changes[:200]:
            print("  " + line)
        sys.exit(1)
    print(f"{len(new)} entries under {home}, all as they were")


main()
