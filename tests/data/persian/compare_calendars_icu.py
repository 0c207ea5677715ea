#!/usr/bin/python3
"""Full comparison of tavindo-cli's calendar conversions with ICU (Debian package python3-icu).

For every day of Jalali years 1 to 3000 it asks ICU's "persian" and "islamic-civil" calendars for the
date, Python's datetime for the proleptic Gregorian date, and compares with
  tavindo-cli date convert --from gregorian - --json   (Gregorian -> Jalali, Hijri)
  tavindo-cli date convert --from jalali - --json      (Jalali -> Gregorian, Hijri)
  tavindo-cli date convert --from hijri - --json       (Hijri -> Gregorian, Jalali)
Prints the number of days compared and every disagreement (at most 20 per direction); exit 1 on any.

Usage: compare_calendars_icu.py PATH/TO/tavindo-cli [FIRST_JALALI_YEAR LAST_JALALI_YEAR]
"""
import datetime
import json
import subprocess
import sys

import icu

ORDINAL_TO_JDN = 1721425
UNIX_EPOCH_JDN = 2440588


def icu_dates(first_year, last_year):
    gmt = icu.TimeZone.getGMT()
    persian = icu.Calendar.createInstance(gmt, icu.Locale("en@calendar=persian"))
    civil = icu.Calendar.createInstance(gmt, icu.Locale("en@calendar=islamic-civil"))
    persian.clear()
    persian.set(first_year, 0, 1)
    jdn = round(persian.getTime() / 86400) + UNIX_EPOCH_JDN  # PyICU works in seconds
    rows = []
    while True:
        seconds = (jdn - UNIX_EPOCH_JDN) * 86400.0
        persian.setTime(seconds)
        civil.setTime(seconds)
        jy = persian.get(icu.UCalendarDateFields.YEAR)
        if jy > last_year:
            break
        j = (jy, persian.get(icu.UCalendarDateFields.MONTH) + 1, persian.get(icu.UCalendarDateFields.DATE))
        era = civil.get(icu.UCalendarDateFields.ERA)
        hy = civil.get(icu.UCalendarDateFields.YEAR)
        h = (hy, civil.get(icu.UCalendarDateFields.MONTH) + 1, civil.get(icu.UCalendarDateFields.DATE))
        g = datetime.date.fromordinal(jdn - ORDINAL_TO_JDN)
        rows.append((jdn, j, (g.year, g.month, g.day), h, era))
        jdn += 1
    return rows


def run_cli(cli, calendar, dates):
    text = "".join(f"{y}/{m}/{d}\n" for (y, m, d) in dates)
    done = subprocess.run([cli, "date", "convert", "--from", calendar, "-", "--json"], input=text.encode(),
                          stdout=subprocess.PIPE, check=False)
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def compare(label, rows, results, keys):
    bad = 0
    for row, got in zip(rows, results):
        jdn, j, g, h, _ = row
        want = {"jalali": list(j), "gregorian": list(g), "hijri": list(h)}
        for key in keys:
            if got.get(key) != want[key]:
                bad += 1
                if bad <= 20:
                    print(f"{label}: JDN {jdn}: {key} is {got.get(key, got)} but ICU says {want[key]}")
                break
    if len(results) != len(rows):
        print(f"{label}: {len(results)} results for {len(rows)} dates")
        bad += 1
    print(f"{label}: {len(rows)} days, {bad} disagreements")
    return bad


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    cli = sys.argv[1]
    first, last = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (1, 3000)
    rows = icu_dates(first, last)
    # The Gregorian side must lie in years 1 to 9999 for the command line; Hijri only from its epoch on.
    greg_rows = [r for r in rows if 1 <= r[2][0] <= 9999]
    hijri_rows = [r for r in rows if r[4] == 0 and 1 <= r[3][0] <= 9999]
    bad = 0
    bad += compare("gregorian->jalali,hijri", greg_rows,
                   run_cli(cli, "gregorian", [r[2] for r in greg_rows]), ["jalali", "hijri"])
    bad += compare("jalali->gregorian,hijri", greg_rows,
                   run_cli(cli, "jalali", [r[1] for r in greg_rows]), ["gregorian", "hijri"])
    bad += compare("hijri->gregorian,jalali", hijri_rows,
                   run_cli(cli, "hijri", [r[3] for r in hijri_rows]), ["gregorian", "jalali"])
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
