/*
 * Tests the DOCX writer: letters are turned into package bytes by letter_docx_bytes and unpacked
 * again with KZip, then checked for entry order, well-formed XML and exact WordprocessingML
 * snippets for margins, paragraphs, logo and letterhead. Each test builds its own letter, mostly
 * from small_letter, so the checks do not depend on the templates. Images are written into
 * temporary directories to drive the logo, letterhead and warning paths. The last tests cover
 * saving, free file names and cutting names to 255 bytes.
 */
#include "letters/letter_docx.h"
#include "tests/letters/letter_test_util.h"

#include "common/user_error.h"

#include <KZip>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::letters_test;

namespace {

// An unpacked package: every file by its path from the archive root, and the paths listed by where
// each entry's data sits in the archive.
struct Package {
    QStringList names; // in archive order
    QHash<QString, QByteArray> data;
};

// Unpacks in two walks over the same tree: the first collects each file's bytes, the second its
// position, so `names` can be sorted into archive order afterwards.
Package open_package(const QByteArray& bytes) {
    Package p;
    // QBuffer needs a non-const byte array, so the const input is copied first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    KZip zip(&buffer);
    EXPECT_TRUE(zip.open(QIODevice::ReadOnly));
    // A std::function, so the lambda can call itself for subdirectories; each level adds "name/"
    // to the prefix.
    std::function<void(const KArchiveDirectory*, const QString&)> walk = [&](const KArchiveDirectory* dir,
                                                                             const QString& prefix) {
        for (const QString& name : dir->entries()) {
            const KArchiveEntry* entry = dir->entry(name);
            if (entry->isDirectory())
                walk(static_cast<const KArchiveDirectory*>(entry), prefix + name + QLatin1Char('/'));
            else
                p.data.insert(prefix + name, static_cast<const KArchiveFile*>(entry)->data());
        }
    };
    // The root directory starts with an empty prefix, so top-level files keep their bare names
    // such as "[Content_Types].xml".
    walk(zip.directory(), QString());
    // Archive order from the central directory: KZip keeps file positions.
    QVector<QPair<qint64, QString>> order;
    std::function<void(const KArchiveDirectory*, const QString&)> pos = [&](const KArchiveDirectory* dir,
                                                                            const QString& prefix) {
        for (const QString& name : dir->entries()) {
            const KArchiveEntry* entry = dir->entry(name);
            if (entry->isDirectory())
                pos(static_cast<const KArchiveDirectory*>(entry), prefix + name + QLatin1Char('/'));
            else
                order.append({static_cast<const KArchiveFile*>(entry)->position(), prefix + name});
        }
    };
    pos(zip.directory(), QString());
    // Pairs sort by position first; two entries at the same position would fall back to the path.
    std::sort(order.begin(), order.end());
    for (const auto& o : order)
        p.names << o.second;
    return p;
}

// Well-formed XML with the declaration first and no whitespace between elements.
void expect_well_formed(const QByteArray& xml, const QString& name) {
    // The declaration must be followed directly by the root element ("?><"), with no line break in
    // between.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><")) << name.toStdString();
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << name.toStdString() << ": " << reader.errorString().toStdString();
    // Only catches a line break standing directly between two tags, the form that indented output
    // would take.
    EXPECT_FALSE(xml.contains(">\n<")) << name.toStdString();
}

// A missing part gives an empty string, since QHash::value returns a default byte array.
QString text(const Package& p, const char* name) {
    return QString::fromUtf8(p.data.value(QString::fromLatin1(name)));
}

// One short line per block, each with distinct text, so a block can be found in document.xml with
// indexOf.
LetterDocument small_letter() {
    LetterDocument doc;
    doc.header_lines = QStringList{q("شرکت الف")};
    doc.meta_rows = {{q("شماره"), q("۱۴۰۵/۱۲")}};
    doc.address_lines = QStringList{q("جناب آقای کریمی")};
    doc.subject = q("درخواست");
    doc.greeting = q("با سلام و احترام،");
    doc.paragraphs = QStringList{q("بند یکم")};
    doc.closing = q("با سپاس");
    doc.signature_lines = QStringList{q("علی رضایی"), q("مدیرعامل")};
    doc.footer_lines = QStringList{q("تلفن ۰۲۱")};
    return doc;
}

// The format decides whether the source has an alpha channel; the logo test writes RGB32 and still
// expects the stored logo to have one.
QString write_image(const QTemporaryDir& dir, const char* name, int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    image.fill(Qt::gray);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

// Without images the package holds only the five XML parts; A4 is 11906 × 16838 twips and 1134
// twips is 20 mm on every side.
TEST(LetterDocx, PlainLetterHasFiveEntriesAndTwentyMillimetreMargins) {
    const Package p = open_package(letter_docx_bytes(small_letter()));
    EXPECT_EQ(p.names, (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                                    "word/_rels/document.xml.rels"}));
    for (const QString& name : p.names)
        expect_well_formed(p.data.value(name), name);
    const QString doc = text(p, "word/document.xml");
    EXPECT_TRUE(doc.contains("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                             "w:bottom=\"1134\" w:left=\"1134\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                             "<w:bidi/></w:sectPr></w:body></w:document>"));
    // Only the styles relationship exists when there is no logo or header.
    EXPECT_EQ(text(p, "word/_rels/document.xml.rels").count("<Relationship "), 1);
    EXPECT_FALSE(text(p, "[Content_Types].xml").contains("header1"));
    // The png default is written even when no picture is embedded.
    EXPECT_TRUE(text(p, "[Content_Types].xml").contains("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
    EXPECT_TRUE(
        text(p, "word/styles.xml")
            .contains("<w:rFonts w:ascii=\"Vazirmatn\" w:hAnsi=\"Vazirmatn\" w:cs=\"Vazirmatn\"/><w:sz "
                      "w:val=\"24\"/><w:szCs w:val=\"24\"/><w:rtl/><w:lang w:val=\"fa-IR\" w:bidi=\"fa-IR\"/>"));
}

TEST(LetterDocx, ParagraphPropertiesInSchemaOrder) {
    // Font size 12 becomes w:sz 24 (half-points); pPr children must come as bidi, spacing, ind,
    // jc.
    EXPECT_EQ(_docx_paragraph(q("الف"), "F", "both", true, 12, 454, 120, "555555"),
              q("<w:p><w:pPr><w:bidi/><w:spacing w:after=\"120\" w:line=\"288\" w:lineRule=\"auto\"/>"
                "<w:ind w:firstLine=\"454\"/><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"F\" "
                "w:hAnsi=\"F\" w:cs=\"F\"/><w:b/><w:bCs/><w:color w:val=\"555555\"/><w:sz w:val=\"24\"/><w:szCs "
                "w:val=\"24\"/><w:rtl/><w:lang w:bidi=\"fa-IR\"/></w:rPr><w:t xml:space=\"preserve\">الف</w:t></w:r>"
                "</w:p>"));
    // No indent, no alignment, no colour: those elements are left out.
    const QString plain = _docx_paragraph(QString(), "F");
    EXPECT_FALSE(plain.contains("w:ind"));
    EXPECT_FALSE(plain.contains("w:jc"));
    EXPECT_FALSE(plain.contains("w:color"));
    // Even empty text yields exactly one run with an empty preserved w:t.
    EXPECT_EQ(plain.count("<w:r>"), 1);
    EXPECT_TRUE(plain.contains("<w:t xml:space=\"preserve\"></w:t>"));
}

TEST(LetterDocx, LineFeedsBecomeBreakRuns) {
    // Three lines give three text runs with a break run between each pair: 3 + 2 = 5 runs.
    const QString p = _docx_paragraph("a\nb\nc", "F");
    EXPECT_EQ(p.count("<w:r>"), 5);
    EXPECT_EQ(p.count("<w:br/>"), 2);
    // The lazy match stops at the first closing tag, so each match is a single run.
    static const QRegularExpression runs("<w:r>.*?</w:r>");
    QStringList kinds;
    for (auto it = runs.globalMatch(p); it.hasNext();)
        kinds << (it.next().captured().contains("<w:br/>") ? "br" : "t");
    EXPECT_EQ(kinds, (QStringList{"t", "br", "t", "br", "t"}));
}

TEST(LetterDocx, BodyOrderSpacerAndSignatureSide) {
    LetterDocument doc = small_letter();
    const QString body = text(open_package(letter_docx_bytes(doc)), "word/document.xml");
    // The meta row is written as "label: value" and the subject gets the "موضوع: " prefix.
    const QStringList order = {q("شرکت الف"),       q("شماره: ۱۴۰۵/۱۲"),    q("جناب آقای کریمی"),
                               q("موضوع: درخواست"), q("با سلام و احترام،"), q("بند یکم"),
                               q("با سپاس"),        q("علی رضایی"),         q("تلفن ۰۲۱")};
    int last = -1;
    for (const QString& piece : order) {
        // indexOf finds the first occurrence; every piece here is unique in the body, so the order
        // check is exact.
        const int at = body.indexOf(piece);
        EXPECT_GT(at, last) << piece.toStdString();
        last = at;
    }
    // The signature sits at the end side of a right-to-left paragraph, that is the left margin.
    const int sig = body.indexOf(q("علی رضایی"));
    // The last "<w:p>" before the name opens the signature's own paragraph, so the slice covers
    // only its properties.
    const int sig_p = body.lastIndexOf("<w:p>", sig);
    EXPECT_TRUE(body.mid(sig_p, sig - sig_p).contains("<w:jc w:val=\"right\"/>"));
    EXPECT_TRUE(body.mid(sig_p, sig - sig_p).contains("<w:b/>"));
    // One empty spacer after the meta rows and one before the signature.
    EXPECT_EQ(body.count("<w:t xml:space=\"preserve\"></w:t>"), 2);

    // With no meta rows and no signature both spacers go away, so they are written only alongside
    // those blocks.
    doc.meta_rows.clear();
    doc.signature_lines.clear();
    const QString bare = text(open_package(letter_docx_bytes(doc)), "word/document.xml");
    EXPECT_EQ(bare.count("<w:t xml:space=\"preserve\"></w:t>"), 0);
}

TEST(LetterDocx, UserTextAndFontAreEscaped) {
    LetterDocument doc = small_letter();
    doc.subject = q("الف & ب <c> \"d\"");
    // Text that tries to close the run and open another must stay inside one escaped w:t.
    doc.paragraphs = QStringList{q("x</w:t></w:r><w:r><w:t>y")};
    // The second argument is the font name; it reaches the w:cs attribute with quotes escaped as
    // well.
    const Package p = open_package(letter_docx_bytes(doc, q("Font & \"Co\" <x>")));
    expect_well_formed(p.data.value("word/document.xml"), "document");
    expect_well_formed(p.data.value("word/styles.xml"), "styles");
    const QString body = text(p, "word/document.xml");
    EXPECT_TRUE(body.contains(q("الف &amp; ب &lt;c&gt; &quot;d&quot;")));
    EXPECT_TRUE(body.contains("w:cs=\"Font &amp; &quot;Co&quot; &lt;x&gt;\""));
    EXPECT_FALSE(body.contains("<w:t>y"));
}

TEST(LetterDocx, LogoScaledToSeventyPixelsHigh) {
    QTemporaryDir dir;
    struct Case {
        int w, h, printed_w;
    };
    // The logo is printed 70 px high and its width follows the aspect: 300×150 gives 140, 300×400
    // gives 52 (52.5 exact), 1×5000 still gives 1.
    for (const Case c : {Case{300, 150, 140}, Case{300, 400, 52}, Case{1, 5000, 1}}) {
        LetterDocument doc = small_letter();
        doc.logo_path = write_image(dir, "logo.png", c.w, c.h, QImage::Format_RGB32);
        const Package p = open_package(letter_docx_bytes(doc));
        ASSERT_TRUE(p.data.contains("word/media/logo.png")) << c.w << "x" << c.h;
        // The logo's media entry is written after every XML part.
        EXPECT_EQ(p.names.last(), "word/media/logo.png");
        const QImage stored = QImage::fromData(p.data.value("word/media/logo.png"));
        // The stored image keeps its pixel size; only the printed extent is scaled.
        EXPECT_EQ(stored.size(), QSize(c.w, c.h));
        EXPECT_TRUE(stored.hasAlphaChannel());
        const QString body = text(p, "word/document.xml");
        // 9525 EMU per pixel, so the fixed height is 70 × 9525 = 666750.
        const QString extent = QStringLiteral("<wp:extent cx=\"%1\" cy=\"666750\"/>").arg(c.printed_w * 9525);
        EXPECT_TRUE(body.contains(extent)) << extent.toStdString();
        EXPECT_TRUE(body.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                                   "<w:document")));
        // The logo paragraph comes first in the body, centred with 60 twips after it.
        EXPECT_TRUE(body.contains("<w:body><w:p><w:pPr><w:bidi/><w:spacing w:after=\"60\"/><w:jc w:val=\"center\"/>"));
        // rId2, since rId1 belongs to the styles part.
        EXPECT_TRUE(body.contains("<a:blip r:embed=\"rId2\"/>"));
        EXPECT_TRUE(
            text(p, "word/_rels/document.xml.rels")
                .contains(
                    "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                    "Target=\"media/logo.png\""));
    }
}

TEST(LetterDocx, ImageLetterheadInHeaderWithTextAreaMargins) {
    QTemporaryDir dir;
    struct Case {
        int w, h;
        QSize stored;
    };
    // A 4960 × 7017 letterhead is stored at 2480 × 3508, while 2000 × 2829 is kept as it is.
    for (const Case c : {Case{4960, 7017, QSize(2480, 3508)}, Case{2000, 2829, QSize(2000, 2829)}}) {
        LetterDocument doc = small_letter();
        // A logo is set too, yet the letterhead takes its place: the package has no logo entry and
        // the body no logo.
        doc.logo_path = write_image(dir, "logo.png", 300, 150, QImage::Format_RGB32);
        doc.letterhead_path = write_image(dir, "head.png", c.w, c.h, QImage::Format_Grayscale8);
        QStringList warnings;
        const Package p = open_package(letter_docx_bytes(doc, QString(), &warnings));
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(p.names, (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                                        "word/_rels/document.xml.rels", "word/header1.xml",
                                        "word/_rels/header1.xml.rels", "word/media/letterhead.png"}));
        for (const QString& name : p.names)
            if (name.endsWith(".xml") || name.endsWith(".rels"))
                expect_well_formed(p.data.value(name), name);
        const QImage stored = QImage::fromData(p.data.value("word/media/letterhead.png"));
        EXPECT_EQ(stored.size(), c.stored);
        EXPECT_FALSE(stored.hasAlphaChannel());
        EXPECT_TRUE(stored.isGrayscale() || stored.format() != QImage::Format_Invalid);
        const QString rels = text(p, "word/_rels/document.xml.rels");
        EXPECT_TRUE(rels.contains(
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\""));
        EXPECT_TRUE(rels.contains(
            "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
            "Target=\"header1.xml\""));
        EXPECT_TRUE(
            text(p, "word/_rels/header1.xml.rels")
                .contains(
                    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                    "Target=\"media/letterhead.png\""));
        EXPECT_TRUE(text(p, "[Content_Types].xml").contains("<Override PartName=\"/word/header1.xml\""));
        const QString body = text(p, "word/document.xml");
        // The letterhead moves the margins to the text area: top 2551 (45 mm), bottom 1701 (30
        // mm), with header and footer distance 0.
        EXPECT_TRUE(
            body.contains("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/><w:pgSz w:w=\"11906\" "
                          "w:h=\"16838\"/><w:pgMar w:top=\"2551\" w:right=\"1134\" w:bottom=\"1701\" "
                          "w:left=\"1134\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/><w:bidi/></w:sectPr>"));
        EXPECT_FALSE(body.contains("Logo"));
        const QString header = text(p, "word/header1.xml");
        // 7560000 × 10692000 EMU is 210 × 297 mm at 36000 EMU per mm, the whole A4 sheet.
        EXPECT_TRUE(header.contains("<wp:extent cx=\"7560000\" cy=\"10692000\"/>"));
        // behindDoc puts the letterhead under the text, so the body stays readable on top of it.
        EXPECT_TRUE(header.contains("behindDoc=\"1\""));
        EXPECT_TRUE(header.contains("<a:blip r:embed=\"rId1\"/>"));
    }
}

TEST(LetterDocx, UnreadableImagesAreLeftOutWithAWarning) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();

    LetterDocument head = small_letter();
    head.letterhead_path = broken;
    QStringList warnings;
    Package p = open_package(letter_docx_bytes(head, QString(), &warnings));
    // The unreadable letterhead is dropped entirely: five entries and the plain 20 mm top margin.
    EXPECT_EQ(p.names.size(), 5);
    EXPECT_TRUE(text(p, "word/document.xml").contains("w:top=\"1134\""));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(broken));

    LetterDocument logo = small_letter();
    logo.logo_path = broken;
    warnings.clear();
    p = open_package(letter_docx_bytes(logo, QString(), &warnings));
    // An unreadable logo is likewise left out, with its path named in the single warning.
    EXPECT_EQ(p.names.size(), 5);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(broken));

    // A missing file is no warning: the letter simply has none.
    logo.logo_path = dir.filePath("missing.png");
    warnings.clear();
    letter_docx_bytes(logo, QString(), &warnings);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(LetterDocx, MillimetresToTwips) {
    // Rounded to the nearest twip: 45 mm × 1440 / 25.4 = 2551.18 → 2551, 20 mm = 1133.86 → 1134,
    // 30 mm = 1700.79 → 1701.
    EXPECT_EQ(_docx_mm_to_twips(45), 2551);
    EXPECT_EQ(_docx_mm_to_twips(20), 1134);
    EXPECT_EQ(_docx_mm_to_twips(30), 1701);
    EXPECT_EQ(_docx_mm_to_twips(0), 0);
}

TEST(LetterDocx, EveryTemplateGivesAWellFormedPackage) {
    // The package of every template: its entries and well-formed XML in every part (letter_docx_office_test
    // opens each one in LibreOffice where it is installed).
    for (const LetterTemplate& tpl : letter_templates()) {
        const LetterDocument doc = render_letter(tpl, full_values(tpl), full_options());
        const Package p = open_package(letter_docx_bytes(doc));
        // Five entries here, the same as the plain letter, so these options embed no picture and
        // write no header part.
        ASSERT_EQ(p.names.size(), 5) << tpl.key.toStdString();
        for (const QString& name : p.names)
            expect_well_formed(p.data.value(name), tpl.key + QLatin1Char(':') + name);
        // The subject is stored escaped, so the expected text is escaped the same way.
        EXPECT_TRUE(text(p, "word/document.xml").contains(_docx_escape(doc.subject))) << tpl.key.toStdString();
    }
}

TEST(LetterDocx, SaveAppendsExtensionAndNeverReplaces) {
    QTemporaryDir dir;
    // A name without an extension gets ".docx" appended.
    const QString first = save_letter_docx(small_letter(), dir.filePath(q("نامه")));
    EXPECT_EQ(first, dir.filePath(q("نامه.docx")));
    const QString second = save_letter_docx(small_letter(), dir.filePath(q("نامه.docx")));
    // An existing file is never overwritten: " (1)" goes before the extension.
    EXPECT_EQ(second, dir.filePath(q("نامه (1).docx")));
    EXPECT_TRUE(QFileInfo(second).isFile());
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path under a regular file cannot be created, and the failure is raised as UserError.
    EXPECT_THROW(save_letter_docx(small_letter(), dir.filePath("file/x")), UserError);
}

TEST(LetterDocx, AFreeNameForALongNameStillFits) {
    QTemporaryDir dir;
    const QString long_name = dir.filePath(QString(200, QChar(0x0646))); // 400 bytes in UTF-8
    const QString first = save_letter_docx(small_letter(), long_name);
    const QString second = save_letter_docx(small_letter(), long_name);
    // The second save must both find a free name and fit it into 255 bytes, so the counter cannot
    // simply be appended to the long name.
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        EXPECT_TRUE(path.endsWith(".docx"));
    }
    EXPECT_TRUE(QFileInfo(first).isFile()); // the first letter is kept
}

TEST(LetterDocx, OutputNamesFitTwoHundredFiftyFiveBytes) {
    const QString long_name = QString(200, QChar(0x0646)); // 400 bytes in UTF-8
    // 400 bytes of name plus ".docx" is cut down; two-byte letters leave the result at 254 or 255
    // bytes.
    const QString fitted = _letter_fit_output_path("/tmp/" + long_name, ".docx");
    const QString name = QFileInfo(fitted).fileName();
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_GE(name.toUtf8().size(), 254);
    EXPECT_TRUE(name.endsWith(".docx"));
    // Decoding the bytes again gives the same name, so no multi-byte letter was split.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
    // A path that fits and has the extension comes back unchanged; one without it gets the
    // extension appended.
    EXPECT_EQ(_letter_fit_output_path("a/b.pdf", ".pdf"), "a/b.pdf");
    EXPECT_EQ(_letter_fit_output_path("b", ".pdf"), "b.pdf");
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString::fromUcs4(U"\U0001F600").repeated(70); // 280 bytes
    const QString cut = QFileInfo(_letter_fit_output_path(emoji, ".pdf")).fileName();
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_FALSE(cut.contains(QChar(QChar::ReplacementCharacter)));
    // Each emoji is two UTF-16 units and ".pdf" is four, so an even total length shows no
    // surrogate was left alone.
    EXPECT_EQ(cut.size() % 2, (QString(".pdf").size()) % 2);
}
