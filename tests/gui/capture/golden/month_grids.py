#!/usr/bin/env python3
"""Writes month_grids.txt: each month of 2024-2030 as Python's calendar lays
it out with Sunday first (calendar.Calendar(6).monthdatescalendar), padded
to six rows with the weeks that follow.  One line per month:
"YYYY-MM first-shown last-shown rows-of-its-own"."""
import calendar
import datetime
import pathlib

lines = []
cal = calendar.Calendar(6)
for year in range(2024, 2031):
    for month in range(1, 13):
        weeks = cal.monthdatescalendar(year, month)
        own = len(weeks)
        while len(weeks) < 6:
            start = weeks[-1][-1] + datetime.timedelta(days=1)
            weeks.append([start + datetime.timedelta(days=i) for i in range(7)])
        lines.append(f"{year:04d}-{month:02d} {weeks[0][0].isoformat()} {weeks[-1][-1].isoformat()} {own}")
pathlib.Path(__file__).with_name("month_grids.txt").write_text("\n".join(lines) + "\n")
