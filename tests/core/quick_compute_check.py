#!/usr/bin/env python3
"""Compares try_compute with Python's own evaluation of random arithmetic.

Python 3's operators have the semantics the quick compute box promises
(exact whole numbers, true division, floor division, a remainder with the
divisor's sign, right-grouping powers that bind tighter than a unary minus),
so each random expression is evaluated here and formatted by the box's rule,
then the probe program's answers must match line for line.

usage: quick_compute_check.py PROBE [COUNT] [SEED]
"""
import math
import random
import subprocess
import sys


def fmt(v):
    if isinstance(v, complex):
        return None
    if isinstance(v, float):
        if not math.isfinite(v):
            return None
        if v.is_integer():
            return str(int(v))
    try:
        r = round(v, 4)
        return format(r, "g") if isinstance(r, float) else format(float(r), "g")
    except OverflowError:
        return None


def expected(expr):
    try:
        return fmt(eval(expr, {"__builtins__": {}}, {}))
    except (ZeroDivisionError, OverflowError, ValueError, TypeError):  # TypeError: a complex number met an operator it lacks
        return None


class Gen:
    def __init__(self, rng):
        self.r = rng

    def sp(self):
        return self.r.choice(["", "", "", " ", "  "])

    def number(self):
        r = self.r
        k = r.random()
        if k < 0.55:
            return str(r.randint(0, 999))
        whole = str(r.randint(0, 99))
        frac = str(r.randint(0, 999))
        return r.choice([whole + "." + frac, "." + frac, whole + ".", whole + "." + frac])

    def atom(self, depth):
        if depth > 0 and self.r.random() < 0.25:
            return "(" + self.sp() + self.sum(depth - 1) + self.sp() + ")"
        return self.number()

    def exponent(self):
        r = self.r
        e = r.choice([str(r.randint(0, 4)), "0.5", "1.5", str(r.randint(0, 3)) + ".0"])
        if r.random() < 0.25:
            e = "-" + e
        return e

    def factor(self, depth):
        r = self.r
        if r.random() < 0.15:
            return r.choice(["-", "+"]) + self.sp() + self.factor(depth)
        a = self.atom(depth)
        if r.random() < 0.15:
            return a + self.sp() + "**" + self.sp() + self.exponent()
        return a

    def term(self, depth):
        out = self.factor(depth)
        for _ in range(self.r.randint(0, 2)):
            out += self.sp() + self.r.choice(["*", "/", "//", "%"]) + self.sp() + self.factor(depth)
        return out

    def sum(self, depth):
        out = self.term(depth)
        for _ in range(self.r.randint(0, 2)):
            out += self.sp() + self.r.choice(["+", "-"]) + self.sp() + self.term(depth)
        return out

    def expression(self):
        while True:
            e = self.sum(2)
            if any(c in e for c in "+-*/%"):
                return e


def main():
    probe = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261216
    gen = Gen(random.Random(seed))
    exprs = [gen.expression() for _ in range(count)]
    out = subprocess.run([probe], input="\n".join(exprs) + "\n", capture_output=True, text=True, check=True)
    answers = out.stdout.split("\n")[: len(exprs)]
    failed = 0
    for e, got in zip(exprs, answers):
        want = expected(e)
        want = "-" if want is None else want
        if got != want:
            failed += 1
            print(f"MISMATCH {e!r}: try_compute {got!r}, Python {want!r}")
    print(f"{count - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
