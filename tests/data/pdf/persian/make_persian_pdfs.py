#!/usr/bin/env python3
"""Makes the Persian PDFs that the text-extraction tests read, with real producers (run once by hand; the
PDFs are committed, so the tests need neither producer).

    apt-get install --no-install-recommends libreoffice-writer-nogui texlive-xetex
    python3 make_persian_pdfs.py /path/to/Vazirmatn-Regular.ttf

Each PDF holds the lines of sample.txt, one paragraph each, set right to left:
  libreoffice-vazirmatn.pdf  LibreOffice Writer (a flat ODT converted with soffice), font Vazirmatn
  libreoffice-dejavu.pdf     the same with DejaVu Sans
  libreoffice-justified.pdf  justified.txt as one justified paragraph in DejaVu Sans: LibreOffice stretches
                             the lines with kashidas (glyphs without a character) and wider gaps
  xetex-vazirmatn.pdf        plain XeTeX (\\beginR … \\endR), font Vazirmatn
  xetex-dejavu.pdf           the same with DejaVu Sans
  xetex-vazirmatn-unmapped.pdf  xetex-vazirmatn.pdf without its ToUnicode map (needs qpdf): no glyph has a
                             character of its own, as in PDFs whose producer left the map out
The lines cover word spaces, zero-width non-joiners, brackets and quotes, lam-alef, a line mixing Persian and
Latin words, and Persian and European digits.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
Z = "\u200c"
LINES = [
    "این نامه برای اطلاع شما نوشته شده است.",
    f"نرم{Z}افزار تاویندو می{Z}تواند کتاب{Z}ها را مرتب کند.",
    "متن «داخل گیومه» و (داخل پرانتز) و [کروشه] اینجاست.",
    f"سلام و احوال{Z}پرسی؛ لطفاً الان بالا بیایید.",
    "نسخه LibreOffice 7.4 و XeTeX روی Debian 12 نصب شد.",
    "شماره ۱۲۳۴ در تاریخ ۱۴۰۲/۰۵/۱۷ و مبلغ 2500 ریال",
    f"آن{Z}ها آمده{Z}اند و گفته{Z}اند که همه{Z}چیز آماده است.",
]
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
JUSTIFIED = (f"این یک متن آزمایشی بلند است که برای بررسی تراز دوطرفه نوشته شده و کلمه{Z}های زیادی دارد؛ "
             f"نرم{Z}افزار باید فاصله{Z}ها را درست بخواند (حتی در خط{Z}های کشیده) و «نقل{Z}قول» را هم. ") * 4


def fodt(family, lines=LINES, align="start"):
    paras = "".join(f'<text:p text:style-name="P1">{escape(line)}</text:p>\n' for line in lines)
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="{family}" svg:font-family="{family}"/></office:font-face-decls>
<office:automatic-styles>
 <style:style style:name="P1" style:family="paragraph">
  <style:paragraph-properties fo:text-align="{align}" style:writing-mode="rl-tb" fo:margin-bottom="0.2cm"/>
  <style:text-properties style:font-name="{family}" fo:font-size="14pt" style:font-name-complex="{family}"
   style:font-size-complex="14pt" style:language-complex="fa" style:country-complex="IR"/>
 </style:style>
</office:automatic-styles>
<office:body><office:text>
{paras}</office:text></office:body></office:document>
'''


def xetex(font_file):
    head = ('\\font\\fa="[%s]:script=arab" at 14pt\n\\fa\\TeXXeTstate=1\\parindent=0pt\\parskip=6pt'
            '\\nopagenumbers\n' % font_file)
    return head + "".join("\\beginR " + line + "\\endR\\par\n" for line in LINES) + "\\bye\n"


def main():
    vazirmatn = os.path.abspath(sys.argv[1])
    with open(os.path.join(HERE, "sample.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(LINES) + "\n")
    with open(os.path.join(HERE, "justified.txt"), "w", encoding="utf-8") as f:
        f.write(JUSTIFIED.strip() + "\n")
    with tempfile.TemporaryDirectory() as tmp:
        # LibreOffice finds fonts through fontconfig: give it Vazirmatn for this run only.
        fonts = os.path.join(tmp, "fonts")
        os.makedirs(fonts)
        shutil.copy(vazirmatn, fonts)
        conf = os.path.join(tmp, "fonts.conf")
        with open(conf, "w") as f:
            f.write(f'<?xml version="1.0"?><fontconfig><include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
                    f'<dir>{fonts}</dir><cachedir>{tmp}/cache</cachedir></fontconfig>')
        env = dict(os.environ, FONTCONFIG_FILE=conf, HOME=tmp)
        for name, doc in [("libreoffice-vazirmatn", fodt("Vazirmatn")), ("libreoffice-dejavu", fodt("DejaVu Sans")),
                          ("libreoffice-justified", fodt("DejaVu Sans", [JUSTIFIED.strip()], "justify"))]:
            src = os.path.join(tmp, name + ".fodt")
            with open(src, "w", encoding="utf-8") as f:
                f.write(doc)
            subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", tmp, src], env=env,
                           check=True, stdout=subprocess.DEVNULL)
            shutil.copy(os.path.join(tmp, name + ".pdf"), HERE)
        for name, font in [("xetex-vazirmatn", vazirmatn), ("xetex-dejavu", DEJAVU)]:
            src = os.path.join(tmp, name + ".tex")
            with open(src, "w", encoding="utf-8") as f:
                f.write(xetex(font))
            subprocess.run(["xetex", "-interaction=nonstopmode", name + ".tex"], cwd=tmp, check=True,
                           stdout=subprocess.DEVNULL)
            shutil.copy(os.path.join(tmp, name + ".pdf"), HERE)
        qdf = os.path.join(tmp, "qdf.pdf")
        subprocess.run(["qpdf", "--qdf", "--object-streams=disable", os.path.join(HERE, "xetex-vazirmatn.pdf"), qdf],
                       check=True)
        with open(qdf, "rb") as f:
            data = re.sub(rb"/ToUnicode \d+ 0 R", b"", f.read())
        with open(qdf, "wb") as f:
            f.write(data)
        # qpdf rebuilds the cross-reference table the edit shifted (exit 3: warnings only).
        done = subprocess.run(["qpdf", qdf, os.path.join(HERE, "xetex-vazirmatn-unmapped.pdf")],
                              stderr=subprocess.DEVNULL)
        assert done.returncode in (0, 3)


if __name__ == "__main__":
    main()
