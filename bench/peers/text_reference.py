#!/usr/bin/env python3
"""The cleaning pipeline written plainly in Python with `re` (default options), as a peer to time against.

    text_reference.py make FILE [MB]   write a mixed corpus of about MB megabytes (default 1.9) of UTF-8
    text_reference.py time FILE [N]    clean FILE N times (default 5); print the best CPU seconds of one run

Only the standard library. The passes follow the documented rules one regular-expression substitution or
str.translate at a time; nothing is tuned.
"""
import re
import sys
import time

WS = ("\t\n\x0b\x0c\r\x1c\x1d\x1e\x1f \x85\xa0\u1680" + "".join(map(chr, range(0x2000, 0x200B))) +
      "\u2028\u2029\u202f\u205f\u3000")
SPACE_RUN = "[ \t\xa0\u2000-\u200a\u202f\u205f\u3000]+"
URL_BODY = "[^" + WS + "\u060c\u061b)\\]>\"'\xab\xbb\x00]+"
WORD_START = r"(?<!\w)"
PERSIAN = "\u0621-\u063a\u0641-\u064a\u0670-\u06d3"
ZWNJ = "\u200c"
SUFFIXES = ["هایمان", "هایتان", "هایشان", "هایی", "هایم", "هایت", "هایش", "ترین", "های", "تری", "مان", "تان",
            "شان", "ها", "تر", "ام", "ات", "اش"]

ARABIC = {0x064A: "ی", 0x0649: "ی", 0xFEEF: "ی", 0xFEF0: "ی", 0x0643: "ک", 0xFED9: "ک", 0xFEDA: "ک",
          0x0629: "ه", 0x06C0: "ه", 0xFEF5: "لا", 0xFEF7: "لا", 0xFEF9: "لا", 0xFEFB: "لا",
          0x0623: "ا", 0x0625: "ا", 0x0671: "ا", 0xFE83: "ا", 0xFE87: "ا", 0x0624: "و", 0x0626: "ی",
          0x0653: "", 0x0654: "", 0x066B: ".", 0x066C: "،", 0xFDF2: "الله"}
PERSIAN_DIGITS = {**{ord("0") + i: chr(0x06F0 + i) for i in range(10)},
                  **{0x0660 + i: chr(0x06F0 + i) for i in range(10)}}
BRACKETS = str.maketrans({"（": "(", "）": ")", "［": "[", "］": "]", "｛": "{", "｝": "}", "﴿": "(", "﴾": ")",
                          "〔": "[", "〕": "]"})
QUOTES = str.maketrans({"“": "«", "„": "«", "‹": "«", "‘": "«", "”": "»", "‟": "»", "›": "»", "’": "»"})

MARKDOWN_PROTECT = re.compile(r"\[[^\n]*?\]\([^\n]*?\)")
ANCHOR = re.compile(r"<a(?:[" + WS + r"][^>]*)?>(.*?)</a>", re.I | re.S)
AUTOLINK = re.compile(r"<https?://[^>]*>", re.I)
SCHEME = re.compile(WORD_START + r"(?i:https?|ftp)://" + URL_BODY)
WWW = re.compile(WORD_START + r"(?i:www\.)" + URL_BODY)
MAILTO = re.compile(WORD_START + r"(?i:mailto:)" + URL_BODY)
WEB = re.compile(WORD_START + r"(?i:(?:https?|ftp)://|www\.)" + URL_BODY)
PREFIX = re.compile("(?<![" + PERSIAN + "])(نمی|می|بی) +(?=[" + PERSIAN + "]{2})")
SUFFIX = re.compile("(?<=[" + PERSIAN + "]) +(" + "|".join(SUFFIXES) + ")(?![" + PERSIAN + "])")
ZWNJ_RUN = re.compile(ZWNJ + "{2,}")
ZWNJ_SPACES = re.compile(" *" + ZWNJ + " *")
SPACES = re.compile(SPACE_RUN)
BLANKS = re.compile(r"\n{3,}")
PUNCT_STEPS = [
    (re.compile(r"[ \t]+([،؛,;:!؟?%…])"), r"\1"),
    (re.compile(r"[ \t]+\.(?!\d)"), "."),
    (re.compile(r"([،؛,;!؟?])(?=[^\s،؛,;!؟?.)»\]}])"), r"\1 "),
    (re.compile(r"(?<!\d):(?=[^\s\d])"), ": "),
    (re.compile(r"(?<!\d)\.(?=[^\s\d.)»\]}])"), ". "),
    (re.compile(r"\([ \t]+"), "("),
    (re.compile(r"[ \t]+\)"), ")"),
    (re.compile(r"»[ \t]*«"), "» «"),
    (re.compile(r"«[ \t]+"), "«"),
    (re.compile(r"[ \t]+»"), "»"),
]


def protect(text, rx, store):
    def hold(m):
        store.append(m.group(0))
        return "\x00P%d\x00" % (len(store) - 1)
    return rx.sub(hold, text)


def restore(text, store):
    return re.sub("\x00P(\\d+)\x00", lambda m: store[int(m.group(1))], text) if store else text


def remove_raw_links(text):
    store = []
    text = protect(text, MARKDOWN_PROTECT, store)
    text = protect(text, ANCHOR, store)
    text = AUTOLINK.sub("", text)
    text = SCHEME.sub("", text)
    text = WWW.sub("", text)
    text = MAILTO.sub("", text)
    return restore(text, store)


def unify_quotes(text):
    text = text.translate(QUOTES)
    parts = text.split('"')
    out = [parts[0]]
    for i, part in enumerate(parts[1:]):
        out.append("«" if i % 2 == 0 else "»")
        out.append(part)
    return "".join(out)


def fix_zwnj(text):
    text = PREFIX.sub(lambda m: m.group(1) + ZWNJ, text)
    text = SUFFIX.sub(lambda m: ZWNJ + m.group(1), text)
    text = ZWNJ_RUN.sub(ZWNJ, text)
    return ZWNJ_SPACES.sub(ZWNJ, text)


def fix_punctuation_spacing(text):
    store = []
    text = protect(text, WEB, store)
    for rx, repl in PUNCT_STEPS:
        text = rx.sub(repl, text)
    return restore(text, store)


def process_text(text):
    text = remove_raw_links(text)
    text = text.translate(ARABIC)
    text = unify_quotes(text)
    text = text.translate(BRACKETS)
    text = fix_zwnj(text)
    text = text.translate(PERSIAN_DIGITS)
    text = SPACES.sub(" ", text)
    text = fix_punctuation_spacing(text)
    text = "\n".join(line.strip(WS) for line in text.split("\n"))
    text = BLANKS.sub("\n\n", text).strip("\n")
    return text.strip(WS)


PARAGRAPHS = [
    "گزارش شماره {n}: اين كتاب ها را مي توانيد از سايت https://example.com/books?id={n} دانلود كنيد ،"
    " يا به www.ketab.ir سر بزنيد . قيمت هر جلد 250,000 ريال و ۱۲ درصد تخفيف دارد !\n"
    "براي پرسش ها با ali.rezaei@mail.co.ir مكاتبه كنيد؛فايل report_{n}.pdf را هم ببينيد.\n",
    "نويسنده مي گويد : \"زبان فارسي زيباست\" و ما هم موافقيم 😀 (  نسخه v2.1  ) .\n"
    "[پيوند](http://a.ir/x) و <a href=\"http://b.ir\">اين صفحه</a> را بخوانيد\u200c\u200c . "
    "بزرگ ترين  كتابخانه ها در ساعت 9:30 باز مي شوند…\n\n\n",
    "جلسه هيئت مديره در تاريخ 1403/05/{d} برگزار شد و اعضا درباره بودجه سال آينده گفت وگو كردند .\n"
    "مصوبات جلسه به اين شرح است :بند اول، افزايش حقوق كاركنان به ميزان 20% ؛ بند دوم ،خريد تجهيزات .\n"
    "همه همكاران مي بايست تا پايان هفته گزارش هاي خود را ارسال كنند؛در غير اين صورت پرداخت ها به تعويق مي افتد.\n\n",
    "The quarterly report (version 3.{d}) is attached; see section 4.2 for details , and the summary below .\n"
    "Contact: support@example.org or call +98 21 8888 {n} between 9:00 and 17:00 .\n",
    "«  نقل قول  » و “ نقل ديگر ” در متن آمده اند ؛ همچنين （ پرانتز تمام عرض ） و ﴿ آيه ﴾ .\n"
    "تلفن : ٠٢١-٨٨٨٨٨٨٨٨ و كد پستي ١٢٣٤٥ ; شماره حساب 0123456789 .\n\n\n\n",
]


def make(path, megabytes):
    target = int(megabytes * 1_000_000)
    out, size, n = [], 0, 0
    while size < target:
        p = PARAGRAPHS[n % len(PARAGRAPHS)].format(n=n, d=n % 30 + 1)
        out.append(p)
        size += len(p.encode("utf-8"))
        n += 1
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "make":
        make(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1.9)
    elif len(sys.argv) >= 3 and sys.argv[1] == "time":
        with open(sys.argv[2], encoding="utf-8") as f:
            text = f.read()
        runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
        best = None
        for _ in range(runs):
            start = time.process_time()
            process_text(text)
            spent = time.process_time() - start
            best = spent if best is None else min(best, spent)
        print("%.4f" % (best or 0.0))
    elif len(sys.argv) >= 3 and sys.argv[1] == "clean":
        with open(sys.argv[2], encoding="utf-8") as f:
            sys.stdout.write(process_text(f.read()))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
