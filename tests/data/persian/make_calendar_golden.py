#!/usr/bin/env python3
"""Writes calendar_golden.tsv: sampled days in the three calendars, computed independently of the
program's own conversions.

- Gregorian <-> day number: Python's datetime (date.toordinal); JDN = ordinal + 1721425.
- Jalali: the 33-year arithmetic cycle, a year y being leap when (25*y + 11) mod 33 < 8; years are laid
  out by counting year lengths from a known new year (1 Farvardin 1404 = 21 March 2025).
- Tabular Hijri: the 30-year cycle with leap years 2, 5, 7, 10, 13, 16, 18, 21, 24, 26, 29; months of
  30 and 29 days alternating, the twelfth 30 days in a leap year; 1 Muharram 1 = JDN 1948440.
  Years are laid out by counting, not by a closed formula.

Columns: jdn, jalali y m d, gregorian y m d, hijri y m d, weekday (Monday = 0).
Usage: make_calendar_golden.py > calendar_golden.tsv
"""
import datetime
import sys

ORDINAL_TO_JDN = 1721425


def jalali_leap(y):
    return (25 * y + 11) % 33 < 8


def jalali_year_starts(first, last):
    """JDN of 1 Farvardin for every year first..last, by counting from 1404."""
    anchor = datetime.date(2025, 3, 21).toordinal() + ORDINAL_TO_JDN
    starts = {1404: anchor}
    for y in range(1404, last + 1):
        starts[y + 1] = starts[y] + (366 if jalali_leap(y) else 365)
    for y in range(1404, first - 1, -1):
        starts[y - 1] = starts[y] - (366 if jalali_leap(y - 1) else 365)
    return starts


def jalali_month_length(y, m):
    if m <= 6:
        return 31
    if m <= 11:
        return 30
    return 30 if jalali_leap(y) else 29


HIJRI_LEAP = {2, 5, 7, 10, 13, 16, 18, 21, 24, 26, 29}


def hijri_leap(y):
    return (y - 1) % 30 + 1 in HIJRI_LEAP


def hijri_month_length(y, m):
    if m == 12 and hijri_leap(y):
        return 30
    return 30 if m % 2 == 1 else 29


def hijri_year_starts(last):
    starts = {1: 1948440}
    for y in range(1, last + 1):
        starts[y + 1] = starts[y] + (355 if hijri_leap(y) else 354)
    return starts


def locate(jdn, year_starts, month_length, first_year):
    y = first_year
    # year_starts is dense; step to the year holding jdn
    lo, hi = min(year_starts), max(year_starts)
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if year_starts[mid] <= jdn:
            lo = mid
        else:
            hi = mid - 1
    y = lo
    day = jdn - year_starts[y]
    m = 1
    while day >= month_length(y, m):
        day -= month_length(y, m)
        m += 1
    return y, m, day + 1


def main():
    jalali_starts = jalali_year_starts(1, 3001)
    first_jdn = jalali_starts[1]
    last_jdn = jalali_starts[3001] - 1
    hijri_starts = hijri_year_starts(3200)
    days = set(range(first_jdn, last_jdn + 1, 523))  # a spread over Jalali years 1 to 3000
    for y in (1, 2, 1398, 1399, 1400, 1402, 1403, 1404, 1407, 1408, 1409, 3000):
        for d in (-1, 0, 1, 365, 366):
            days.add(jalali_starts[y] + d)
    for y in (1, 1445, 1446, 1447, 2000):
        for d in (-1, 0, 354):
            days.add(hijri_starts[y] + d)
    days.update((2451545, 1948440, 1948439))
    days.update(range(jalali_starts[1403] - 40, jalali_starts[1403] + 40))
    out = sys.stdout
    for jdn in sorted(days):
        if jdn < first_jdn or jdn > last_jdn:
            continue
        g = datetime.date.fromordinal(jdn - ORDINAL_TO_JDN)
        jy, jm, jd = locate(jdn, jalali_starts, jalali_month_length, 1)
        if jdn >= 1948440:
            hy, hm, hd = locate(jdn, hijri_starts, hijri_month_length, 1)
        else:
            # before the Hijri epoch: count years backwards
            y, start = 0, 1948440
            while True:
                start -= 355 if hijri_leap(y) else 354
                if start <= jdn:
                    break
                y -= 1
            day = jdn - start
            m = 1
            while day >= hijri_month_length(y, m):
                day -= hijri_month_length(y, m)
                m += 1
            hy, hm, hd = y, m, day + 1
        out.write(f"{jdn}\t{jy}\t{jm}\t{jd}\t{g.year}\t{g.month}\t{g.day}\t{hy}\t{hm}\t{hd}\t{g.weekday()}\n")


if __name__ == "__main__":
    main()
