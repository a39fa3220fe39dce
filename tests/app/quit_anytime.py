#!/usr/bin/env python3
"""Quits the whole program at random moments and looks at what it left.

Each run starts orvane_quit_program (the program as it ships over stand-ins
for the model, the backend and the credential store) in a private home on a
private X display and quits it: by SIGTERM during its start, during a first
start, or during a long job (the wrap-up's reflection with a model that never
answers, a sync cycle whose calls stall, Back up now, Download my data, a large
deck import, a dictation), or from inside by the tray's Quit, Delete all data
or the account deletion's erase of this computer.  Every run must end within
10 s of the quit with exit code 0 and no sanitizer report, and every store
file it leaves must read whole: each JSON file parses, each SQLite file passes
its integrity check, what the run saved before the quit is there (the seeded
day, the capture the driver added) and, after a wipe, none of it is.

A start is quit too while the question a damaged store brings up is on
screen: an unreadable profile.json reads as a profile never set up, so the
maker's note or the setup window opens; the damaged file must be kept aside
byte for byte.  A quit during a start (or that question) must be honoured
within 5 s, and a run whose run marker was claimed must leave it as a
normal quit does: no run.marker, and last_exit.json saying it completed.

ORVANE_QUIT_RUNS sets how many quits (default 10), ORVANE_QUIT_SEED the seed
(printed, so a failure can be run again), ORVANE_QUIT_PARALLEL how many run
at once (default 3), ORVANE_QUIT_KINDS which kinds of run (comma-separated
among startup, first, damaged and the jobs; default all).  Skips (77)
without Xvfb.
"""
import datetime
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

PROGRAM = os.path.abspath(sys.argv[1])
RUNS = int(os.environ.get("ORVANE_QUIT_RUNS", "10"))
SEED = int(os.environ.get("ORVANE_QUIT_SEED", str(random.randrange(1 << 30))))
PARALLEL = int(os.environ.get("ORVANE_QUIT_PARALLEL", "3"))
QUIT_LIMIT_S = 10.0
START_QUIT_LIMIT_S = 5.0
JOB_LIMIT_S = 90.0
GOAL = "Ship the quarterly report"
JOBS = ["none", "reflection", "sync", "backup", "export", "deck", "dictation"]
HOWS = ["sigterm", "tray", "wipe", "signout"]
# The start's own kinds: quit by SIGTERM while the program comes up, comes
# up for the first time, or asks its question about a damaged store.
STARTS = ["startup", "first", "damaged"]
KINDS = [k for k in os.environ.get("ORVANE_QUIT_KINDS", "").split(",") if k]
# Half a profile.json, as a write cut off part way leaves it.
DAMAGED_PROFILE = b'{"profile": {"onboarding_completed": true, "display_na'
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "WARNING: ThreadSanitizer", "ERROR: LeakSanitizer")


def say(text):
    print(text, flush=True)


def have(tool):
    return shutil.which(tool) is not None


class Session:
    """The private X display (with openbox) and, when the tools are there,
    a private sound server whose microphone hears silence."""

    def __init__(self, tmp):
        self.procs = []
        self.env = {}
        rfd, wfd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        self.procs.append(xvfb)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            display += chunk
        os.close(rfd)
        self.env["DISPLAY"] = ":" + display.decode().strip()
        if have("openbox"):
            # A home of its own: openbox writes its log under it.
            wm_home = os.path.join(tmp, "openbox-home")
            os.makedirs(wm_home)
            wm_env = {**os.environ, **self.env, "HOME": wm_home, "XDG_CACHE_HOME": os.path.join(wm_home, ".cache"),
                      "XDG_CONFIG_HOME": os.path.join(wm_home, ".config")}
            self.procs.append(subprocess.Popen(["openbox"], env=wm_env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(0.5)
        self.sound = False
        plugin = any(os.path.exists(os.path.join(d, "alsa-lib", "libasound_module_pcm_pulse.so"))
                     for d in ("/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"))
        if have("pulseaudio") and have("pactl") and plugin:
            run_dir = os.path.join(tmp, "pulse-run")
            os.makedirs(run_dir, mode=0o700)
            sock = os.path.join(tmp, "pulse.sock")
            penv = {**os.environ, "XDG_RUNTIME_DIR": run_dir, "HOME": tmp, "PULSE_SERVER": "unix:" + sock}
            penv.pop("PULSE_COOKIE", None)
            self.procs.append(subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                 "--use-pid-file=no", "-L", f"module-native-protocol-unix socket={sock} auth-anonymous=1",
                 "-L", "module-null-sink sink_name=feed",
                 "-L", "module-remap-source master=feed.monitor source_name=virtmic"],
                env=penv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            for _ in range(100):
                if subprocess.run(["pactl", "info"], env=penv, capture_output=True).returncode == 0:
                    subprocess.run(["pactl", "set-default-source", "virtmic"], env=penv, capture_output=True)
                    self.sound = True
                    self.env["PULSE_SERVER"] = "unix:" + sock
                    break
                time.sleep(0.1)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def private_env(home_root, session):
    env = dict(os.environ)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "ORVANE_QUIT_ROOT"):
        env.pop(name, None)
    env.update(session.env)
    env.update({
        "HOME": os.path.join(home_root, "home"),
        "XDG_DATA_HOME": os.path.join(home_root, "share"),
        "XDG_CONFIG_HOME": os.path.join(home_root, "config"),
        "XDG_RUNTIME_DIR": os.path.join(home_root, "run"),
        "ORVANE_NO_SYSTEM_CHANGES": "1",
        "ZUVEVE_SENTRY_DSN": "",
    })
    return env


def make_home(home_root):
    for sub in ("home", "share", "config"):
        os.makedirs(os.path.join(home_root, sub), exist_ok=True)
    os.makedirs(os.path.join(home_root, "run"), mode=0o700, exist_ok=True)
    return os.path.join(home_root, "share", "Vardenne")


def make_template(tmp, session):
    """A data folder a person has used: setup done, today's list begun."""
    home_root = os.path.join(tmp, "template")
    root = make_home(home_root)
    env = private_env(home_root, session)
    env["QT_QPA_PLATFORM"] = "offscreen"
    subprocess.run([PROGRAM, "--selftest"], env=env, capture_output=True, timeout=300)
    data = os.path.join(root, "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "profile.json"), "w") as f:
        json.dump({"profile": {"onboarding_completed": True, "display_name": "Sam"}, "memory": []}, f)
    today = datetime.date.today().isoformat()
    day = {"id": "d1", "date": today, "main_goal": GOAL, "status": "active",
           "tasks": [{"id": "t1", "title": "Outline the report", "status": "pending"}]}
    with open(os.path.join(data, "missions.json"), "w") as f:
        json.dump({"missions": {today: day}}, f)
    version = ""
    try:
        with open(os.path.join(root, "logs", "app.log"), errors="replace") as f:
            for line in f:
                m = re.search(r"Orvane ([0-9][0-9.]*) started", line)
                if m:
                    version = m.group(1)
    except OSError:
        pass
    config_path = os.path.join(root, "config.json")
    with open(config_path) as f:
        doc = json.load(f)
    if version:
        doc.setdefault("state", {})["last_changelog_seen_version"] = version
    with open(config_path, "w") as f:
        json.dump(doc, f, indent=2)
    shutil.rmtree(os.path.join(root, "logs"), ignore_errors=True)
    return home_root


def plan(rng, jobs):
    """Every kind of start, job and way to quit comes early; the rest is drawn."""
    cases = [(kind, "sigterm") for kind in STARTS]
    cases += [(job, HOWS[k % len(HOWS)]) for k, job in enumerate(jobs)]
    cases += [("none", how) for how in HOWS[1:]]
    kinds = STARTS + jobs
    if KINDS:
        cases = [c for c in cases if c[0] in KINDS]
        kinds = [k for k in kinds if k in KINDS]
    rng.shuffle(cases)
    while len(cases) < RUNS:
        kind = rng.choice(kinds)
        cases.append((kind, "sigterm" if kind in STARTS else rng.choice(HOWS)))
    return cases[:RUNS]


def store_faults(root, wiped, expected, seeded=True):
    faults = []
    names = set()
    for dirpath, _, files in os.walk(root):
        for name in files:
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            names.add(rel)
            if name.endswith(".json"):
                try:
                    with open(path, "rb") as f:
                        json.loads(f.read().decode("utf-8"))
                except Exception as e:  # noqa: BLE001 - any failure to read is the fault
                    faults.append(f"{rel} does not read as JSON ({type(e).__name__}: {e})")
            elif name.endswith((".db", ".sqlite", ".sqlite3")):
                try:
                    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
                    verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
                    db.close()
                    if verdict != "ok":
                        faults.append(f"{rel} fails its integrity check: {verdict}")
                except sqlite3.Error as e:
                    faults.append(f"{rel} does not open as SQLite ({e})")

    def text_of(rel):
        try:
            with open(os.path.join(root, rel), errors="replace") as f:
                return f.read()
        except OSError:
            return None

    # How the run ended, as the next start reads it: a claimed marker is
    # given back and the exit record says the way out completed.
    if not wiped:
        if os.path.exists(os.path.join(root, "logs", "run.marker")):
            faults.append("the run marker was left behind (the next start reads a run that never got out)")
        last_exit = text_of(os.path.join("logs", "last_exit.json"))
        if last_exit is not None:
            try:
                if json.loads(last_exit).get("completed") is not True:
                    faults.append(f"last_exit.json does not say the way out completed ({last_exit.strip()})")
            except ValueError:
                pass  # reported with the other JSON files above

    missions = text_of(os.path.join("data", "missions.json"))
    captures = text_of(os.path.join("data", "brain_dump.json"))
    if wiped:
        if missions is not None and GOAL in missions:
            faults.append("the wipe left today's list behind")
        if captures is not None and expected and expected in captures:
            faults.append("the wipe left the capture behind")
    elif seeded:
        if missions is None or GOAL not in missions:
            faults.append("today's list is gone from missions.json")
        if expected and (captures is None or expected not in captures):
            faults.append(f"brain_dump.json lost the capture saved before the quit ({expected!r})")
    return faults


def one_run(index, kind, how, delay_ms, tmp, template, session):
    home_root = os.path.join(tmp, f"run{index}")
    if kind == "first":
        root = make_home(home_root)
    else:
        shutil.copytree(template, home_root, symlinks=True)
        root = os.path.join(home_root, "share", "Vardenne")
    if kind == "damaged":
        with open(os.path.join(root, "data", "profile.json"), "wb") as f:
            f.write(DAMAGED_PROFILE)
        # Every other such run has seen the maker's note before, so the
        # setup window is the question on screen rather than the note.
        if index % 2:
            config_path = os.path.join(root, "config.json")
            with open(config_path) as f:
                doc = json.load(f)
            doc.setdefault("state", {})["feedback_welcome_shown"] = True
            with open(config_path, "w") as f:
                json.dump(doc, f, indent=2)
    env = private_env(home_root, session)
    # The damaged store's run waits, like a job, for its question to be up.
    job = {"startup": "none", "first": "none", "damaged": "question"}.get(kind, kind)
    timed_start = kind in ("startup", "first")
    if not timed_start:
        env.update({"ORVANE_QUIT_ROOT": root, "ORVANE_QUIT_JOB": job, "ORVANE_QUIT_HOW": how,
                    "ORVANE_QUIT_AFTER_MS": str(delay_ms), "ORVANE_QUIT_RUN": str(index)})
    limit = START_QUIT_LIMIT_S if kind in STARTS else QUIT_LIMIT_S
    err_path = os.path.join(home_root, "err.txt")
    label = f"run {index}: {kind} by {how} {delay_ms} ms in"
    events = {}
    expected = []
    lines = []
    with open(err_path, "wb") as err:
        started_at = time.monotonic()
        proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=err, stdin=subprocess.DEVNULL)

        def read():
            for raw in proc.stdout:
                line = raw.decode("utf-8", "replace").rstrip("\n")
                lines.append(line)
                now = time.monotonic()
                if line.startswith("quit run: expect brain_dump.json holds "):
                    expected.append(line[len("quit run: expect brain_dump.json holds "):])
                elif line == "quit run: job started":
                    events.setdefault("started", now)
                elif line.startswith("quit run: quitting by "):
                    events.setdefault("quit", now)
                    events["from_inside"] = True
                elif line.startswith("quit run: FAILED"):
                    events.setdefault("failed", line)

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        faults = []
        if timed_start:
            # Anywhere in the first seconds: before the window, while the
            # maker's note or the wizard is up, once the day has begun.
            time.sleep(delay_ms / 1000.0)
            events["quit"] = time.monotonic()
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
        else:
            while proc.poll() is None and "started" not in events and "failed" not in events:
                if time.monotonic() - started_at > JOB_LIMIT_S:
                    break
                time.sleep(0.02)
            if "failed" in events:
                faults.append(events["failed"])
            elif "started" not in events and proc.poll() is None:
                faults.append("the job never started")
            if how == "sigterm" or faults:
                if "started" in events:
                    time.sleep(max(0.0, events["started"] + delay_ms / 1000.0 - time.monotonic()))
                events["quit"] = time.monotonic()
                if proc.poll() is None:
                    proc.send_signal(signal.SIGTERM)
            else:
                until = time.monotonic() + JOB_LIMIT_S
                while proc.poll() is None and "quit" not in events and time.monotonic() < until:
                    time.sleep(0.02)
                if "quit" not in events:
                    faults.append("the in-process quit never came")
                    events["quit"] = time.monotonic()
                    if proc.poll() is None:
                        proc.send_signal(signal.SIGTERM)
        quit_at = events["quit"]
        try:
            rc = proc.wait(max(0.1, quit_at + QUIT_LIMIT_S - time.monotonic()))
        except subprocess.TimeoutExpired:
            faults.append(f"still running {QUIT_LIMIT_S:.0f} s after the quit")
            proc.kill()
            rc = proc.wait()
        took = time.monotonic() - quit_at
        if took > limit and took <= QUIT_LIMIT_S:
            faults.append(f"ended {took:.2f} s after the quit, more than {limit:.0f} s")
        reader.join(5)
    # A signal that comes before the program has begun (no log yet) ends
    # it as a signal does: nothing of it was there to save.
    began = os.path.exists(os.path.join(root, "logs", "app.log")) or not timed_start
    if rc != 0 and not (rc == -signal.SIGTERM and not began):
        faults.append(f"ended with {rc}")
    with open(err_path, errors="replace") as f:
        err_text = f.read()
    for mark in SANITIZER_MARKS:
        if mark in err_text:
            faults.append(f"sanitizer report: {mark}")
    wiped = how in ("wipe", "signout") and events.get("from_inside", False)
    faults += store_faults(root, wiped, expected[0] if expected else "", seeded=kind != "first")
    if kind == "damaged":
        try:
            with open(os.path.join(root, "data", "profile.json.bad"), "rb") as f:
                if f.read() != DAMAGED_PROFILE:
                    faults.append("profile.json.bad does not hold the damaged file as it was")
        except OSError:
            faults.append("the damaged profile.json was not kept aside as profile.json.bad")
    left = ""
    log_path = os.path.join(root, "logs", "app.log")
    if os.path.exists(log_path):
        with open(log_path, errors="replace") as f:
            for line in f:
                m = re.search(r"Quit: \d+ thread\(s\) still running \((.*)\)", line)
                if m:
                    left = m.group(1)
    if faults:
        say(f"FAILED {label}: " + "; ".join(faults))
        say("  its output: " + " | ".join(lines[-12:]))
        err_lines = err_text.strip().splitlines()
        report = [i for i, ln in enumerate(err_lines) if any(m in ln for m in SANITIZER_MARKS)]
        # A sanitizer's report from its first line; otherwise the end.
        tail = err_lines[report[0]:report[0] + 40] if report else err_lines[-25:]
        if tail:
            say("  its errors:\n    " + "\n    ".join(tail))
        if os.path.exists(log_path):
            with open(log_path, errors="replace") as f:
                say("  its log's end:\n    " + "\n    ".join(f.read().splitlines()[-15:]))
    else:
        boxes = [ln[len("quit run: "):] for ln in lines if ln.startswith(("quit run: box ", "quit run: asked "))]
        say(f"ok {label}: ended {took:.2f} s after the quit"
            + (f", leaving {left} to the process's end" if left else "")
            + (f" ({'; '.join(boxes)})" if boxes else ""))
    shutil.rmtree(home_root, ignore_errors=True)
    return (not faults, took, kind, how)


def wait_out_midnight(margin=90):
    """The template plants today's mission and the checks read the day back:
    a run begun just before local midnight waits for the new day first."""
    now = datetime.datetime.now()
    midnight = datetime.datetime.combine(now.date() + datetime.timedelta(days=1), datetime.time())
    left = (midnight - now).total_seconds()
    if left <= margin:
        say(f"local midnight is {left:.0f} s away: waiting for the new day before the run")
        time.sleep(left + 1)


def main():
    if not have("Xvfb"):
        say("skipping: Xvfb not installed")
        return 77
    wait_out_midnight()
    rng = random.Random(SEED)
    say(f"quit anytime: {RUNS} quits, seed {SEED}, {PARALLEL} at once")
    tmp = tempfile.mkdtemp(prefix="orvane-quit-")
    session = None
    try:
        session = Session(tmp)
        jobs = [j for j in JOBS if j != "dictation" or session.sound]
        if not session.sound:
            say("no private sound server here: the dictation runs are left out")
        template = make_template(tmp, session)
        cases = plan(rng, jobs)
        starts = {"startup": (0, 5000), "first": (0, 7000)}
        work = []
        for i, (kind, how) in enumerate(cases):
            lo, hi = starts.get(kind, (0, 1500))
            work.append((i, kind, how, rng.randint(lo, hi)))
        with ThreadPoolExecutor(max_workers=PARALLEL) as pool:
            results = list(pool.map(lambda w: one_run(*w, tmp, template, session), work))
        passed = sum(1 for r in results if r[0])
        failed = len(results) - passed
        slowest = max((r[1] for r in results), default=0.0)
        say(f"slowest end after a quit: {slowest:.2f} s")
        in_start = [r[1] for r in results if r[2] in STARTS]
        if in_start:
            say(f"slowest end after a quit during a start: {max(in_start):.2f} s")
        say(f"{passed} passed, {failed} failed")
        return 0 if failed == 0 else 1
    finally:
        if session:
            session.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
