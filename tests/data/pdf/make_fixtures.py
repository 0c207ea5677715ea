#!/usr/bin/env python3
"""Writes the small PDF fixtures of the PDF core tests (standard library only):

links.pdf    4 pages of different sizes: page 1 has links to page 3 (explicit), to page 4 (through the named
             destination "chap4"), to page 2 (GoTo action) and to a web address, and a sticky note; page 2
             inherits /Rotate 90 from its page-tree node and has a square annotation; page 3 has a CropBox.
persian.pdf  one page whose text lines are drawn in visual order (as right-to-left producers do), with a
             ToUnicode map giving Persian letters: "سلام دنیا" and "نسخه 2.5 آماده است".
ten.pdf      10 Letter pages, page n shows "Page n".
forms.pdf    4 Letter pages with bookmarks and form fields. Bookmarks: "Part A" (page 1, open) holding
             "Section A1" (page 2) and "Section A2" (page 3, through the named destination "a2"); "Part B"
             (no target, closed) holding "Section B1" (page 4, GoTo action); "Web" (a web address). Fields
             (NeedAppearances, /DR with /Helv, /DA): text field "name" on page 1; "person" with the kids
             "first" (page 2) and "last" (page 3); check box "agree" on page 4; radio group "choice" with one
             button on page 1 and one on page 4.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Pdf:
    def __init__(self):
        self.objects = []

    def reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def set(self, num, body):
        self.objects[num - 1] = body

    def add(self, body):
        num = self.reserve()
        self.set(num, body)
        return num

    def stream(self, data, extra=""):
        if isinstance(data, str):
            data = data.encode("latin-1")
        return self.add(b"<< /Length %d %s >>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream")

    def write(self, name, root):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            if isinstance(body, str):
                body = body.encode("latin-1")
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(self.objects) + 1, root, xref)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(out)


def helvetica(pdf):
    return pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")


def links():
    pdf = Pdf()
    catalog, pages, rotated_node = pdf.reserve(), pdf.reserve(), pdf.reserve()
    font = helvetica(pdf)
    page_nums = [pdf.reserve() for _ in range(4)]
    sizes = ["[0 0 612 792]", "[0 0 595 842]", "[0 0 500 700]", "[0 0 400 400]"]
    contents = [pdf.stream("BT /F1 24 Tf 72 300 Td (Page %d) Tj ET" % (i + 1)) for i in range(4)]
    # page 1 annotations
    a_explicit = pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] "
                         "/Dest [%d 0 R /XYZ 0 700 0] >>" % page_nums[2])
    a_named = pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 670 200 690] /Border [0 0 0] /Dest (chap4) >>")
    a_goto = pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 640 200 660] /Border [0 0 0] "
                     "/A << /S /GoTo /D [%d 0 R /Fit] >> >>" % page_nums[1])
    a_uri = pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 610 200 630] /Border [0 0 0] "
                    "/A << /S /URI /URI (https://example.org/) >> >>")
    a_note = pdf.add("<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /Contents (Note on page one) "
                     "/P %d 0 R /Name /Comment >>" % page_nums[0])
    a_square = pdf.add("<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] "
                       "/Contents (Square on page two) /P %d 0 R >>" % page_nums[1])
    res = "<< /Font << /F1 %d 0 R >> >>" % font
    pdf.set(page_nums[0], "<< /Type /Page /Parent %d 0 R /MediaBox %s /Resources %s /Contents %d 0 R "
            "/Annots [%d 0 R %d 0 R %d 0 R %d 0 R %d 0 R] >>"
            % (pages, sizes[0], res, contents[0], a_explicit, a_named, a_goto, a_uri, a_note))
    # page 2 inherits Rotate, MediaBox and Resources from its page-tree node
    pdf.set(page_nums[1], "<< /Type /Page /Parent %d 0 R /Contents %d 0 R /Annots [%d 0 R] >>"
            % (rotated_node, contents[1], a_square))
    pdf.set(rotated_node, "<< /Type /Pages /Parent %d 0 R /Kids [%d 0 R] /Count 1 /Rotate 90 /MediaBox %s "
            "/Resources %s >>" % (pages, page_nums[1], sizes[1], res))
    pdf.set(page_nums[2], "<< /Type /Page /Parent %d 0 R /MediaBox %s /CropBox [50 50 450 650] /Resources %s "
            "/Contents %d 0 R >>" % (pages, sizes[2], res, contents[2]))
    pdf.set(page_nums[3], "<< /Type /Page /Parent %d 0 R /MediaBox %s /Resources %s /Contents %d 0 R >>"
            % (pages, sizes[3], res, contents[3]))
    pdf.set(pages, "<< /Type /Pages /Kids [%d 0 R %d 0 R %d 0 R %d 0 R] /Count 4 >>"
            % (page_nums[0], rotated_node, page_nums[2], page_nums[3]))
    names = pdf.add("<< /Names [(chap4) [%d 0 R /XYZ 0 400 0]] >>" % page_nums[3])
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R /Names << /Dests %d 0 R >> >>" % (pages, names))
    pdf.write("links.pdf", catalog)


def persian():
    lines = ["سلام دنیا", "نسخه 2.5 آماده است"]
    letters = sorted({c for line in lines for c in line if c != " " and not c.isascii()})
    code = {c: 0x41 + i for i, c in enumerate(letters)}
    cmap_entries = ["<%02X> <%04X>" % (code[c], ord(c)) for c in letters]
    cmap_entries += ["<%02X> <%04X>" % (ord(c), ord(c)) for c in " .0123456789"]
    cmap = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Tav def "
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def "
            "1 begincodespacerange <00> <FF> endcodespacerange\n%d beginbfchar\n%s\nendbfchar\n"
            "endcmap CMapName currentdict /CMap defineresource pop end end" % (len(cmap_entries), "\n".join(cmap_entries)))

    def visual(line):
        # Right-to-left paragraph: the whole line reversed, runs of digits and dots kept in their order.
        runs, current = [], ""
        for c in line:
            if c.isascii() and (c.isdigit() or c == "."):
                current += c
            else:
                if current:
                    runs.append(current)
                    current = ""
                runs.append(c)
        if current:
            runs.append(current)
        return "".join(reversed(runs))

    pdf = Pdf()
    catalog, pages, page = pdf.reserve(), pdf.reserve(), pdf.reserve()
    tounicode = pdf.stream(cmap)
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode %d 0 R >>" % tounicode)
    text = "BT /F1 20 Tf "
    y = 700
    for line in lines:
        encoded = "".join(chr(code[c]) if c in code else c for c in visual(line))
        text += "1 0 0 1 100 %d Tm (%s) Tj " % (y, encoded)
        y -= 40
    text += "ET"
    content = pdf.stream(text)
    pdf.set(page, "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 %d 0 R >> >> "
            "/Contents %d 0 R >>" % (pages, font, content))
    pdf.set(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write("persian.pdf", catalog)


def ten():
    pdf = Pdf()
    catalog, pages = pdf.reserve(), pdf.reserve()
    font = helvetica(pdf)
    kids = []
    for n in range(1, 11):
        content = pdf.stream("BT /F1 36 Tf 72 600 Td (Page %d) Tj ET" % n)
        kids.append(pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R "
                            ">> >> /Contents %d 0 R >>" % (pages, font, content)))
    pdf.set(pages, "<< /Type /Pages /Kids [%s] /Count 10 >>" % " ".join("%d 0 R" % k for k in kids))
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write("ten.pdf", catalog)


def forms():
    pdf = Pdf()
    catalog, pages = pdf.reserve(), pdf.reserve()
    font = helvetica(pdf)
    kids = [pdf.reserve() for _ in range(4)]
    annots = [[] for _ in range(4)]

    def widget(page, rect, extra):
        num = pdf.add("<< /Type /Annot /Subtype /Widget /Rect %s /P %d 0 R /F 4 %s >>" % (rect, kids[page], extra))
        annots[page].append(num)
        return num

    name = widget(0, "[72 600 300 620]", "/FT /Tx /T (name) /V (Sara)")
    person = pdf.reserve()
    first = widget(1, "[72 600 300 620]", "/Parent %d 0 R /T (first) /V (Ali)" % person)
    last = widget(2, "[72 600 300 620]", "/Parent %d 0 R /T (last) /V (Rahimi)" % person)
    pdf.set(person, "<< /FT /Tx /T (person) /Kids [%d 0 R %d 0 R] >>" % (first, last))
    agree = widget(3, "[72 500 90 518]", "/FT /Btn /T (agree) /V /Off /AS /Off")
    choice = pdf.reserve()
    yes = widget(0, "[72 500 90 518]", "/Parent %d 0 R /AS /Off" % choice)
    no = widget(3, "[72 450 90 468]", "/Parent %d 0 R /AS /Off" % choice)
    pdf.set(choice, "<< /FT /Btn /Ff 49152 /T (choice) /V /Off /Kids [%d 0 R %d 0 R] >>" % (yes, no))
    for i in range(4):
        content = pdf.stream("BT /F1 36 Tf 72 700 Td (Form %d) Tj ET" % (i + 1))
        pdf.set(kids[i], "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R "
                ">> >> /Contents %d 0 R /Annots [%s] >>"
                % (pages, font, content, " ".join("%d 0 R" % a for a in annots[i])))
    pdf.set(pages, "<< /Type /Pages /Kids [%s] /Count 4 >>" % " ".join("%d 0 R" % k for k in kids))

    outlines, part_a, a1, a2, part_b, b1, web = (pdf.reserve() for _ in range(7))
    pdf.set(outlines, "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count 5 >>" % (part_a, web))
    pdf.set(part_a, "<< /Title (Part A) /Parent %d 0 R /Next %d 0 R /First %d 0 R /Last %d 0 R /Count 2 "
            "/Dest [%d 0 R /XYZ 0 792 0] >>" % (outlines, part_b, a1, a2, kids[0]))
    pdf.set(a1, "<< /Title (Section A1) /Parent %d 0 R /Next %d 0 R /Dest [%d 0 R /Fit] >>" % (part_a, a2, kids[1]))
    pdf.set(a2, "<< /Title (Section A2) /Parent %d 0 R /Prev %d 0 R /Dest (a2) >>" % (part_a, a1))
    pdf.set(part_b, "<< /Title (Part B) /Parent %d 0 R /Prev %d 0 R /Next %d 0 R /First %d 0 R /Last %d 0 R "
            "/Count -1 /F 2 /C [1 0 0] >>" % (outlines, part_a, web, b1, b1))
    pdf.set(b1, "<< /Title (Section B1) /Parent %d 0 R /A << /S /GoTo /D [%d 0 R /Fit] >> >>" % (part_b, kids[3]))
    pdf.set(web, "<< /Title (Web) /Parent %d 0 R /Prev %d 0 R /A << /S /URI /URI (https://example.org/) >> >>"
            % (outlines, part_b))
    dests = pdf.add("<< /Names [(a2) [%d 0 R /XYZ 0 500 0]] >>" % kids[2])
    helv = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Name /Helv >>")
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R /Outlines %d 0 R /PageMode /UseOutlines "
            "/Names << /Dests %d 0 R >> /AcroForm << /Fields [%d 0 R %d 0 R %d 0 R %d 0 R] /NeedAppearances true "
            "/DR << /Font << /Helv %d 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>"
            % (pages, outlines, dests, name, person, agree, choice, helv))
    pdf.write("forms.pdf", catalog)


if __name__ == "__main__":
    forms()
    links()
    persian()
    ten()
