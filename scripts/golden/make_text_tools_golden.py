#!/usr/bin/env python3
"""Writes tests/data/text/text_tools_golden.json: what Python's re and difflib give for the find-and-replace,
comparison and word-counter cases of the text tools.

- find: match count and replaced text (re.subn) for literal, whole-word, case and regular-expression searches
  with replacement templates, or "error" when re refuses the pattern or the template;
- diff: tokens compared with difflib.SequenceMatcher(None, a, b, autojunk=False): opcodes, added, removed and
  same token counts, similarity = round(100 * 2M / T) in exact arithmetic (halves to even);
- counter: words, sentences, paragraphs, lines, distinct words and the frequent words.

Run from the repository root:  python3 scripts/golden/make_text_tools_golden.py
Only the standard library is used; the output is deterministic.
"""
import difflib
import itertools
import json
import os
import re
from fractions import Fraction

OUT = os.path.join("tests", "data", "text", "text_tools_golden.json")

ZWNJ = "\u200c"
# Word characters, the Persian letters, the zero-width (non-)joiners and the combining marks of the Latin and
# Arabic blocks (re has no \p{M}; the cases below use no other marks).
NEIGHBOUR = "[\\w\u0300-\u036f\u0621-\u063a\u0641-\u064a\u064b-\u065f\u0670-\u06d3\u06d6-\u06ed\u200c\u200d]"


def python_pattern(find, regex, whole_word):
    pattern = find if regex else re.escape(find)
    if whole_word:
        pattern = "(?<!%s)(?:%s)(?!%s)" % (NEIGHBOUR, pattern, NEIGHBOUR)
    return pattern


# (name, text, find, replace, regex, whole_word, case_sensitive)
FIND_CASES = [
    ("literal dot", "a.b axb a.b", "a.b", "X", False, False, False),
    ("literal backslash replacement", "سلام دنیا", "دنیا", "\\n\\1", False, False, False),
    ("literal persian", "کتاب خوب، کتاب‌ها و کتابخانه", "کتاب", "دفتر", False, False, False),
    ("whole word with zwnj", "کتاب" + ZWNJ + "ها کتاب", "کتاب", "دفتر", False, True, False),
    ("whole word mi", "می" + ZWNJ + "رود و میز", "می", "X", False, True, False),
    ("whole word latin", "cat concat cat_s cats cat.", "cat", "dog", False, True, False),
    ("whole word digits", "12 123 ۱۲ 12", "12", "N", False, True, False),
    ("case insensitive", "Tavindo TAVINDO tavindo", "tavindo", "T", False, False, False),
    ("case sensitive", "Tavindo TAVINDO tavindo", "tavindo", "T", False, False, True),
    ("case greek", "ΣΑΣ σας", "σας", "x", False, False, False),
    ("regex digits unicode", "سال ۱۴۰۳ و 2024 و ٢٠٢٤", "\\d+", "<\\g<0>>", True, False, False),
    ("regex word class persian", "سلام دنیا! hello_1", "\\w+", "[\\g<0>]", True, False, False),
    ("regex groups swap", "علی رضایی، مریم احمدی", "(\\w+) (\\w+)", "\\2 \\1", True, False, False),
    ("regex named group", "2024-05-01", "(?P<y>\\d{4})-(?P<m>\\d\\d)-(?P<d>\\d\\d)", "\\g<d>/\\g<m>/\\g<y>", True, False, False),
    ("regex newline escape", "یک، دو، سه", "، ", "\\n", True, False, False),
    ("regex tab and backslash", "a-b", "-", "\\t\\\\", True, False, False),
    ("regex other escapes kept", "a-b", "-", "\\-\\&", True, False, False),
    ("regex octal", "x", "x", "\\101\\0", True, False, False),
    ("regex two digit group", "abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "\\11\\10", True, False, False),
    ("regex unmatched group", "ab", "(a)|(b)", "[\\2]", True, False, False),
    ("regex empty matches", "abxd", "x*", "-", True, False, False),
    ("regex empty at end", "سلام", "$", "!", True, False, False),
    ("regex empty between persian", "سلام", "", "-", True, False, False),
    ("regex lookbehind", "قیمت: 100 تومان و 200 ریال", "(?<=قیمت: )\\d+", "N", True, False, False),
    ("regex whole word", "کتاب" + ZWNJ + "ها کتاب کتابی", "کتاب\\w*", "X", True, True, False),
    ("regex case insensitive", "Hello HELLO", "hel+o", "x", True, False, False),
    ("regex boundary", "ab abc", "\\bab\\b", "x", True, False, False),
    ("regex astral", "a\U0001F600b\U0001F600", ".", "-", True, False, False),
    ("regex multiline dollar", "یک\nدو\n", "$", ";", True, False, False),
    ("regex dot no newline", "a\nb", ".+", "x", True, False, False),
    ("regex unicode escape", "سلام", "\\u0633", "s", True, False, False),
    ("invalid pattern paren", "abc", "(", "x", True, False, False),
    ("invalid pattern bracket", "abc", "[a", "x", True, False, False),
    ("bad template group", "abc", "(a)", "\\2", True, False, False),
    ("bad template group no match", "xyz", "(a)", "\\2", True, False, False),
    ("bad template escape", "abc", "a", "\\q", True, False, False),
    ("bad template trailing backslash", "abc", "a", "x\\", True, False, False),
    ("bad template unknown name", "abc", "(?P<n>a)", "\\g<m>", True, False, False),
    ("bad template name syntax", "abc", "(a)", "\\g<1a>", True, False, False),
    ("bad template missing angle", "abc", "(a)", "\\g1", True, False, False),
    ("bad template octal range", "abc", "a", "\\477", True, False, False),
]


def find_case(name, text, find, replace, regex, whole_word, case_sensitive):
    flags = 0 if case_sensitive else re.IGNORECASE
    out = {"name": name, "text": text, "find": find, "replace": replace, "regex": regex,
           "whole_word": whole_word, "case_sensitive": case_sensitive}
    try:
        compiled = re.compile(python_pattern(find, regex, whole_word), flags)
    except re.error:
        out["error"] = "pattern"
        return out
    out["count"] = sum(1 for _ in compiled.finditer(text))
    out["matches"] = [[m.start(), m.end()] for m in compiled.finditer(text)]
    repl = replace if regex else (lambda m: replace)
    try:
        result, n = compiled.subn(repl, text)
    except (re.error, IndexError):
        out["error"] = "template"
        return out
    out["result"] = result
    assert n == out["count"]
    return out


def tokens(text, mode):
    if mode == "char":
        return list(text)
    if mode == "line":
        return text.splitlines(keepends=True)
    return ["".join(g) for _, g in itertools.groupby(text, key=str.isspace)]


DIFF_CASES = [
    ("part example", "سلام دنیا", "سلام دنیای من", "word"),
    ("identical", "متن یکسان", "متن یکسان", "word"),
    ("both empty", "", "", "word"),
    ("first empty", "", "یک دو", "word"),
    ("second empty", "یک دو", "", "line"),
    ("words replaced", "من به مدرسه رفتم و کتاب خواندم", "من به دانشگاه رفتم و کتاب‌ها را خواندم", "word"),
    ("zwnj word", "کتاب ها", "کتاب" + ZWNJ + "ها", "word"),
    ("lines", "یک\nدو\nسه\n", "یک\nدوو\nسه\nچهار", "line"),
    ("line endings", "a\r\nb\rc\x0bd\x0ce\x1cf\x85g\u2028h\u2029i", "a\nb\rc\x0bd\x0ce\x1cf\x85g\u2028h\u2029i", "line"),
    ("chars", "سلام", "سلامت", "char"),
    ("chars digits", "123", "\u06f1\u06f23", "char"),
    ("chars astral", "a\U0001F600b", "ab\U0001F600", "char"),
    ("whitespace kinds", "a\u00a0b\u3000c", "a b c", "word"),
    ("separators 1c-1f", "a\x1fb", "a b", "word"),
    ("half down to even", "abcdefgh", "aijklmnp", "char"),
    ("half up to even", "abcdefgh", "abcijklm", "char"),
    ("repeated words", "و و و و", "و و", "word"),
    ("long", " ".join("کلمه%d" % (i % 7) for i in range(60)), " ".join("کلمه%d" % (i % 5) for i in range(55)), "word"),
]


def diff_case(name, a, b, mode):
    ta, tb = tokens(a, mode), tokens(b, mode)
    sm = difflib.SequenceMatcher(None, ta, tb, autojunk=False)
    added = removed = same = matched = 0
    ops = []
    for tag, a1, a2, b1, b2 in sm.get_opcodes():
        ops.append([tag, a1, a2, b1, b2])
        if tag == "equal":
            same += a2 - a1
            matched += a2 - a1
        if tag in ("delete", "replace"):
            removed += a2 - a1
        if tag in ("insert", "replace"):
            added += b2 - b1
    total = len(ta) + len(tb)
    similarity = 100 if total == 0 else round(Fraction(200 * matched, total))
    return {"name": name, "a": a, "b": b, "mode": mode, "tokens_a": ta, "tokens_b": tb, "opcodes": ops,
            "added": added, "removed": removed, "same": same, "similarity": similarity}


STOP_WORDS = set("از به در که را با این آن برای های ها است شد شده می هم یک تا بر اما اگر یا و بود کرد کند دارد "
                 "باید نیز روی همه خود ما من او".split())
EDGE = ".,،؛;:!؟?()[]{}«»\"'-—…"

COUNTER_CASES = [
    ("empty", ""),
    ("blank", "  \n\t "),
    ("sentences", "یک. دو! سه؟"),
    ("no marks", "متنی بدون نشانه"),
    ("mark runs", "واقعاً؟!! بله... خب"),
    ("paragraphs", "بند اول\nادامه\n\n  \nبند دوم\n\n\n\nبند سوم"),
    ("zwnj word", "می" + ZWNJ + "روم به خانه"),
    ("frequency", "کتاب «کتاب» کتاب، دفتر دفتر قلم ها های است کتاب‌خانه Book book BOOK ab ab ab"),
    ("distinct punctuation", "«سلام» سلام! (سلام) - — …"),
    ("many", " ".join(["واژه%d" % (i % 15) for i in range(201)])),
    ("astral", "😀😀😀 😀😀😀 ab"),
]


def counter_case(name, text):
    words = text.split()
    normalized = [w.strip(EDGE).lower() for w in words]
    normalized = [w for w in normalized if w]
    freq = {}
    for w in normalized:
        if len(w) >= 3 and w not in STOP_WORDS:
            freq[w] = freq.get(w, 0) + 1
    top = sorted(freq.items(), key=lambda kv: (-kv[1], kv[0]))[:12]
    return {
        "name": name,
        "text": text,
        "words": len(words),
        "chars": len(text),
        "chars_no_spaces": sum(1 for c in text if not c.isspace()),
        "sentences": sum(1 for piece in re.split(r"[.!؟?]+", text) if piece.strip()),
        "paragraphs": sum(1 for piece in re.split(r"\n\s*\n", text) if piece.strip()),
        "lines": sum(1 for line in text.split("\n") if line.strip()),
        "unique_words": len(set(normalized)),
        "reading_minutes": -(-len(words) // 200),
        "frequent": [[w, n] for w, n in top],
    }


def main():
    data = {
        "find": [find_case(*c) for c in FIND_CASES],
        "diff": [diff_case(*c) for c in DIFF_CASES],
        "counter": [counter_case(*c) for c in COUNTER_CASES],
    }
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
