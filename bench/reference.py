#!/usr/bin/env python3
"""Python references for the benchmarks of orvane_bench.

  reference.py make-doc OUT          writes the large store document
  reference.py report RESULTS DOC    prints each benchmark's median beside
                                     its Python reference (median) as a ratio

A benchmark finds its reference by its name in REFERENCES (the name without
the aggregate suffix, e.g. "BM_WriteTextAtomic/plain").  Benchmarks without
one are printed without a ratio.
"""
import json
import os
import statistics
import sys
import time

REPEATS = 15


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


def store_write(doc, workdir):
    """json.dumps of the document, written to a temporary file, fsynced and
    renamed over the target: what a store save does."""
    path = os.path.join(workdir, "missions-reference.json")

    def once():
        text = json.dumps(doc, indent=2, ensure_ascii=False)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)

    return once


def config_write(doc, workdir):
    """json.dumps of the default configuration (ASCII, indent 2) with one
    changed key, written, fsynced and renamed: what a config set does."""
    with open(os.path.join(workdir, "config_defaults.json"), encoding="utf-8") as f:
        tree = json.load(f)
    path = os.path.join(workdir, "config-reference.json")
    counter = [0]

    def once():
        counter[0] += 1
        tree.setdefault("state", {})["bench_counter"] = counter[0]
        text = json.dumps(tree, indent=2, ensure_ascii=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="ascii") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)

    return once


REFERENCES = {
    "BM_ConfigSet": config_write,
    "BM_WriteTextAtomic/plain": store_write,
    "BM_WriteTextAtomic/encrypted": store_write,
}


def median_ms(fn):
    fn()  # warm up
    times = []
    for _ in range(REPEATS):
        t = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t) * 1000.0)
    return statistics.median(times)


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[unit]


def report(results_path, doc_path):
    with open(results_path, encoding="utf-8") as f:
        results = json.load(f)
    with open(doc_path, encoding="utf-8") as f:
        doc = json.load(f)
    workdir = os.path.dirname(os.path.abspath(results_path))
    rows = []
    for b in results["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        for suffix in ("/real_time", "/process_time"):
            name = name.replace(suffix, "")
        ours = to_ms(b["real_time"], b.get("time_unit", "ns"))
        ref = REFERENCES.get(name)
        ref_ms = median_ms(ref(doc, workdir)) if ref else None
        rows.append((name, ours, ref_ms))
    print()
    print("%-40s %12s %12s %8s" % ("benchmark (median)", "ours ms", "python ms", "ratio"))
    for name, ours, ref_ms in rows:
        if ref_ms is None:
            print("%-40s %12.3f %12s %8s" % (name, ours, "-", "-"))
        else:
            print("%-40s %12.3f %12.3f %7.2fx" % (name, ours, ref_ms, ours / ref_ms))
    print("(ratio = ours / python; below 1 is faster)")


def main(argv):
    if len(argv) == 3 and argv[1] == "make-doc":
        with open(argv[2], "w", encoding="utf-8") as f:
            json.dump(make_store_document(), f, ensure_ascii=False)
    elif len(argv) == 4 and argv[1] == "report":
        report(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
