#!/usr/bin/env python3
"""Writes tests/data/text/matcher_golden.json: matching blocks and edit scripts of
difflib.SequenceMatcher(None, a, b, autojunk=False) for a set of sequence pairs.

Run from the repository root:  python3 scripts/golden/make_matcher_golden.py
Only the standard library is used; the output is deterministic (fixed random seed).
"""
import difflib
import json
import os
import random

OUT = os.path.join("tests", "data", "text", "matcher_golden.json")

ZWNJ = "\u200c"


def hand_picked():
    return [
        ("empty", "", ""),
        ("all deleted", "abc", ""),
        ("all inserted", "", "abc"),
        ("identical", "سلام دنیا", "سلام دنیا"),
        ("shifted", "abcd", "bcde"),
        ("crossing", "qabxcd", "abycdf"),
        ("earliest in a then b", " abcd", "abcd abcd"),
        ("repeats", "aaaaab", "abaaaa"),
        ("doc example", "private Thread currentThread;", "private volatile Thread currentThread;"),
        ("digits", "123", "\u06f1\u06f2\u06f3"),
        ("yeh kaf and digits", "\u0643\u062a\u0627\u0628 \u064a 25", "\u06a9\u062a\u0627\u0628 \u06cc \u06f2\u06f5"),
        ("zwnj", "\u06a9\u062a\u0627\u0628  \u0647\u0627", "\u06a9\u062a\u0627\u0628" + ZWNJ + "\u0647\u0627"),
        ("astral", "a\U0001F600b\U0001F601", "ab\U0001F600\U0001F601c"),
        ("long runs", "x" * 300 + "y" + "x" * 300, "x" * 301 + "z" + "x" * 299),
        ("no common", "abc", "xyz"),
    ]


def random_text(rng, alphabet, length):
    return "".join(rng.choice(alphabet) for _ in range(length))


def mutate(rng, text, alphabet, edits):
    chars = list(text)
    for _ in range(edits):
        op = rng.random()
        pos = rng.randrange(len(chars) + 1)
        if op < 0.35 and chars:
            del chars[min(pos, len(chars) - 1)]
        elif op < 0.7:
            chars.insert(pos, rng.choice(alphabet))
        elif chars:
            chars[min(pos, len(chars) - 1)] = rng.choice(alphabet)
    return "".join(chars)


def generated(rng):
    persian = "\u0627\u0628\u067e\u062a\u062b\u062c\u0686\u062d\u062e\u062f\u0630\u0631\u0632\u0698\u0633\u0634\u06a9\u06af\u0644\u0645\u0646\u0648\u0647\u06cc "
    alphabets = [
        ("ab", "two letters"),
        ("abcd \n", "small latin"),
        (persian + ZWNJ + "\u064a\u0643\u06f1\u06f2", "persian"),
        ("ab\U0001F600\U0001F44D ", "emoji"),
    ]
    cases = []
    for alphabet, label in alphabets:
        for n, length in enumerate((5, 40, 250, 900)):
            a = random_text(rng, alphabet, length)
            b = mutate(rng, a, alphabet, max(1, length // 10))
            cases.append((f"{label} {length} #{n}", a, b))
    # Scattered changes over a longer text, like digit and letter repair.
    a = random_text(rng, persian + "0123456789", 3000)
    b = "".join(
        {"0": "\u06f0", "1": "\u06f1", "\u0647": "\u0647", "\u06a9": "\u06a9"}.get(c, c) if rng.random() < 0.8 else c
        for c in a
    )
    cases.append(("scattered 3000", a, b))
    return cases


def token_cases():
    return [
        ("words", ["سلام", " ", "دنیا"], ["سلام", " ", "دنیای", " ", "من"]),
        ("lines", ["a\n", "b\n", "c\n", "b\n"], ["b\n", "c\n", "a\n", "b\n", "d"]),
    ]


def describe(name, a, b):
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    blocks = [list(block) for block in matcher.get_matching_blocks()]
    opcodes = [list(op) for op in matcher.get_opcodes()]
    changed = sum(max(i2 - i1, j2 - j1) for tag, i1, i2, j1, j2 in opcodes if tag != "equal")
    return {"name": name, "a": a, "b": b, "blocks": blocks, "opcodes": opcodes, "changed": changed}


def main():
    rng = random.Random(20261214)
    cases = [describe(*case) for case in hand_picked() + generated(rng)]
    tokens = [describe(*case) for case in token_cases()]
    # The documented example of find_longest_match.
    m = difflib.SequenceMatcher(None, " abcd", "abcd abcd", autojunk=False).find_longest_match(0, 5, 0, 9)
    data = {
        "generator": "scripts/golden/make_matcher_golden.py",
        "text_cases": cases,
        "token_cases": tokens,
        "longest_match": {"a": " abcd", "b": "abcd abcd", "range": [0, 5, 0, 9], "match": [m.a, m.b, m.size]},
    }
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    # One case per line keeps the file small and its diffs readable.
    def dumps(value):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":"))

    with open(OUT, "w", encoding="utf-8") as f:
        f.write("{\n")
        f.write(f' "generator":{dumps(data["generator"])},\n')
        f.write(f' "longest_match":{dumps(data["longest_match"])},\n')
        for key in ("text_cases", "token_cases"):
            f.write(f' "{key}":[\n')
            f.write(",\n".join("  " + dumps(case) for case in data[key]))
            f.write("\n ]" + ("," if key == "text_cases" else "") + "\n")
        f.write("}\n")
    print(f"wrote {OUT}: {len(cases)} text cases, {len(tokens)} token cases")


if __name__ == "__main__":
    main()
