#!/usr/bin/env python3
"""Runs orvane_bench with each benchmark beside its Python reference.

  reference.py make-doc OUT                 writes the large store document
  reference.py run BENCH WORKDIR DOC [ARGS]  runs every benchmark of the
                                            program BENCH (ARGS go to it, e.g.
                                            --benchmark_filter=Stats) and
                                            prints its median beside its
                                            Python reference as a ratio

Each benchmark with a reference runs in turns with it: ROUNDS times the C++
benchmark (a few repetitions), then right after it the reference (as many
runs), so a busy moment of the machine falls on both sides alike.  The
medians over all turns are compared.  A benchmark finds its reference by
its name in REFERENCES; those without one are printed without a ratio.
Every reference that writes a file does what the C++ side does: a
temporary file, flushed, fsynced (where ours fsyncs), renamed over the
target, and the folder fsynced.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import time

ROUNDS = 5
PER_ROUND = 3


def make_store_document():
    # Same shape as make_store_document in store_files_bench.cpp.
    days = {}
    for d in range(60):
        events = []
        for e in range(200):
            events.append({
                "ts": 1700000000.0 + d * 86400 + e * 37.5,
                "kind": "nudge" if e % 3 == 0 else "app",
                "app": "editor-%d.exe" % (e % 17),
                "state": "on_task" if e % 2 else "probably_distracted",
                "note": "Caf\u00e9 review \u2014 draft %d" % e,
            })
        days["2024-%d" % (100 + d)] = {
            "goal": "Finish the quarterly report",
            "tasks": ["write", "review", "send"],
            "events": events,
        }
    return {"version": 1, "days": days}


def atomic_write(path, text, encoding, fsync=True):
    """What the C++ atomic write does: a temporary file in the same folder,
    flushed and fsynced, renamed over the target, the folder fsynced."""
    tmp = path + ".tmp"
    with open(tmp, "w", encoding=encoding) as f:
        f.write(text)
        f.flush()
        if fsync:
            os.fsync(f.fileno())
    os.replace(tmp, path)
    if fsync:
        fd = os.open(os.path.dirname(path) or ".", os.O_RDONLY)
        try:
            os.fsync(fd)
        finally:
            os.close(fd)


def store_write(doc, workdir):
    """json.dumps of the document, written atomically: a store save."""
    path = os.path.join(workdir, "missions-reference.json")

    def once():
        atomic_write(path, json.dumps(doc, indent=2, ensure_ascii=False), "utf-8")

    return once


def config_write(doc, workdir):
    """json.dumps of the default configuration (ASCII, indent 2) with one
    changed key, written atomically: what a config set does."""
    with open(os.path.join(workdir, "config_defaults.json"), encoding="utf-8") as f:
        tree = json.load(f)
    path = os.path.join(workdir, "config-reference.json")
    counter = [0]

    def once():
        counter[0] += 1
        tree.setdefault("state", {})["bench_counter"] = counter[0]
        atomic_write(path, json.dumps(tree, indent=2, ensure_ascii=True), "ascii")

    return once


def missions_save(doc, workdir):
    """The mission store's file at its caps (written by the C++ side): today's
    reason changed, as the C++ side changes it before each save, then the
    tree dumped and written atomically."""
    with open(os.path.join(workdir, "missions-caps.json"), encoding="utf-8") as f:
        tree = json.load(f)
    path = os.path.join(workdir, "missions-caps-reference.json")
    today = max(tree["missions"])
    counter = [0]

    def once():
        counter[0] += 1
        tree["missions"][today]["why"] = "The launch depends on it, take %d" % counter[0]
        atomic_write(path, json.dumps(tree, indent=2, ensure_ascii=False), "utf-8")

    return once


def missions_load(doc, workdir):
    """Reading and parsing the same file."""
    path = os.path.join(workdir, "missions-caps.json")

    def once():
        with open(path, encoding="utf-8") as f:
            json.load(f)

    return once


def stats_load(doc, workdir):
    path = os.path.join(workdir, "stats-10k.json")

    def once():
        with open(path, encoding="utf-8") as f:
            json.load(f)

    return once


def stats_month_load(doc, workdir):
    path = os.path.join(workdir, "stats-30x1000.json")

    def once():
        with open(path, encoding="utf-8") as f:
            json.load(f)

    return once


def stats_save(doc, workdir):
    """A second counted for one application, then stats.json written without
    forcing it to disk (as the C++ side does)."""
    with open(os.path.join(workdir, "stats-10k.json"), encoding="utf-8") as f:
        tree = json.load(f)
    path = os.path.join(workdir, "stats-reference.json")
    today = next(iter(tree))

    def once():
        tree[today]["tool-7.exe"] = tree[today].get("tool-7.exe", 0) + 1.0
        atomic_write(path, json.dumps(tree, indent=2, ensure_ascii=True), "ascii", fsync=False)

    return once


# ------------------------------------------------ model answer clean-up

_FENCE_OPEN = re.compile(r"^```(?:json)?\s*")
_FENCE_CLOSE = re.compile(r"\s*```$")
_FENCE_CLOSE_TRAILING = re.compile(r"\s*```\s*$")


def extract_json(text):
    """The reply's JSON: the whole text without fences, else the first
    balanced {...} span (braces counted without regard to strings)."""
    if not text:
        return None
    text = text.strip()
    if text.startswith("```"):
        text = _FENCE_OPEN.sub("", text)
        text = _FENCE_CLOSE.sub("", text)
    try:
        return json.loads(text)
    except ValueError:
        pass
    start = text.find("{")
    if start < 0:
        return None
    depth = 0
    for i in range(start, len(text)):
        ch = text[i]
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                try:
                    return json.loads(text[start:i + 1])
                except ValueError:
                    return None
    return None


def salvage_truncated_json(text):
    """Rebuilds the object of a reply that stopped mid-write: one walk
    recording cut points with the closers owed, then at most 80 candidates
    from the last cut backwards, the first that parses to an object wins."""
    if not text:
        return None
    text = text.strip()
    text = _FENCE_OPEN.sub("", text)
    text = _FENCE_CLOSE_TRAILING.sub("", text)
    start = text.find("{")
    if start < 0:
        return None
    text = text[start:]
    cuts = []
    stack = []
    in_string = False
    escaped = False
    for i, ch in enumerate(text):
        if in_string:
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
                cuts.append((i + 1, list(stack)))
            continue
        if ch == '"':
            in_string = True
        elif ch == "{":
            stack.append("}")
        elif ch == "[":
            stack.append("]")
        elif ch in "}]":
            if stack:
                stack.pop()
            cuts.append((i + 1, list(stack)))
        elif ch == ",":
            cuts.append((i, list(stack)))
    made = 0
    for pos, owed in reversed(cuts):
        if made >= 80:
            break
        body = text[:pos].rstrip().rstrip(",").rstrip()
        if not body:
            continue
        made += 1
        try:
            value = json.loads(body + "".join(reversed(owed)))
        except ValueError:
            continue
        if isinstance(value, dict):
            return value
    return None


def _reply(workdir):
    with open(os.path.join(workdir, "truncated_reply.txt"), encoding="utf-8") as f:
        return f.read()


def salvage_reference(doc, workdir):
    text = _reply(workdir)
    assert salvage_truncated_json(text) is not None
    return lambda: salvage_truncated_json(text)


def extract_reference(doc, workdir):
    text = _reply(workdir)
    assert extract_json(text) is None
    return lambda: extract_json(text)


def remap_rose(doc, workdir):
    """The rose accent's substitution table applied to the composed
    stylesheet in one pass: every text of the teal family found in the
    original text is replaced, and a replacement is never looked at again."""
    with open(os.path.join(workdir, "stylesheet.qss"), encoding="utf-8") as f:
        sheet = f.read()
    groups = [
        (["#18C8C8", "#18c8c8"], "#F0709A"),
        (["#2ED8D8", "#2ed8d8", "#36d8d8", "#3de5e5", "#3DE5E5", "#1FD3D3", "#1fd3d3"], "#F281A6"),
        (["#0FA8A8", "#0fa8a8", "#0F8F8F", "#0f8f8f", "#20d0d0", "#14A6A6", "#14a6a6"], "#CA5E81"),
        (["#6CEBEB", "#6cebeb", "#5EE7E7", "#5ee7e7", "#6ceBEB"], "#F6A6C0"),
        (["rgba(24, 200, 200,", "rgba(24,200,200,"], "rgba(240, 112, 154,"),
    ]
    table = {}
    for texts, replacement in groups:
        for t in texts:
            table.setdefault(t, replacement)
    pattern = re.compile("|".join(re.escape(t) for t in table))

    def once():
        return pattern.sub(lambda m: table[m.group(0)], sheet)

    return once


REFERENCES = {
    "BM_RemapRose": remap_rose,
    "BM_ConfigSet": config_write,
    "BM_WriteTextAtomic/plain": store_write,
    "BM_WriteTextAtomic/encrypted": store_write,
    "BM_SalvageTruncatedJson": salvage_reference,
    "BM_ExtractJsonTruncated": extract_reference,
    "BM_MissionStoreSaveAtCaps": missions_save,
    "BM_MissionStoreLoadAtCaps": missions_load,
    "BM_StatsLoad10k": stats_load,
    "BM_StatsLoad30Days": stats_month_load,
    "BM_StatsLoad30DaysWalk": stats_month_load,
    "BM_MissionStoreLoadAtCapsTree": missions_load,
    "BM_StatsSave10k": stats_save,
}


# The store's save (the mission store at its caps, a changed store written
# to disk as the program writes it) must take at most this share of its
# Python reference's dump + fsync.  The other writes are shown beside their
# references, not held to it (a config.json change is the fsync alone).
SAVES = {"BM_MissionStoreSaveAtCaps"}
SAVE_GOAL = 0.2


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[unit]


def run_cpp(bench, name, workdir, env, repetitions):
    """Per-repetition real times (ms) of one benchmark; its counters."""
    out = os.path.join(workdir, "one-result.json")
    subprocess.run([bench, "--benchmark_filter=^%s$" % name, "--benchmark_repetitions=%d" % repetitions,
                    "--benchmark_out=" + out, "--benchmark_out_format=json"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        results = json.load(f)
    times, medians, counters = [], [], {}
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
            "aggregate_name", "aggregate_unit", "error_occurred", "error_message"}
    for b in results["benchmarks"]:
        if b.get("run_type") == "aggregate":
            # A benchmark that reports only its aggregates gives its median
            # row; the rate-like aggregates (cv) carry no time.
            if b.get("aggregate_name") == "median" and b.get("aggregate_unit", "time") == "time":
                medians.append(to_ms(b["real_time"], b.get("time_unit", "ns")))
                counters = {k: v for k, v in b.items() if k not in skip}
            continue
        times.append(to_ms(b["real_time"], b.get("time_unit", "ns")))
        counters = {k: v for k, v in b.items() if k not in skip}
    if not times and not medians:
        raise SystemExit("reference.py: %s gave no time" % name)
    return times or medians, counters


def run_reference(fn, n):
    times = []
    for _ in range(n):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000.0)
    return times


def benchmark_names(bench, env, args):
    listed = subprocess.run([bench, "--benchmark_list_tests"] + args, env=env, check=True,
                            capture_output=True, text=True).stdout
    return [line.strip() for line in listed.splitlines() if line.strip()]


def run(bench, workdir, doc_path, args):
    env = dict(os.environ, ORVANE_BENCH_DOC=doc_path, ORVANE_BENCH_DIR=workdir)
    with open(doc_path, encoding="utf-8") as f:
        doc = json.load(f)
    rows = []
    for name in benchmark_names(bench, env, args):
        base = name.replace("/real_time", "").replace("/process_time", "")
        factory = REFERENCES.get(base)
        ours, theirs, counters = [], [], {}
        if factory is None:
            ours, counters = run_cpp(bench, name, workdir, env, ROUNDS * PER_ROUND)
        else:
            ref = None
            for _ in range(ROUNDS):
                times, counters = run_cpp(bench, name, workdir, env, PER_ROUND)
                ours += times
                if ref is None:  # the C++ side writes the files some references read
                    ref = factory(doc, workdir)
                    ref()  # warm up
                theirs += run_reference(ref, PER_ROUND)
        rows.append((base, statistics.median(ours), statistics.median(theirs) if theirs else None, counters))
        sys.stdout.flush()
    print()
    print("%-40s %12s %12s %8s" % ("benchmark (median)", "ours ms", "python ms", "ratio"))
    missed = []
    for name, ours, ref_ms, counters in rows:
        extra = "  " + ", ".join("%s=%.4g" % kv for kv in sorted(counters.items())) if counters else ""
        if ref_ms is None:
            print("%-40s %12.3f %12s %8s%s" % (name, ours, "-", "-", extra))
        else:
            ratio = ours / ref_ms
            if name in SAVES and ratio > SAVE_GOAL:
                missed.append(name)
                extra += "  (missed: a save at most %.2fx)" % SAVE_GOAL
            print("%-40s %12.3f %12.3f %7.2fx%s" % (name, ours, ref_ms, ratio, extra))
    print("(ratio = ours / python; below 1 is faster; %d turns of %d runs each)" % (ROUNDS, PER_ROUND))
    print("(goal: the store's save at least %.0fx faster than Python's dump + fsync, ratio at most %.2fx: %s)"
          % (1 / SAVE_GOAL, SAVE_GOAL, "missed by " + ", ".join(missed) if missed else "met"))


def main(argv):
    if len(argv) == 3 and argv[1] == "make-doc":
        with open(argv[2], "w", encoding="utf-8") as f:
            json.dump(make_store_document(), f, ensure_ascii=False)
    elif len(argv) >= 5 and argv[1] == "run":
        run(argv[2], argv[3], argv[4], argv[5:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
