// Merge, extract, remove, rotate and split: order, boxes, rotation, links and annotations.
#include "pdf/pdf_ops.h"
#include "pdf_test_util.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Each test gets its own temporary directory, and out() names a file inside it, so every output
// goes away when the fixture does and tests cannot see each other's files.
class PdfPages : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString out(const QString& name) const { return tmp.filePath(name); }
};

// Joins the blank-line-separated blocks of extracted text with '|', so page order can be checked
// in one string such as "Page 1|Page 3".
QString first_words(const QString& path) {
    return pdf_extract_text(path).split(QStringLiteral("\n\n")).join(QLatin1Char('|'));
}

TEST_F(PdfPages, MergeKeepsOrderBoxesLinksAndAnnotations) {
    // ten.pdf gives merged pages 0–9 and links.pdf gives pages 10–13, so index 10 is links.pdf's
    // first page and index 11 is its second.
    const QString merged = merge_pdfs({fixture("ten.pdf"), fixture("links.pdf")}, out("m.pdf"));
    expect_qpdf_clean(merged);
    const QList<PageInfo> pages = pdfinfo_pages(merged);
    // 14 = ten pages from ten.pdf plus the four pages of links.pdf.
    ASSERT_EQ(pages.size(), 14);
    EXPECT_EQ(pages[11].rot, 90);        // inherited rotation copied onto the page
    EXPECT_NEAR(pages[11].w, 595, 0.01); // inherited media box
    EXPECT_NEAR(pages[12].h, 600, 0.01); // crop box
    EXPECT_TRUE(first_words(merged).startsWith(QStringLiteral("Page 1|Page 2|")));

    // Links of links.pdf's first page now point at pages 13, 14 and 12 of the merged file.
    const PageLook first = look(merged, 10);
    // Links to pages 2, 3 and 4 of links.pdf must come out shifted by ten, to 12, 13 and 14, while
    // the web link is kept as it is.
    EXPECT_EQ(first.links, (QStringList{QStringLiteral("https://example.org/"), QStringLiteral("page:12"),
                                        QStringLiteral("page:13"), QStringLiteral("page:14")}));
    EXPECT_EQ(first.annots, QStringList{QStringLiteral("Text")}); // links are listed apart
    EXPECT_EQ(look(merged, 11).annots, QStringList{QStringLiteral("Square")});
}

TEST_F(PdfPages, MergeRefusesProtectedFilesAndNeedsTwo) {
    // The first merge input is readable and the second is password-protected, so the refusal must
    // come from the locked file and not from the first one.
    const QString locked = protect_pdf(fixture("ten.pdf"), out("locked.pdf"), QStringLiteral("pw"));
    try {
        merge_pdfs({fixture("ten.pdf"), locked}, out("m.pdf"));
        FAIL();
    } catch (const UserError& e) {
        // The message names only the file name, not its temporary path, and wraps it in Unicode
        // isolate marks (U+2066…U+2069) so a left-to-right name sits whole inside right-to-left
        // text.
        EXPECT_EQ(e.message(), QStringLiteral("فایل «\u2066locked.pdf\u2069» رمز دارد؛ اول رمزش را بردارید"));
    }
    // A merge needs at least two inputs.
    EXPECT_THROW(merge_pdfs({fixture("ten.pdf")}, out("m.pdf")), UserError);
    // Neither failed merge may leave an output file behind.
    EXPECT_FALSE(QFileInfo::exists(out("m.pdf")));
    // The output may not be one of the inputs.
    EXPECT_THROW(merge_pdfs({fixture("ten.pdf"), fixture("links.pdf")}, fixture("ten.pdf")), UserError);
}

TEST_F(PdfPages, MergeCancelReportsAndLeavesNothing) {
    PdfCallbacks cb;
    QList<int> seen;
    cb.progress = [&](int done, int, const QString&) { seen << done; };
    // Stop is asked for once two progress reports have arrived, so the merge of three files is cut
    // short partway.
    cb.should_stop = [&] { return seen.size() >= 2; };
    try {
        merge_pdfs({fixture("ten.pdf"), fixture("links.pdf"), fixture("ten.pdf")}, out("m.pdf"), cb);
        FAIL();
    } catch (const PdfCancelled& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("لغو شد"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("۲ از ۳"))) << e.what();
    }
    // Progress arrived with done = 0 and then 1, and no later report came once the stop check
    // returned true.
    EXPECT_EQ(seen, (QList<int>{0, 1}));
    // A cancelled merge leaves no output and no partial or temporary file in the directory.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PdfPages, ExtractDropsLinksToMissingPagesAndKeepsTheRest) {
    // Page 99 does not exist and is dropped without an error, and the kept pages come out in
    // document order whatever order the list gives.
    const QString path = extract_pdf_pages(fixture("links.pdf"), {4, 1, 99}, out("e.pdf"));
    expect_qpdf_clean(path);
    const QList<PageInfo> pages = pdfinfo_pages(path);
    ASSERT_EQ(pages.size(), 2);
    // The widths tell the pages apart: page 1 of links.pdf is 612 wide and page 4 is 400.
    EXPECT_NEAR(pages[0].w, 612, 0.01); // ascending order: page 1 then page 4
    EXPECT_NEAR(pages[1].w, 400, 0.01);
    const PageLook first = look(path, 0);
    // Page 3 and page 2 are gone: only the named link (now page 2) and the web link remain.
    EXPECT_EQ(first.links, (QStringList{QStringLiteral("https://example.org/"), QStringLiteral("page:2")}));
    EXPECT_EQ(first.annots, QStringList{QStringLiteral("Text")});
}

TEST_F(PdfPages, RemoveKeepsDocumentOrder) {
    // The trailing true removes the listed pages instead of keeping them, so the even pages go and
    // the odd pages stay in their order.
    const QString path = extract_pdf_pages(fixture("ten.pdf"), {2, 4, 6, 8, 10}, out("r.pdf"), true);
    expect_qpdf_clean(path);
    EXPECT_EQ(first_words(path), QStringLiteral("Page 1|Page 3|Page 5|Page 7|Page 9"));
    try {
        // Removing all ten pages would leave an empty document, so it is refused with a message.
        extract_pdf_pages(fixture("ten.pdf"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, out("none.pdf"), true);
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("با این انتخاب هیچ صفحه\u200cای برای خروجی نمی\u200cماند"));
    }
    // Never onto the source, and an existing output name is never replaced.
    EXPECT_THROW(extract_pdf_pages(fixture("ten.pdf"), {1}, fixture("ten.pdf")), UserError);
    // r.pdf already exists from above, so the new file is written as "r (1).pdf", with the counter
    // placed before the extension.
    const QString again = extract_pdf_pages(fixture("ten.pdf"), {1}, out("r.pdf"));
    EXPECT_EQ(QFileInfo(again).fileName(), QStringLiteral("r (1).pdf"));
}

// A PDF of three blank pages whose page objects are equal, byte for byte (as generators of blank forms write).
// `count` is what the page list declares.
QString write_equal_pages_pdf(const QString& path, const QByteArray& count = "3") {
    // Object n is objects[n - 1]: 1 is the catalog, 2 is the page list, and 3–5 are three
    // identical page objects.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count " + count + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is appended, giving the byte position the xref
        // entry must hold; the 9-byte "%PDF-1.4\n" header puts object 1 at offset 9.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    // The entry count includes object 0, the head of the free list with generation 65535, so five
    // objects give "0 6".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref must hold the byte offset of the "xref" keyword, taken before the table was
    // written.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    return path;
}

// The three pages are byte-for-byte equal, yet extract, merge and rotate must still treat them as
// three separate pages.
TEST_F(PdfPages, EqualPagesStayDistinctPages) {
    const QString source = write_equal_pages_pdf(out("blank3.pdf"));
    const QString extracted = extract_pdf_pages(source, {1, 2, 3}, out("e.pdf"));
    expect_qpdf_clean(extracted);
    const QString merged = merge_pdfs({source, source}, out("m.pdf"));
    expect_qpdf_clean(merged);
    // Rotating one page of the result turns that page only.
    const QString rotated = rotate_pdf_pages(extracted, {1}, 90, out("r.pdf"));
    const QList<PageInfo> pages = pdfinfo_pages(rotated);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].rot, 90);
    EXPECT_EQ(pages[1].rot, 0);
    EXPECT_EQ(pages[2].rot, 0);
}

TEST_F(PdfPages, APageListDeclaringMorePagesThanObjectsIsRefusedAtOnce) {
    // A one-kilobyte file declaring three hundred million pages must not size anything by that number.
    const QString source = write_equal_pages_pdf(out("count.pdf"), "300000000");
    // Counting pages, merging and rendering must each refuse the file, and the failed merge must
    // leave no output.
    EXPECT_THROW(pdf_page_count(source), UserError);
    EXPECT_THROW(merge_pdfs({source, source}, out("m.pdf")), UserError);
    EXPECT_THROW(pdf_to_images(source, tmp.path(), {}, 72, QStringLiteral("PNG"), 92, false), UserError);
    EXPECT_FALSE(QFileInfo::exists(out("m.pdf")));
}

TEST_F(PdfPages, RotationsAccumulate) {
    const QString once = rotate_pdf_pages(fixture("links.pdf"), {1, 2}, 270, out("r1.pdf"));
    // The list includes page 50, which is out of range on a four-page file and is ignored because
    // pages 1 and 2 are valid.
    const QString twice = rotate_pdf_pages(once, {1, 2, 50}, 180, out("r2.pdf"));
    expect_qpdf_clean(twice);
    const QList<PageInfo> pages = pdfinfo_pages(twice);
    ASSERT_EQ(pages.size(), 4);
    // Rotations add up modulo 360: page 1 goes 0 + 270 + 180 = 450, which is 90; page 2 starts
    // from its inherited 90, giving 540, which is 180.
    EXPECT_EQ(pages[0].rot, 90);  // 0 + 270 + 180
    EXPECT_EQ(pages[1].rot, 180); // inherited 90 + 270 + 180
    EXPECT_EQ(pages[2].rot, 0);
    EXPECT_EQ(look(twice, 0).links.size(), 4); // links survive a rotation
    // A list whose only page is past the end (11 of 10) is an error.
    EXPECT_THROW(rotate_pdf_pages(fixture("ten.pdf"), {11}, 90, out("x.pdf")), UserError);
}

TEST_F(PdfPages, SplitNamesAndCancel) {
    // Four pages per file over ten pages gives 1–4, 5–8 and 9–10, and each file is named with the
    // source stem and the first and last page it holds.
    const QStringList files = split_pdf_to_files(fixture("ten.pdf"), out("parts"), 4);
    QStringList names;
    for (const QString& f : files) {
        names << QFileInfo(f).fileName();
        expect_qpdf_clean(f);
    }
    EXPECT_EQ(names, (QStringList{"ten-1-4.pdf", "ten-5-8.pdf", "ten-9-10.pdf"}));
    EXPECT_EQ(first_words(files[2]), QStringLiteral("Page 9|Page 10"));
    // With a size of 0, the first file holds page 1 alone and its name carries one page number.
    EXPECT_EQ(QFileInfo(split_pdf_to_files(fixture("links.pdf"), out("single"), 0).first()).fileName(),
              QStringLiteral("links-1.pdf"));

    PdfCallbacks cb;
    int reports = 0;
    cb.progress = [&](int, int, const QString&) { ++reports; };
    // Chunks of three over ten pages make four parts, and the split stops after two progress
    // reports, which the message reports as 2 of 4.
    cb.should_stop = [&] { return reports >= 2; };
    try {
        split_pdf_to_files(fixture("ten.pdf"), out("cancel"), 3, cb);
        FAIL();
    } catch (const PdfCancelled& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("۲ از ۴"))) << e.what();
    }
    // Parts already written before the cancel are removed too.
    EXPECT_TRUE(QDir(out("cancel")).entryList(QDir::Files).isEmpty());
}

// forms.pdf: bookmarks "Part A" (page 1) > "Section A1" (2), "Section A2" (3, named); "Part B" (closed, no target)
// > "Section B1" (4); "Web". Fields: name (1), person.first (2), person.last (3), agree (4), radio choice (1, 4).
TEST_F(PdfPages, ExtractCarriesBookmarksAndFieldsOfKeptPages) {
    // Keeping pages 1 and 3 drops Section A1 (page 2) and both Part B entries (page 4 and no
    // target), and Section A2's target is renumbered from 3 to 2.
    const QString path = extract_pdf_pages(fixture("forms.pdf"), {1, 3}, out("e.pdf"));
    expect_qpdf_clean(path);
    EXPECT_EQ(outline_of(path), (QStringList{"Part A→1", "  Section A2→2", "Web→https://example.org/"}));
    const FormLook form = form_of(path);
    // Widgets on dropped pages 2 and 4 (person.first, agree and the second radio button) go; page
    // 3's person.last becomes page 2.
    EXPECT_EQ(form.widgets, (QStringList{"1:name=Sara", "1:choice=Off", "2:person.last=Rahimi"}));
    EXPECT_EQ(form.fields, (QStringList{"choice", "name", "person.last"}));
    EXPECT_TRUE(form.need_appearances);
    // The form's default appearance and its Helv font resource are carried along with the fields.
    EXPECT_EQ(form.da, QStringLiteral("/Helv 0 Tf 0 g"));
    EXPECT_EQ(form.fonts, QStringList{"Helv"});
}

TEST_F(PdfPages, ExtractWithoutFieldsOrBookmarksAddsNone) {
    const QString path = extract_pdf_pages(fixture("forms.pdf"), {1}, out("e.pdf"));
    // Only the fields with widgets on page 1 stay.
    EXPECT_EQ(form_of(path).fields, (QStringList{"choice", "name"}));
    const QString plain = extract_pdf_pages(fixture("ten.pdf"), {1, 2}, out("plain.pdf"));
    EXPECT_TRUE(outline_of(plain).isEmpty());
    EXPECT_TRUE(form_of(plain).fields.isEmpty());
    const ToolRun r = run_tool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=trailer"), plain});
    // The trailer check runs only when qpdf ran successfully; a plain source must not get an empty
    // AcroForm.
    if (r.code == 0) {
        EXPECT_FALSE(r.out.contains(QStringLiteral("AcroForm")));
    }
}

TEST_F(PdfPages, MergeKeepsEachFilesBookmarksInOrderAndRenamesClashingFields) {
    // forms.pdf lands at pages 11–14 and again at 15–18, after ten.pdf's ten pages.
    const QString merged = merge_pdfs({fixture("ten.pdf"), fixture("forms.pdf"), fixture("forms.pdf")}, out("m.pdf"));
    expect_qpdf_clean(merged);
    // Each copy keeps its own bookmarks in file order; Part B's closed state ("+") and missing
    // target ("-") survive.
    EXPECT_EQ(outline_of(merged),
              (QStringList{"Part A→11", "  Section A1→12", "  Section A2→13", "Part B→- +", "  Section B1→14",
                           "Web→https://example.org/", "Part A→15", "  Section A1→16", "  Section A2→17", "Part B→- +",
                           "  Section B1→18", "Web→https://example.org/"}));
    const FormLook form = form_of(merged);
    // The second copy's names clash with the first, so its top-level names get "_2": person.first
    // becomes person_2.first, with the suffix on the parent and not the leaf.
    EXPECT_EQ(form.widgets,
              (QStringList{"11:name=Sara", "11:choice=Off", "12:person.first=Ali", "13:person.last=Rahimi",
                           "14:agree=Off", "14:choice=Off", "15:name_2=Sara", "15:choice_2=Off",
                           "16:person_2.first=Ali", "17:person_2.last=Rahimi", "18:agree_2=Off", "18:choice_2=Off"}));
    EXPECT_EQ(form.fields, (QStringList{"agree", "agree_2", "choice", "choice", "choice_2", "choice_2", "name",
                                        "name_2", "person.first", "person.last", "person_2.first", "person_2.last"}));
    EXPECT_TRUE(form.need_appearances);
    EXPECT_EQ(form.fonts, QStringList{"Helv"});
}

TEST_F(PdfPages, SplitPartsKeepTheirOwnBookmarksAndFields) {
    // Two pages per part over forms.pdf's four pages gives parts of pages 1–2 and 3–4.
    const QStringList parts = split_pdf_to_files(fixture("forms.pdf"), out("parts"), 2);
    ASSERT_EQ(parts.size(), 2);
    for (const QString& part : parts)
        expect_qpdf_clean(part);
    EXPECT_EQ(outline_of(parts[0]), (QStringList{"Part A→1", "  Section A1→2", "Web→https://example.org/"}));
    // "Part A" points at a page of the first part: it stays as the heading of its kept section.
    EXPECT_EQ(outline_of(parts[1]),
              (QStringList{"Part A→-", "  Section A2→1", "Part B→- +", "  Section B1→2", "Web→https://example.org/"}));
    // Part 2 holds source pages 3 and 4, renumbered to 1 and 2, with their widgets.
    EXPECT_EQ(form_of(parts[1]).widgets, (QStringList{"1:person.last=Rahimi", "2:agree=Off", "2:choice=Off"}));
}

TEST_F(PdfPages, RotationKeepsBookmarksAndFields) {
    const QString path = rotate_pdf_pages(fixture("forms.pdf"), {2}, 90, out("r.pdf"));
    // forms.pdf has six bookmark entries and six widgets (the radio group counts twice), and all
    // of them survive.
    EXPECT_EQ(outline_of(path).size(), 6);
    EXPECT_EQ(form_of(path).widgets.size(), 6);
}

} // namespace

namespace {

// A PDF from numbered object bodies (object n is bodies[n - 1]; object 1 is the catalog).
QByteArray raw_pdf(const QList<QByteArray>& bodies) {
    // Same layout as write_equal_pages_pdf, but it takes any bodies and returns the bytes instead
    // of writing a file.
    QByteArray out = "%PDF-1.7\n";
    QList<int> offsets;
    for (int i = 0; i < bodies.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const int xref = out.size();
    out += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

// Links whose destination is a name (/sec3, as some producers write it) or a string, looked up in the
// document's name tree or its older /Dests dictionary, follow their pages into a merge.
TEST_F(PdfPages, MergeKeepsLinksToNamedDestinations) {
    // %1 is replaced by each page's annotation references, left empty for pages without links.
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [%1] >>";
    auto link = [](const QByteArray& target) {
        return "<< /Type /Annot /Subtype /Link /Rect [10 10 100 40] " + target + " >>";
    };
    struct Case {
        const char* name;
        QByteArray catalog_extra; // where the names live
        QList<QByteArray> links;
    };
    const QList<Case> cases = {
        {"name tree, name and string",
         "/Names << /Dests 9 0 R >>",
         {"/Dest /sec3", "/Dest (sec3)", "/A << /S /GoTo /D /sec3 >>"}},
        {"dests dictionary, name and string",
         "/Dests << /sec3 [5 0 R /Fit] >>",
         {"/Dest /sec3", "/Dest (sec3)", "/A << /S /GoTo /D (sec3) >>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 3 is page 1 and carries links 6–8; object 5 is the third page, the target of sec3
        // in both the name tree (object 9) and the /Dests dictionary.
        QList<QByteArray> bodies = {
            "<< /Type /Catalog /Pages 2 0 R " + c.catalog_extra + " >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
            QByteArray(page).replace("%1", "6 0 R 7 0 R 8 0 R"),
            QByteArray(page).replace("%1", ""),
            QByteArray(page).replace("%1", ""),
            link(c.links[0]),
            link(c.links[1]),
            link(c.links[2]),
            "<< /Names [(sec3) [5 0 R /XYZ 0 200 0]] >>",
        };
        const QString src = out(QStringLiteral("named.pdf"));
        QFile f(src);
        // Both cases write the same file name, so the file is truncated before the second case
        // writes into it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(raw_pdf(bodies));
        f.close();
        const QString merged = merge_pdfs({fixture("ten.pdf"), src}, out(QStringLiteral("m.pdf")));
        expect_qpdf_clean(merged);
        // Merged page 10 is the source's first page; its third page becomes page 13 after
        // ten.pdf's ten, so every link form must resolve to page 13.
        EXPECT_EQ(look(merged, 10).links, (QStringList{"page:13", "page:13", "page:13"}));
        // Without this, the second case's merge would find m.pdf already there and write "m
        // (1).pdf" instead.
        QFile::remove(merged);
    }
}
