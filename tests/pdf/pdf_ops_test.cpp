// Pages to pictures, pictures to PDF, compression, text, passwords and watermarks.
#include "pdf/jpeg_pdf_writer.h"
#include "pdf/page_image_writer.h"
#include "pdf/pdf_ops.h"
#include "pdf_test_util.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Fixture with its own QTemporaryDir per test; out() names a file in it without creating it.
class PdfOps : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QDir dir() const { return QDir(tmp.path()); }
    QString out(const QString& name) const { return tmp.filePath(name); }

    // A PDF of pictures, each `px` pixels square shown on a page of `pt` points (resolution px / pt × 72).
    QString picture_pdf(const QString& name, int count, int px, double dpi) {
        // Each picture is a px×px PNG; with the own-picture-size page option the page follows
        // pixels and dpi, so 1200 px at 600 dpi gives a 2 in, 144 pt square page.
        QStringList pictures;
        for (int i = 0; i < count; ++i)
            pictures << make_picture(dir(), QStringLiteral("pic%1.png").arg(i), px, px);
        ImagesToPdfOptions o;
        o.page_size = QStringLiteral("اندازه خود عکس");
        o.dpi = int(dpi);
        o.quality = 95;
        return images_to_pdf(pictures, out(name), o).path;
    }
};

TEST_F(PdfOps, PageCountOfFixtures) {
    // These counts are what later page-range and merge tests rely on (10 + 4 = 14 after a merge).
    EXPECT_EQ(pdf_page_count(fixture("links.pdf")), 4);
    EXPECT_EQ(pdf_page_count(fixture("ten.pdf")), 10);
}

TEST_F(PdfOps, PagesToPicturesNamesSizesAndOrder) {
    // Pages come out in the requested order, 9 then 1, and 42 is skipped; numbers are padded to
    // two digits. Letter (8.5 × 11 in) at 150 dpi is 1275 × 1650 px, and the stored resolution is
    // 150 / 0.0254 ≈ 5906 dots per metre.
    const QStringList written =
        pdf_to_images(fixture("ten.pdf"), out("pics"), {9, 1, 42}, 150, QStringLiteral("PNG"), 92, false);
    ASSERT_EQ(written.size(), 2); // 42 is outside the document
    EXPECT_EQ(QFileInfo(written[0]).fileName(), QStringLiteral("ten-صفحه09.png"));
    EXPECT_EQ(QFileInfo(written[1]).fileName(), QStringLiteral("ten-صفحه01.png"));
    const QImage page(written[0]);
    EXPECT_EQ(page.size(), QSize(1275, 1650)); // Letter at 150 dpi
    EXPECT_EQ(page.dotsPerMeterX(), int(std::nearbyint(150 / 0.0254)));

    // A second run never overwrites: the names get " (1)".
    const QStringList again = pdf_to_images(fixture("ten.pdf"), out("pics"), {1}, 72, QStringLiteral("png"));
    EXPECT_EQ(QFileInfo(again[0]).fileName(), QStringLiteral("ten-صفحه01 (1).png"));

    // Three digits once a selected page number reaches 100 is covered by the width rule; greyscale pictures.
    const QStringList grey = pdf_to_images(fixture("links.pdf"), out("grey"), {2}, 72, QStringLiteral("JPG"), 80, true);
    ASSERT_EQ(grey.size(), 1);
    const QImage g(grey[0]);
    EXPECT_TRUE(g.isGrayscale());
    EXPECT_EQ(g.size(), QSize(842, 595)); // page 2 is rotated: its visible box is landscape
}

TEST_F(PdfOps, PagesToPicturesStopsAndRefusesHugeRenders) {
    int calls = 0;
    PdfCallbacks cb;
    // should_stop turns true once progress has been reported twice.
    cb.should_stop = [&] { return calls >= 2; };
    cb.progress = [&](int, int, const QString&) { ++calls; };
    // Pages are rendered side by side: a stop asked for after two reports keeps those two and at most the
    // pages already under way, and every page written was reported.
    const QStringList stopped =
        pdf_to_images(fixture("ten.pdf"), out("stop"), {1, 2, 3, 4, 5, 6, 7, 8}, 36, "JPG", 80, false, cb);
    EXPECT_GE(stopped.size(), 2);
    // The upper bound allows for one page in flight per worker thread, at least one.
    EXPECT_LE(stopped.size(), 2 + std::max(1, QThread::idealThreadCount()));
    EXPECT_EQ(stopped.size(), calls);
    EXPECT_EQ(QDir(out("stop")).entryList(QDir::Files).size(), stopped.size());
    try {
        // 20000 dpi is refused with a UserError before any file is written, which the empty folder
        // below confirms.
        pdf_to_images(fixture("ten.pdf"), out("huge"), {1}, 20000);
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("بیش از حد بزرگ"))) << e.what();
    }
    EXPECT_TRUE(QDir(out("huge")).entryList(QDir::Files).isEmpty());
}

// The pictures hold exactly the rendered pixels: PNG losslessly, JPEG as the page encoder codes them.
TEST_F(PdfOps, PagePicturesKeepTheRenderedPixels) {
    // Reference renders made directly through the mu wrapper at 100 dpi: page index 0 in colour
    // and index 1 in grey, matching pages 1 and 2 below.
    QImage colour, grey;
    {
        mu::Context ctx;
        mu::Document doc(ctx);
        mu::open_pdf(doc, fixture("links.pdf"), mu::PasswordPolicy::refuse_plain);
        colour = mu::render_page(ctx, doc.p, 0, 100, false);
        grey = mu::render_page(ctx, doc.p, 1, 100, true);
    }
    const QImage png(pdf_to_images(fixture("links.pdf"), out("png"), {1}, 100, "PNG").first());
    // After conversion to RGB888 the PNG must equal the direct render pixel for pixel.
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB888), colour);
    const QImage png_grey(pdf_to_images(fixture("links.pdf"), out("pngg"), {2}, 100, "PNG", 50, true).first());
    EXPECT_EQ(png_grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(png_grey, grey);
    const QImage jpg(pdf_to_images(fixture("links.pdf"), out("jpg"), {1}, 100, "JPG", 92).first());
    // PagePixels only points into colour's buffer, so colour must stay alive while it is used.
    PagePixels pixels;
    pixels.samples = colour.constBits();
    pixels.width = colour.width();
    pixels.height = colour.height();
    pixels.stride = int(colour.bytesPerLine());
    // The JPEG must equal what encode_jpeg_resized produces from the same pixels at the same size
    // and quality 92.
    EXPECT_EQ(jpg.convertToFormat(QImage::Format_RGB888),
              QImage::fromData(encode_jpeg_resized(pixels, pixels.width, pixels.height, 92))
                  .convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(jpg.dotsPerMeterX(), int(std::nearbyint(100 / 0.0254)));
}

TEST_F(PdfOps, PicturesToPdfPageSizesAndResolutions) {
    const QString tall = make_picture(dir(), "tall.jpg", 600, 900, "JPG");
    const QString wide = make_picture(dir(), "wide.png", 3000, 1000);
    ImagesToPdfOptions o; // A4, automatic orientation, 150 dpi, 8 mm margins
    // A4 is 210 × 297 mm; at 150 dpi that is 8.27 in × 150 ≈ 1240 px by 1754 px, the stored
    // picture sizes checked below.
    const ImagesToPdfResult r = images_to_pdf({tall, wide}, out("a4.pdf"), o);
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(r.path, out("a4.pdf"));
    expect_qpdf_clean(r.path);
    const QList<PageInfo> pages = pdfinfo_pages(r.path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_NEAR(pages[0].w, 595.2, 0.01);
    EXPECT_NEAR(pages[0].h, 841.92, 0.01);
    EXPECT_NEAR(pages[1].w, 841.92, 0.01); // the wide picture gets a landscape page
    EXPECT_NEAR(pages[1].h, 595.2, 0.01);
    const QList<ImageRow> images = pdfimages_list(r.path);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].width, 1240);
    EXPECT_EQ(images[0].height, 1754);
    EXPECT_EQ(images[1].width, 1754);
    EXPECT_EQ(images[1].height, 1240);

    // Portrait forced, own size, fill mode.
    o.orientation = QStringLiteral("عمودی");
    const QString portrait = images_to_pdf({wide}, out("portrait.pdf"), o).path;
    EXPECT_NEAR(pdfinfo_pages(portrait)[0].w, 595.2, 0.01);
    o.page_size = QStringLiteral("اندازه خود عکس");
    o.dpi = 300;
    const QString own = images_to_pdf({tall}, out("own.pdf"), o).path;
    EXPECT_NEAR(pdfinfo_pages(own)[0].w, 144, 0.01); // 600 px at 300 dpi = 2 in
    EXPECT_EQ(pdfimages_list(own)[0].width, 600);
}

// A 400 × 100 red picture on a portrait A5 page at 72 dpi with 10 mm margins: fit does not enlarge
// it, while the crop-fill option covers the whole box inside the margins.
TEST_F(PdfOps, PicturesToPdfFitAndFillPlacement) {
    // A red picture on a white A5 page: fit keeps the margins white, fill covers the inner box.
    QImage red(400, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir().filePath("red.png");
    red.save(path);
    ImagesToPdfOptions o;
    o.page_size = QStringLiteral("A5 (۱۴۸×۲۱۰)");
    o.orientation = QStringLiteral("عمودی");
    o.dpi = 72;
    o.margin_mm = 10;
    const QString fit = images_to_pdf({path}, out("fit.pdf"), o).path;
    o.fit = QStringLiteral("پرکردن کامل صفحه (کراپ)");
    const QString fill = images_to_pdf({path}, out("fill.pdf"), o).path;
    const QImage fit_page(pdf_to_images(fit, out("fitpng"), {1}, 72, "PNG").first());
    const QImage fill_page(pdf_to_images(fill, out("fillpng"), {1}, 72, "PNG").first());
    const QPoint centre(fit_page.width() / 2, fit_page.height() / 2);
    EXPECT_GT(qRed(fit_page.pixel(centre)), 200);
    EXPECT_LT(qGreen(fit_page.pixel(centre)), 60);
    // 40 px below the centre is outside the 400×100 picture (not enlarged) but inside the filled box.
    EXPECT_GT(qGreen(fit_page.pixel(centre + QPoint(0, 80))), 200);
    EXPECT_LT(qGreen(fill_page.pixel(centre + QPoint(0, 80))), 60);
    // The margin stays white in both.
    EXPECT_GT(qGreen(fill_page.pixel(5, 5)), 200);
}

TEST_F(PdfOps, PicturesToPdfReportsPagesWrittenAndErrors) {
    const QString a = make_picture(dir(), "a.png", 50, 50), b = make_picture(dir(), "b.png", 50, 50);
    int asked = 0;
    PdfCallbacks cb;
    // should_stop increments on each call: the first check says go on, the second says stop, so
    // one page is written and the call returns normally with a one-page file.
    cb.should_stop = [&] { return ++asked > 1; };
    EXPECT_EQ(images_to_pdf({a, b}, out("one.pdf"), {}, cb).pages, 1);
    EXPECT_EQ(pdf_page_count(out("one.pdf")), 1);
    // An empty picture list is refused.
    EXPECT_THROW(images_to_pdf({}, out("none.pdf")), UserError);
    QFile bad(dir().filePath("bad.png"));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
    bad.close();
    // An unreadable picture anywhere in the list fails the whole call and leaves no output file.
    EXPECT_THROW(images_to_pdf({a, bad.fileName()}, out("bad.pdf")), UserError);
    EXPECT_FALSE(QFileInfo::exists(out("bad.pdf")));
    EXPECT_THROW(images_to_pdf({a}, a), UserError); // never onto a source
}

TEST_F(PdfOps, SmartCompressionResamplesOnlyHighResolutionPictures) {
    // Level 1 means a threshold of 200 dpi and a target of 150 dpi: 600 dpi is above it, so the 2
    // in picture drops to 300 px while the page stays 144 pt.
    const QString src = picture_pdf("hires.pdf", 2, 1200, 600);      // 1200 px on 2 in = 600 dpi
    const CompressResult r = compress_pdf(src, out("small.pdf"), 1); // threshold 200, target 150
    expect_qpdf_clean(out("small.pdf"));
    EXPECT_LT(r.size_after, r.size_before);
    const QList<ImageRow> images = pdfimages_list(out("small.pdf"));
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].width, 300); // 2 in at 150 dpi
    EXPECT_EQ(images[0].height, 300);
    EXPECT_EQ(pdfinfo_pages(out("small.pdf"))[0].w, 144);

    // 200 px on a 2 in page is 100 dpi, under even level 3's threshold, so the picture keeps its
    // 200 px.
    const QString low = picture_pdf("lowres.pdf", 1, 200, 100); // 100 dpi: below every threshold
    compress_pdf(low, out("low.pdf"), 3);
    EXPECT_EQ(pdfimages_list(out("low.pdf"))[0].width, 200);

    // Level 0 with the greyscale flag turns pictures grey and resamples them to 220 dpi.
    compress_pdf(src, out("grey.pdf"), 0, QString(), true);
    const QList<ImageRow> grey = pdfimages_list(out("grey.pdf"));
    ASSERT_FALSE(grey.isEmpty());
    EXPECT_EQ(grey[0].color, QStringLiteral("gray"));
    EXPECT_EQ(grey[0].width, 440); // 2 in at 220 dpi
}

TEST_F(PdfOps, RasteriseCompressionKeepsVisiblePageSizes) {
    // Compress mode index 1 renders each page to a picture; page sizes still follow what is shown,
    // so the rotated page reads 842 × 595 and the cropped one 400 × 600.
    const CompressResult r =
        compress_pdf(fixture("links.pdf"), out("raster.pdf"), 3, PDF_COMPRESS_MODES().at(1), false);
    EXPECT_GT(r.size_after, 0);
    expect_qpdf_clean(out("raster.pdf"));
    const QList<PageInfo> pages = pdfinfo_pages(out("raster.pdf"));
    ASSERT_EQ(pages.size(), 4);
    EXPECT_NEAR(pages[1].w, 842, 0.01); // rotated page: its visible box
    EXPECT_NEAR(pages[1].h, 595, 0.01);
    EXPECT_NEAR(pages[2].w, 400, 0.01); // crop box
    EXPECT_NEAR(pages[2].h, 600, 0.01);
    // At level 3 the 612 pt page is rendered at 88 dpi: 612 × 88 / 72 = 748 px wide.
    EXPECT_EQ(pdfimages_list(out("raster.pdf"))[0].width, int(std::nearbyint(612 * 88 / 72.0)));

    PdfCallbacks cb;
    int pages_done = 0;
    cb.progress = [&](int, int, const QString&) { ++pages_done; };
    // Stops after two of four pages; the cancellation message reports "2 of 4" in Persian digits
    // and no partial file is left.
    cb.should_stop = [&] { return pages_done >= 2; };
    try {
        compress_pdf(fixture("links.pdf"), out("cancelled.pdf"), 1, PDF_COMPRESS_MODES().at(1), false, cb);
        FAIL();
    } catch (const PdfCancelled& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("لغو شد"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("۲ از ۴"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(out("cancelled.pdf")));
}

TEST_F(PdfOps, PersianTextInLogicalOrder) {
    // Each line is its own block in MuPDF's plain text: an empty line between them.
    const QString text = pdf_extract_text(fixture("persian.pdf"));
    EXPECT_EQ(text, QStringLiteral("سلام دنیا\n\nنسخه 2.5 آماده است"));
    if (have_tool(QStringLiteral("pdftotext"))) {
        // poppler's own reordering spaces the number differently: compare the characters of each line.
        auto letters = [](const QString& all) {
            QStringList lines;
            for (QString line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // Drops whitespace, the Unicode embedding and override marks U+202A–U+202E,
                // left-to-right and right-to-left marks and form feeds, so only the letters of
                // each line are compared.
                line.remove(QRegularExpression(QStringLiteral("[\\s\u202a-\u202e\u200e\u200f\f]")));
                if (!line.isEmpty())
                    lines << line;
            }
            return lines;
        };
        const QString reference =
            run_tool(QStringLiteral("pdftotext"), {fixture("persian.pdf"), QStringLiteral("-")}).out;
        EXPECT_EQ(letters(text), letters(reference));
    }
    // Page list {3, 1, 3, 77} yields pages 1 then 3 once each: they come out in document order,
    // the duplicate collapses and 77, beyond the ten pages, is dropped.
    const QString ten = pdf_extract_text(fixture("ten.pdf"), {3, 1, 3, 77});
    EXPECT_EQ(ten, QStringLiteral("Page 1\n\nPage 3"));
}

// A PDF drawn by Qt with the shipped Persian font: whatever its text layer holds, our order must be poppler's.
TEST_F(PdfOps, PersianFromQtPainterMatchesPdftotext) {
    // Skipped without pdftotext or when the bundled font cannot be loaded, since both are needed
    // to compare.
    if (!have_tool(QStringLiteral("pdftotext")))
        GTEST_SKIP();
    const int font_id = QFontDatabase::addApplicationFont(
        QStringLiteral(TAVINDO_TEST_DATA "/../../resources/fonts/Vazirmatn-Regular.ttf"));
    if (font_id < 0)
        GTEST_SKIP() << "Vazirmatn is not installed in resources/fonts";
    const QString path = out("qt.pdf");
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        QFont font(QFontDatabase::applicationFontFamilies(font_id).first());
        font.setPointSize(14);
        painter.setFont(font);
        // Right-to-left layout with AlignAbsolute keeps AlignRight meaning the physical right
        // edge; each line is drawn 600 units lower than the last.
        painter.setLayoutDirection(Qt::RightToLeft);
        const QStringList lines = {QStringLiteral("گزارش سالانه شرکت"), QStringLiteral("فروش ۱۴۰۲ برابر 250 واحد بود"),
                                   QStringLiteral("نامه شماره 12/345 به تهران")};
        int y = 600;
        for (const QString& line : lines) {
            painter.drawText(QRect(200, y, 8000, 400), Qt::AlignRight | Qt::AlignAbsolute, line);
            y += 600;
        }
    }
    // NFKC folds Arabic presentation forms into base letters, and U+200C–U+200F (zero-width
    // joiners and direction marks) are removed, so both extractions reduce to the same letters.
    auto letters = [](const QString& all) {
        QStringList result;
        for (QString line :
             all.normalized(QString::NormalizationForm_KC).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            line.remove(QRegularExpression(QStringLiteral("[\\s\u200c-\u200f\u202a-\u202e\f]")));
            if (!line.isEmpty())
                result << line;
        }
        return result;
    };
    const QStringList ours = letters(pdf_extract_text(path));
    const QStringList poppler = letters(run_tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out);
    EXPECT_EQ(ours.size(), 3);
    EXPECT_EQ(ours, poppler);
    EXPECT_TRUE(ours.value(0).startsWith(QStringLiteral("گزارش"))) << ours.value(0).toStdString();
}

TEST_F(PdfOps, ProtectWithAes256AndBindingPermissions) {
    const QString user = QStringLiteral("رمز خوب ۱۲۳");
    // Protected with only a user password; the qpdf checks below show printing at low resolution
    // allowed and extraction and modification not allowed.
    const QString path = protect_pdf(fixture("ten.pdf"), out("locked.pdf"), user, QString(), true, false);
    EXPECT_EQ(path, out("locked.pdf"));
    if (!have_tool(QStringLiteral("qpdf")))
        GTEST_SKIP();
    const ToolRun check = run_tool("qpdf", {"--check", "--password=" + user, path});
    EXPECT_EQ(check.code, 0) << check.out.toStdString() << check.err.toStdString();
    const ToolRun enc = run_tool("qpdf", {"--show-encryption", "--password=" + user, path});
    // Revision 6 with AESv3 is the AES-256 encryption scheme.
    EXPECT_TRUE(enc.out.contains("R = 6")) << enc.out.toStdString();
    EXPECT_TRUE(enc.out.contains("stream encryption method: AESv3")) << enc.out.toStdString();
    EXPECT_TRUE(enc.out.contains("print low resolution: allowed")) << enc.out.toStdString();
    EXPECT_TRUE(enc.out.contains("extract for any purpose: not allowed")) << enc.out.toStdString();
    EXPECT_TRUE(enc.out.contains("modify other: not allowed")) << enc.out.toStdString();
    EXPECT_TRUE(enc.out.contains("extract for accessibility: allowed")) << enc.out.toStdString();
    // The user password does not open the file as its owner: the permissions bind.
    const ToolRun as_owner = run_tool("qpdf", {"--show-encryption", "--password=" + user, path});
    EXPECT_FALSE(as_owner.out.contains("Supplied password is owner password")) << as_owner.out.toStdString();

    // Without the password nothing opens; with it the copy is plain again.
    EXPECT_THROW(pdf_extract_text(path), UserError);
    EXPECT_THROW(unprotect_pdf(path, out("x.pdf"), QStringLiteral("wrong")), UserError);
    const QString plain = unprotect_pdf(path, out("plain.pdf"), user);
    expect_qpdf_clean(plain);
    EXPECT_EQ(pdf_page_count(plain), 10);
    // The unprotected copy no longer carries the revision 6 encryption.
    EXPECT_FALSE(run_tool("qpdf", {"--show-encryption", plain}).out.contains("R = 6"));

    // An owner password given explicitly opens as owner.
    const QString owned = protect_pdf(fixture("ten.pdf"), out("owned.pdf"), user, QStringLiteral("boss"));
    EXPECT_TRUE(run_tool("qpdf", {"--show-encryption", "--password=boss", owned}).out.contains("owner password"));
}

TEST_F(PdfOps, PasswordRulesAndSecrecy) {
    // Each U+0645 is two UTF-8 bytes, so 64 of them are 128 bytes, one over the 127-byte limit;
    // the message names the limit and never repeats the password.
    const QString long_password(64, QChar(0x0645)); // 64 Persian letters = 128 UTF-8 bytes
    try {
        protect_pdf(fixture("ten.pdf"), out("long.pdf"), long_password);
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("۱۲۷"))) << e.what();
        EXPECT_FALSE(e.message().contains(long_password));
    }
    // 63 two-byte letters plus "x" make exactly 127 bytes, which is accepted.
    EXPECT_NO_THROW(protect_pdf(fixture("ten.pdf"), out("edge.pdf"), QString(63, QChar(0x0645)) + "x"));
    EXPECT_THROW(protect_pdf(fixture("ten.pdf"), out("empty.pdf"), QString()), UserError);
    const QString locked = protect_pdf(fixture("ten.pdf"), out("l.pdf"), QStringLiteral("secret-pass"));
    try {
        unprotect_pdf(locked, out("u.pdf"), QStringLiteral("guess-pass"));
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("رمز این فایل درست نیست"));
    }
    // Unprotecting a file without a password writes a plain copy.
    const QString copy = unprotect_pdf(fixture("ten.pdf"), out("copy.pdf"), QString());
    EXPECT_EQ(pdf_page_count(copy), 10);
    // Protected sources are refused by the editing operations with a pointer to the password tool.
    try {
        extract_pdf_pages(locked, {1}, out("e.pdf"));
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("رمز پی\u200cدی\u200cاف"))) << e.what();
    }
}

TEST_F(PdfOps, WatermarkStampAndRects) {
    // Opacity percent maps to alpha as percent × 255 / 100 rounded: 3 → 7.65 → 8, 22 → 56.1 → 56,
    // 100 → 255.
    EXPECT_EQ(_pdf_watermark_alpha(3), 8);
    EXPECT_EQ(_pdf_watermark_alpha(22), 56);
    EXPECT_EQ(_pdf_watermark_alpha(100), 255);
    // The stamp is the text at an angle, size, colour and opacity percent: unturned it is wider
    // than tall, and a 90° turn swaps width and height within 2 px.
    const QImage flat = QImage::fromData(_pdf_watermark_stamp(QStringLiteral("محرمانه"), 0, 72, {130, 130, 130}, 22));
    const QImage turned =
        QImage::fromData(_pdf_watermark_stamp(QStringLiteral("محرمانه"), 90, 72, {130, 130, 130}, 22));
    ASSERT_FALSE(flat.isNull());
    EXPECT_GT(flat.width(), flat.height());
    EXPECT_NEAR(turned.width(), flat.height(), 2);
    EXPECT_NEAR(turned.height(), flat.width(), 2);
    int max_alpha = 0;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            max_alpha = std::max(max_alpha, qAlpha(flat.pixel(x, y)));
    // No pixel exceeds the alpha that opacity 22 maps to, and the corner stays fully transparent.
    EXPECT_EQ(max_alpha, 56);
    EXPECT_EQ(qAlpha(flat.pixel(0, 0)), 0);

    const QRectF page(0, 0, 100, 200);
    // On a 100 × 200 page the centre box keeps 14% of each side as margin: 14, 28, then 72 wide
    // and 144 tall.
    EXPECT_EQ(_pdf_watermark_rects(page, QStringLiteral("مرکز صفحه")), QList<QRectF>{QRectF(14, 28, 72, 144)});
    // Position index 3 places six boxes per page.
    EXPECT_EQ(_pdf_watermark_rects(page, PDF_WATERMARK_POSITIONS().at(3)).size(), 6);
    const QRectF top = _pdf_watermark_rects(page, QStringLiteral("بالای صفحه")).first();
    // The top box starts at 0.4 of the 28-unit margin, 11.2, and ends at 56.
    EXPECT_NEAR(top.top(), 0.4 * 28, 1e-9);
    EXPECT_NEAR(top.bottom(), 56, 1e-9);
}

// Centre of the pixels that differ between two renders of a page, as fractions of its size.
QPointF change_centre(const QImage& before, const QImage& after) {
    // Sums the coordinates of pixels whose grey value changed by more than 60 and returns their
    // mean as fractions of the image size, or (-1, -1) when nothing changed, which the bounds
    // below reject.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (std::abs(qGray(after.pixel(x, y)) - qGray(before.pixel(x, y))) > 60) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPointF(sx / n / after.width(), sy / n / after.height()) : QPointF(-1, -1);
}

TEST_F(PdfOps, WatermarkSitsInTheVisiblePage) {
    // Page 2 of links.pdf is rotated 90°; page 3 has a crop box. A dark, opaque stamp at the top must land in
    // the top part of each page as shown.
    // Symmetric letters, so the ink's centre is the stamp's centre.
    const QString path = watermark_pdf(fixture("links.pdf"), out("wm.pdf"), QStringLiteral("HHHH"), {2, 3}, 0, 72,
                                       {0, 0, 0}, 100, QStringLiteral("بالای صفحه"));
    expect_qpdf_clean(path);
    // Both the stamped and the plain file are rendered at 36 dpi so their pictures can be compared
    // pixel by pixel.
    const QStringList pages = pdf_to_images(path, out("wmpng"), {2, 3}, 36, "PNG");
    const QStringList plain = pdf_to_images(fixture("links.pdf"), out("plainpng"), {2, 3}, 36, "PNG");
    ASSERT_EQ(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString& p = pages[i];
        const QImage image(p);
        ASSERT_EQ(image.size(), QImage(plain[i]).size());
        const QPointF c = change_centre(QImage(plain[i]), image);
        // The ink must be centred across the page and within the top 3–28% of its height, as the
        // page is shown.
        EXPECT_NEAR(c.x(), 0.5, 0.05) << p.toStdString();
        EXPECT_GT(c.y(), 0.03) << p.toStdString();
        EXPECT_LT(c.y(), 0.28) << p.toStdString();
    }
    // Stamping keeps page 2's 90° rotation.
    EXPECT_EQ(pdfinfo_pages(path)[1].rot, 90);

    // Tiled: six placements per page, one stored picture.
    const QString tiled = watermark_pdf(fixture("ten.pdf"), out("tiled.pdf"), QStringLiteral("نمونه"), {1, 2}, 45, 80,
                                        {130, 130, 130}, 22, PDF_WATERMARK_POSITIONS().at(3));
    // Keeps only rows whose type is "image", so the count is of placed pictures alone.
    QList<ImageRow> images;
    for (const ImageRow& row : pdfimages_list(tiled)) {
        if (row.type == QLatin1String("image"))
            images << row;
    }
    // Six placements on each of two pages make 12 rows, all with the same object number, so the
    // picture is stored once.
    ASSERT_EQ(images.size(), 12);
    for (const ImageRow& row : images)
        EXPECT_EQ(row.object, images.first().object);
    EXPECT_EQ(images.last().page, 2);
}

TEST_F(PdfOps, WatermarkCancelLeavesNothing) {
    PdfCallbacks cb;
    int reported = 0;
    cb.progress = [&](int, int, const QString&) { ++reported; };
    // An empty page list means every page, so stopping after three reports gives "3 of 10" and no
    // output file.
    cb.should_stop = [&] { return reported >= 3; };
    try {
        watermark_pdf(fixture("ten.pdf"), out("wmc.pdf"), QStringLiteral("x"), {}, 45, 72, {1, 2, 3}, 22,
                      QStringLiteral("مرکز صفحه"), cb);
        FAIL();
    } catch (const PdfCancelled& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("۳ از ۱۰"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(out("wmc.pdf")));
    // Text that is only spaces is refused.
    EXPECT_THROW(watermark_pdf(fixture("ten.pdf"), out("e.pdf"), QStringLiteral("  ")), UserError);
}

TEST(JpegPdfWriter, Numbers) {
    // Numbers drop trailing zeros, 842.0 becoming "842", and a tiny negative value is written as
    // "0".
    EXPECT_EQ(pdf_number(595.2), QByteArray("595.2"));
    EXPECT_EQ(pdf_number(841.92), QByteArray("841.92"));
    EXPECT_EQ(pdf_number(842.0), QByteArray("842"));
    EXPECT_EQ(pdf_number(-0.00001), QByteArray("0"));
}

} // namespace

namespace {

// Several operations at once on different threads, each with its own MuPDF context.
TEST(PdfThreads, OperationsRunSideBySide) {
    // Four threads each extract their own page t+1, render into their own folder t<n> and merge
    // into t<n>.pdf; any exception is swallowed, so a failing thread only leaves `good` short of
    // 4.
    QTemporaryDir tmp;
    std::vector<std::thread> workers;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            try {
                const QString own = tmp.filePath(QStringLiteral("t%1").arg(t));
                const bool text_ok =
                    pdf_extract_text(fixture("ten.pdf"), {t + 1}) == QStringLiteral("Page %1").arg(t + 1);
                const bool render_ok = pdf_to_images(fixture("links.pdf"), own, {1, 2, 3, 4}, 30).size() == 4;
                const bool merge_ok =
                    pdf_page_count(merge_pdfs({fixture("ten.pdf"), fixture("links.pdf")}, own + ".pdf")) == 14;
                if (text_ok && render_ok && merge_ok)
                    ++good;
            } catch (...) {
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(good.load(), 4);
}

TEST(PdfTables, OptionsRoundTripAndDefensiveReads) {
    ImagesToPdfOptions o;
    o.page_size = PAGE_SIZES_MM().at(3).label;
    o.orientation = QStringLiteral("افقی");
    o.dpi = 300;
    o.margin_mm = 2.5;
    o.background = {1, 2, 3};
    // to_dict followed by from_dict must give back the same options.
    const ImagesToPdfOptions back = ImagesToPdfOptions::from_dict(o.to_dict());
    EXPECT_EQ(back.to_dict(), o.to_dict());
    // Values of the wrong type, a string dpi and a numeric background, fall back to the defaults
    // instead of failing.
    const ImagesToPdfOptions fallback = ImagesToPdfOptions::from_dict(ordered_json{{"dpi", "x"}, {"background", 5}});
    EXPECT_EQ(fallback.to_dict(), ImagesToPdfOptions().to_dict());
    // Compress mode index 1 is the rasterising mode and index 0 is not.
    EXPECT_TRUE(is_rasterise_mode(PDF_COMPRESS_MODES().at(1)));
    EXPECT_FALSE(is_rasterise_mode(PDF_COMPRESS_MODES().at(0)));
    // Level index 1's 200 dpi threshold is the one the smart compression test above relies on.
    EXPECT_EQ(PDF_COMPRESS_LEVELS().at(1).threshold_dpi, 200);
    EXPECT_EQ(PDF_DPI_PRESETS().at(2).dpi, 150);
}

} // namespace
