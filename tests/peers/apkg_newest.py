#!/usr/bin/env python3
"""Writes deck packages of the newest format, and the stub collection that
goes beside them, with tools other than the reader's own: Python's sqlite3
and zipfile, and the zstd command.

    python3 apkg_newest.py OUT.apkg KIND

KIND is one of:
  beside-stub       collection.anki21b (a zstd frame that states its size)
                    holding the note "new" / "card", beside a collection.anki2
                    that holds only the update stub;
  no-content-size   collection.anki21b alone, a frame written with
                    --no-content-size, holding the note "a" / "b";
  broken-beside-stub  a collection.anki21b that is no zstd frame, beside the
                    stub collection.anki2 (and no collection.anki21);
  stub              the stub collection.anki2 alone;
  bomb              a collection.anki21b that expands past 256 MiB without
                    saying so (zeros, streamed through zstd), beside a
                    collection.anki2 holding the note "stub but real".

Exit codes: 0 written, 2 bad arguments, 3 the zstd command failed.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import zipfile

STUB_NOTE = "Please update to the latest Anki version, then import the .colpkg/.apkg file again."
COLLECTION_CAP = 268435456

# The notes table with the columns a current collection has; the reader only
# needs flds.
NOTES_SCHEMA = """
CREATE TABLE notes (
  id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT NULL, mod integer NOT NULL,
  usn integer NOT NULL, tags text NOT NULL, flds text NOT NULL, sfld integer NOT NULL,
  csum integer NOT NULL, flags integer NOT NULL, data text NOT NULL
)
"""


def collection(fields_per_note):
    """The bytes of an SQLite collection holding one note per list of fields."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "collection.sqlite")
        db = sqlite3.connect(path)
        db.execute(NOTES_SCHEMA)
        db.execute("CREATE TABLE col (id integer PRIMARY KEY, ver integer NOT NULL)")
        db.execute("INSERT INTO col VALUES (1, 18)")
        for i, fields in enumerate(fields_per_note, start=1):
            flds = "\x1f".join(fields)
            db.execute("INSERT INTO notes VALUES (?, ?, 1, 0, -1, '', ?, ?, 0, 0, '')",
                       (i, "guid%d" % i, flds, fields[0]))
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()


def zstd(data, content_size=True):
    """data compressed by the zstd command.  The command states the size in
    the frame only when it reads a file, so the data goes through one."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "data")
        with open(path, "wb") as f:
            f.write(data)
        args = ["zstd", "-q", "-c", "-3"]
        if not content_size:
            args.append("--no-content-size")
        done = subprocess.run(args + [path], stdout=subprocess.PIPE, check=False)
    if done.returncode != 0:
        sys.exit(3)
    return done.stdout


def zstd_zeros(size):
    """size zero bytes streamed through the zstd command: a frame that does
    not state what it expands to."""
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(["zstd", "-q", "-c", "-1", "--no-content-size"], stdin=subprocess.PIPE, stdout=out)
        piece = bytes(1 << 20)
        left = size
        while left > 0:
            n = min(left, len(piece))
            proc.stdin.write(piece[:n])
            left -= n
        proc.stdin.close()
        if proc.wait() != 0:
            sys.exit(3)
        out.seek(0)
        return out.read()


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    out, kind = argv[1], argv[2]
    stub = collection([[STUB_NOTE, ""]])
    if kind == "beside-stub":
        entries = [("collection.anki2", stub), ("collection.anki21b", zstd(collection([["new", "card"]])))]
    elif kind == "no-content-size":
        entries = [("collection.anki21b", zstd(collection([["a", "b"]]), content_size=False))]
    elif kind == "broken-beside-stub":
        entries = [("collection.anki21b", b"\x28\xb5\x2f\xfd garbage"), ("collection.anki2", stub)]
    elif kind == "stub":
        entries = [("collection.anki2", stub)]
    elif kind == "bomb":
        entries = [("collection.anki21b", zstd_zeros(COLLECTION_CAP + (8 << 20))),
                   ("collection.anki2", collection([["stub but real", ""]]))]
    else:
        print("unknown kind: %s" % kind, file=sys.stderr)
        return 2
    # The newest packages carry a meta entry (a small protobuf: version 3)
    # and a media manifest that is not JSON; the stub alone is older.
    if kind != "stub":
        entries.append(("meta", b"\x08\x03"))
        entries.append(("media", zstd(b"")))
    with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
