// Our PDF outputs read back by readers that are not ours (poppler's pdftoppm and pdftotext, qpdf): what a
// user would see, pixels and words, rather than what the files claim about themselves.
#include "pdf/jpeg_pdf_writer.h"
#include "pdf/pdf_ops.h"
#include "pdf_test_util.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

using namespace tavindo;
using namespace tavindo::test;

namespace {

class PdfReadBack : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString out(const QString& name) const { return tmp.filePath(name); }
};

// ---- Pictures ----

// A scan-like picture: a soft gradient, a dark frame and lines of "text" blocks.
QImage scan_picture(int w, int h, bool colour) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           colour ? qRgb(230 - x * 60 / w, 220 - y * 50 / h, 180 + (x + y) * 60 / (w + h))
                                  : qRgb(235 - x * 40 / w, 235 - x * 40 / w, 235 - x * 40 / w));
    QPainter p(&image);
    p.setPen(QPen(colour ? QColor(20, 40, 140) : QColor(30, 30, 30), w / 60.0));
    p.drawRect(w / 12, h / 12, w * 5 / 6, h * 5 / 6);
    for (int line = 0; line < 8; ++line)
        for (int word = 0; word < 5; ++word)
            p.fillRect(w / 6 + word * w / 7, h / 5 + line * h / 12, w / 9, h / 30,
                       colour ? QColor(120, 20, 20) : QColor(60, 60, 60));
    p.end();
    return colour ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

QByteArray jpeg_of(const QImage& image, int quality = 95) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A one-page PDF holding `image` as a JPEG shown at `dpi` (a grey picture as a DeviceGray JPEG).
QString scan_pdf(const QString& path, const QImage& image, double dpi) {
    JpegPage page;
    page.jpeg = jpeg_of(image);
    page.width_px = image.width();
    page.height_px = image.height();
    page.width_pt = image.width() * 72.0 / dpi;
    page.height_pt = image.height() * 72.0 / dpi;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(write_jpeg_pdf({page}));
    return path;
}

// The first page as poppler draws it, at `dpi`, grey or colour.
QImage poppler_page(const QString& pdf, int dpi, bool gray, const QString& stem) {
    QStringList args = {QStringLiteral("-r"),   QString::number(dpi),         QStringLiteral("-f"),
                        QStringLiteral("1"),    QStringLiteral("-l"),         QStringLiteral("1"),
                        QStringLiteral("-png"), QStringLiteral("-singlefile")};
    if (gray)
        args << QStringLiteral("-gray");
    args << pdf << stem;
    const ToolRun r = run_tool(QStringLiteral("pdftoppm"), args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB888);
}

// Peak signal-to-noise ratio of two pictures of one size over their RGB samples, in decibels.
double psnr(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = double(p[x]) - double(q[x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.width()) * a.height() * 3);
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Compressed grey and colour scans look, through poppler, like the scans they came from: every rewritten
// picture is coded in the colour space its dictionary names (a grey label on colour-coded samples draws
// stripes).
TEST_F(PdfReadBack, CompressedScansKeepTheirPixels) {
    if (!have_tool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils is not installed";
    struct Case {
        const char* name;
        bool colour_source;
        double dpi;     // the scan's resolution on the page
        int level;      // PDF_COMPRESS_LEVELS index
        bool rasterise; // else smart
        bool grey;      // the grey option
    };
    const Case cases[] = {
        {"grey scan, smart, resampled", false, 600, 1, false, false},
        {"grey scan, smart, grey option", false, 600, 0, false, true},
        {"colour scan, smart, resampled", true, 600, 1, false, false},
        {"colour scan, smart, grey option, resampled", true, 600, 2, false, true},
        {"colour scan, smart, grey option, same size", true, 100, 3, false, true},
        {"grey scan, rasterised", false, 300, 1, true, false},
        {"colour scan, rasterised grey", true, 300, 1, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stem = QStringLiteral("c%1").arg(n++);
        const QImage picture = scan_picture(c.dpi > 200 ? 1200 : 300, c.dpi > 200 ? 900 : 225, c.colour_source);
        const QString src = scan_pdf(out(stem + QStringLiteral(".pdf")), picture, c.dpi);
        const QString packed = out(stem + QStringLiteral("-small.pdf"));
        compress_pdf(src, packed, c.level, c.rasterise ? PDF_COMPRESS_MODES().at(1) : QString(), c.grey);
        expect_qpdf_clean(packed);
        const bool grey_view = c.grey || !c.colour_source;
        const QImage before = poppler_page(src, 72, grey_view, out(stem + QStringLiteral("-before")));
        const QImage after = poppler_page(packed, 72, grey_view, out(stem + QStringLiteral("-after")));
        ASSERT_EQ(before.size(), after.size());
        // JPEG and resampling keep a scan near 25 dB here; a picture coded in another colour space than its
        // dictionary names draws stripes, far below.
        EXPECT_GT(psnr(before, after), 22.0);
        if (c.grey) {
            const QImage colour_view = poppler_page(packed, 72, false, out(stem + QStringLiteral("-colour")));
            EXPECT_TRUE(colour_view.allGray()) << "the grey option left colour in the picture";
        }
    }
}

// A picture that cannot be read whole (a cut download) is an error naming it, never a grey page; every bad
// picture is named, and no PDF is written.
TEST_F(PdfReadBack, CutPicturesAreErrorsForThatPicture) {
    const QByteArray whole = jpeg_of(scan_picture(400, 300, true));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(out(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return out(name);
    };
    const QString good = write(QStringLiteral("good.jpg"), whole);
    const QString cut = write(QStringLiteral("cut.jpg"), whole.left(whole.size() * 6 / 10));
    const QString cut2 = write(QStringLiteral("cut2.jpg"), whole.left(whole.size() / 3));
    ASSERT_EQ(images_to_pdf({good}, out("fine.pdf")).pages, 1);
    try {
        images_to_pdf({good, cut}, out("one.pdf"));
        FAIL() << "a cut picture made a page";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cut.jpg"))) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("good.jpg"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(out("one.pdf")));
    try {
        images_to_pdf({cut, good, cut2}, out("two.pdf"));
        FAIL() << "cut pictures made pages";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cut.jpg"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("cut2.jpg"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("۲ تصویر"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(out("two.pdf")));
}

// ---- Text ----

// Words of a text as a reader compares them: compatibility forms folded, direction marks dropped, split at
// white space, punctuation at either end taken off. Zero-width non-joiners stay: "کتاب‌ها" is not
// "کتابها".
QStringList words_of(const QString& text) {
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.remove(QRegularExpression(QStringLiteral("[\u200e\u200f\u202a-\u202e\u2066-\u2069\f]")));
    QStringList words;
    for (QString w : t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        static const QString edge = QStringLiteral(".,:;!?\u060c\u061b\u061f«»()[]{}\"'");
        while (!w.isEmpty() && edge.contains(w.front()))
            w.remove(0, 1);
        while (!w.isEmpty() && edge.contains(w.back()))
            w.chop(1);
        if (!w.isEmpty())
            words << w;
    }
    return words;
}

// The words of `wanted` that `text` holds (each as often as it occurs there).
QStringList found(const QStringList& wanted, const QString& text) {
    QStringList have = words_of(text), result;
    for (const QString& w : wanted) {
        const int at = have.indexOf(w);
        if (at >= 0) {
            result << w;
            have.removeAt(at);
        }
    }
    return result;
}

QStringList lines_without_marks(const QString& text) {
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line.remove(QRegularExpression(QStringLiteral("[\u200e\u200f\u202a-\u202e\u2066-\u2069\f]")));
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// The words of a fixture text.
QStringList source_words_of(const QString& name, QStringList* lines = nullptr) {
    QFile file(fixture(QStringLiteral("persian/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    if (lines)
        *lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return words_of(text);
}

// Persian PDFs made by real producers (tests/data/pdf/persian, made by make_persian_pdfs.py from sample.txt
// and justified.txt): our text has every word pdftotext finds and every word of the source, and, where the
// lines were set one paragraph each, every line as it was written (word spaces, zero-width non-joiners,
// brackets and quotes the right way round, lam-alef in order, a line mixing Persian and Latin words kept
// whole, Persian and European numbers).
TEST_F(PdfReadBack, PersianTextFromOtherProducers) {
    const struct {
        const char* name;
        const char* source;
        bool lines; // every line of the source comes back as written
        bool words; // every word of the source comes back
    } cases[] = {
        {"libreoffice-vazirmatn.pdf", "sample.txt", true, true},
        {"libreoffice-dejavu.pdf", "sample.txt", true, true},
        {"libreoffice-justified.pdf", "justified.txt", false, true},
        {"xetex-vazirmatn.pdf", "sample.txt", true, true},
        {"xetex-dejavu.pdf", "sample.txt", true, true},
        // No character map, and a font subset without the tables that could tell: nothing to recover, and
        // nothing shown in its place.
        {"xetex-vazirmatn-unmapped.pdf", "sample.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList source_lines;
        const QStringList source_words = source_words_of(QLatin1String(c.source), &source_lines);
        const QString path = fixture(QStringLiteral("persian/") + QLatin1String(c.name));
        const QString ours = pdf_extract_text(path);
        EXPECT_FALSE(ours.contains(QChar(0xFFFD))) << ours.toStdString();
        if (c.lines) {
            EXPECT_EQ(lines_without_marks(ours), source_lines) << ours.toStdString();
        }
        if (c.words) {
            EXPECT_EQ(found(source_words, ours), source_words) << ours.toStdString();
        }
        if (have_tool(QStringLiteral("pdftotext"))) {
            const QString poppler = run_tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out;
            const QStringList theirs = found(source_words, poppler);
            EXPECT_EQ(found(theirs, ours), theirs) << "pdftotext finds words we miss";
        }
    }
}

// A PDF that Qt draws with the shipped Persian font (as the letter PDFs are drawn): we read at least the
// words pdftotext reads.
TEST_F(PdfReadBack, PersianTextFromQtPdfs) {
    if (!have_tool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils is not installed";
    const int font_id = QFontDatabase::addApplicationFont(
        QStringLiteral(TAVINDO_TEST_DATA "/../../resources/fonts/Vazirmatn-Regular.ttf"));
    if (font_id < 0)
        GTEST_SKIP() << "Vazirmatn is not installed in resources/fonts";
    QStringList lines;
    const QStringList source_words = source_words_of(QStringLiteral("sample.txt"), &lines);
    const QString path = out(QStringLiteral("qt.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        QFont font(QFontDatabase::applicationFontFamilies(font_id).first());
        font.setPointSize(13);
        painter.setFont(font);
        painter.setLayoutDirection(Qt::RightToLeft);
        int y = 600;
        for (const QString& line : lines) {
            painter.drawText(QRect(200, y, 8800, 400), Qt::AlignRight | Qt::AlignAbsolute, line);
            y += 600;
        }
    }
    const QString ours = pdf_extract_text(path);
    EXPECT_FALSE(ours.contains(QChar(0xFFFD))) << ours.toStdString();
    const QStringList theirs =
        found(source_words, run_tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out);
    EXPECT_EQ(found(theirs, ours), theirs) << ours.toStdString();
}

// Glyphs the PDF gives no character for are read from the embedded font itself (its character map), and
// what cannot be told is left out rather than shown as U+FFFD. The PDF embeds DejaVu Sans whole, without a
// ToUnicode map, and draws "سلام دنیا" with the font's contextual forms, in visual order.
TEST_F(PdfReadBack, GlyphsWithoutCharactersComeFromTheFont) {
    const QByteArray font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFileInfo::exists(QString::fromLatin1(font_file)))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const QString path = out(QStringLiteral("unmapped.pdf"));
    {
        mu::Context ctx;
        mu::Document doc(ctx);
        mu::Owned<fz_font, fz_drop_font> font(ctx);
        mu::Buffer contents(ctx);
        mu::guarded(ctx, QStringLiteral("test PDF"), [&] {
            doc.p = pdf_create_document(ctx);
            font.p = fz_new_font_from_file(ctx, nullptr, font_file.constData(), 0, 0);
            pdf_obj* f = pdf_add_cid_font(ctx, doc.p, font.p);
            pdf_dict_del(ctx, f, PDF_NAME(ToUnicode));
            // Visual order (left to right): ا ی ن د then a word space, then م لا س.
            const int visual[] = {0xFE8E, 0xFBFF, 0xFEE7, 0xFEA9, 0, 0xFEE1, 0xFEFC, 0xFEB3};
            contents.p = fz_new_buffer(ctx, 256);
            fz_append_string(ctx, contents.p, "BT /F1 24 Tf 50 100 Td [<");
            for (int c : visual) {
                if (c == 0) {
                    fz_append_string(ctx, contents.p, "> -300 <");
                    continue;
                }
                fz_append_printf(ctx, contents.p, "%04x", fz_encode_character(ctx, font.p, c));
            }
            fz_append_string(ctx, contents.p, ">] TJ ET");
            pdf_obj* resources = pdf_new_dict(ctx, doc.p, 1);
            pdf_dict_putp_drop(ctx, resources, "Font/F1", f);
            pdf_obj* page = pdf_add_page(ctx, doc.p, fz_make_rect(0, 0, 400, 200), 0, resources, contents.p);
            pdf_insert_page(ctx, doc.p, -1, page);
            pdf_drop_obj(ctx, page);
            pdf_drop_obj(ctx, resources);
        });
        mu::save_pdf(ctx, doc.p, path);
    }
    EXPECT_EQ(pdf_extract_text(path), QStringLiteral("سلام دنیا")); // MuPDF alone gives U+FFFD, poppler other letters
}

} // namespace
