/*
 * Checks how letters are laid out on pages. It covers the millimetre to logical-unit conversion at
 * 96 dpi, the number and size of A4 page images a letter yields, the letterhead on every page with
 * text starting below the top margin, the letterhead cache that follows a changed file, and the
 * PDF read back with pdfinfo and pdftotext. Each test builds its letter with
 * letter_with_paragraphs, where the repeat count sets the length, and may add a flat letterhead
 * from write_head. The PDF's page count must equal the preview's, so both have to paginate alike.
 */
#include "common/user_error.h"
#include "letters/letter_pages.h"
#include "tests/letters/letter_test_util.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::letters_test;

namespace {

// One long paragraph repeated count times, so the count alone sets how many pages the letter
// fills; zero gives a letter with no body paragraphs.
LetterDocument letter_with_paragraphs(int count) {
    LetterDocument doc;
    doc.meta_rows = {{q("شماره"), q("۱۴۰۵/۷۷")}};
    doc.subject = q("درخواست گواهی اشتغال به کار");
    doc.greeting = q("با سلام و احترام،");
    for (int i = 0; i < count; ++i)
        doc.paragraphs << q("خواهشمند است دستور فرمایید گواهی اشتغال به کار اینجانب صادر شود؛ مسئول تأیید هیئت "
                            "مدیره ارائه مدارک را پذیرفته است و این بند برای پر کردن صفحه تکرار "
                            "می‌شود.");
    // The closing holds a zero-width non-joiner (U+200C), which the PDF test later expects to keep
    // inside its words.
    doc.closing = q("با سپاس از همکاری\u200cهای شما");
    doc.signature_lines = QStringList{q("علی رضایی"), q("مدیرعامل")};
    return doc;
}

// A single flat colour, so any pixel of the letterhead area can be compared against the colour
// exactly.
QString write_head(const QTemporaryDir& dir, const char* name, QColor colour) {
    // 420 x 594 has the 1 : 1.414 proportion of A4, so the image fills a page without distortion.
    QImage image(420, 594, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return path;
}

// A timeout after 60 s only records a failure; whatever output was read so far is still returned
// and decoded as UTF-8.
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// True when the program is found on the PATH.
bool has_tool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

} // namespace

TEST(LetterPages, GeometryOnTheLogicalDevice) {
    // 210 mm / 25.4 × 96 = 793.7, rounded to 794; 297 mm gives 1122.5 → 1123, 170 mm gives 642.5 →
    // 643 and 222 mm gives 839.05 → 839, so the conversion rounds to the nearest unit.
    EXPECT_EQ(_letter_mm_to_logical(210), 794);
    EXPECT_EQ(_letter_mm_to_logical(297), 1123);
    EXPECT_EQ(_letter_mm_to_logical(170), 643);
    EXPECT_EQ(_letter_mm_to_logical(222), 839);
    EXPECT_EQ(_letter_logical_device()->logicalDpiX(), 96);
    EXPECT_EQ(_letter_logical_device()->logicalDpiY(), 96);
}

// 827 x 1170 is A4 at 100 pixels per inch: 210 / 25.4 × 100 = 826.8 and 297 / 25.4 × 100 = 1169.3,
// both taken up to the next whole pixel.
TEST(LetterPages, PageImageCountsAndSize) {
    struct Case {
        int paragraphs;
        int min_images, max_images;
    };
    // Three hundred paragraphs give exactly 8 images with the default arguments, so the preview
    // stops at 8 pages however long the letter is.
    for (const Case c : {Case{1, 1, 1}, Case{25, 2, 7}, Case{300, 8, 8}}) {
        const QVector<QImage> images = letter_page_images(letter_with_paragraphs(c.paragraphs));
        EXPECT_GE(images.size(), c.min_images) << c.paragraphs;
        EXPECT_LE(images.size(), c.max_images) << c.paragraphs;
        for (const QImage& image : images)
            EXPECT_EQ(image.size(), QSize(827, 1170));
    }
    // With 100 as the fifth argument a 25-paragraph letter is not cut short, and the image count
    // must equal letter_page_count.
    EXPECT_EQ(letter_page_images(letter_with_paragraphs(25), QString(), 11, 100, 100).size(),
              letter_page_count(letter_with_paragraphs(25)));
}

TEST(LetterPages, NarrowTextAreaStillHasTwentyMillimetres) {
    QTemporaryDir dir;
    LetterDocument doc = letter_with_paragraphs(3);
    doc.letterhead_path = write_head(dir, "head.png", QColor("#d8e8ff"));
    // These margins leave far less than 20 mm of the 297 mm height free, yet the paged document
    // keeps a 20 mm page (76 logical units), and three paragraphs then spread over more than five
    // pages.
    doc.margins = LetterMargins{150, 140, 20, 20};
    auto text_doc = _letter_paged_document(doc, QString(), 11);
    EXPECT_EQ(text_doc->pageSize().height(), _letter_mm_to_logical(20));
    EXPECT_GT(letter_page_count(doc), 5);
}

TEST(LetterPages, LetterheadOnEveryPageAndTextFromTheTopMargin) {
    QTemporaryDir dir;
    LetterDocument doc = letter_with_paragraphs(25);
    doc.letterhead_path = write_head(dir, "head.png", QColor("#d8e8ff"));
    const QVector<QImage> images = letter_page_images(doc, QString(), 11, 100, 100);
    ASSERT_GE(images.size(), 2);
    // Pixel (3, 3) lies in the page corner, where no text is drawn, so it shows the letterhead on
    // each page.
    for (const QImage& image : images)
        EXPECT_EQ(image.pixelColor(3, 3), QColor("#d8e8ff"));
    // Page 2 has ink just below its top margin (45 mm) and none above it.
    const QImage& second = images[1];
    // Counts the rows in [from, to) of page 2 that hold at least one dark pixel (grey below 128);
    // the inner loop stops at the first one, so each row counts once.
    auto ink_rows = [&](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < second.width(); ++x)
                if (qGray(second.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // At 100 pixels per inch, 45 mm is 45 / 25.4 × 100 = 177 rows; above that only the pale
    // letterhead may show, and the next 40 rows must carry text.
    const int top = int(45 / 25.4 * 100);
    EXPECT_EQ(ink_rows(0, top), 0);
    EXPECT_GT(ink_rows(top, top + 40), 0);
}

TEST(LetterPages, LetterheadCacheFollowsTheFile) {
    QTemporaryDir dir;
    const QString path = write_head(dir, "head.png", Qt::red);
    ASSERT_TRUE(letterhead_image(path).has_value());
    EXPECT_EQ(letterhead_image(path)->pixelColor(0, 0), QColor(Qt::red));
    // Waiting over a second makes sure the rewrite gets a later modification time even where the
    // file system stores times in whole seconds.
    QThread::msleep(1100); // a new modification time
    write_head(dir, "head.png", Qt::blue);
    EXPECT_EQ(letterhead_image(path)->pixelColor(0, 0), QColor(Qt::blue));
    QThread::msleep(1100);
    // The file is now no picture, so a cached red or blue image must not be returned.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    EXPECT_FALSE(letterhead_image(path).has_value());
    // An empty path and a file that does not exist both give no image.
    EXPECT_FALSE(letterhead_image(QString()).has_value());
    EXPECT_FALSE(letterhead_image(dir.filePath("missing.png")).has_value());

    // Pages are still made, without letterhead, with a warning naming the file.
    LetterDocument doc = letter_with_paragraphs(1);
    doc.letterhead_path = path;
    QStringList warnings;
    // The last two numbers let one page be made; the undecodable letterhead yields one warning,
    // which must name the file.
    EXPECT_EQ(letter_page_images(doc, QString(), 11, 100, 8, &warnings).size(), 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(path));
}

TEST(LetterPages, PdfIsA4WithThePreviewPagesAndSearchableText) {
    // pdfinfo gives the page count and page size, pdftotext the text layer.
    if (!has_tool("pdftotext") || !has_tool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    struct Case {
        int paragraphs;
        bool head;
    };
    // One short plain letter, and two long ones with and without letterhead, so the image check
    // below sees both outcomes.
    for (const Case c : {Case{1, false}, Case{25, true}, Case{25, false}}) {
        LetterDocument doc = letter_with_paragraphs(c.paragraphs);
        if (c.head)
            doc.letterhead_path = write_head(dir, "head.png", QColor("#d8e8ff"));
        // All three saves use one base name in one folder, so a later save may get a parenthesised
        // suffix instead of overwriting; the check below accepts either name.
        const QString path = save_letter_pdf(doc, dir.filePath(q("نامه")));
        EXPECT_TRUE(path.endsWith(q("نامه.pdf")) || path.contains(q("نامه (")));
        const QString info = run("pdfinfo", {path});
        // 595 x 842 points is A4: 210 and 297 mm at 72 points per inch.
        EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
        // Takes the number after "Pages:" up to the end of that line.
        const int pages = info.section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
        EXPECT_EQ(pages, letter_page_images(doc, QString(), 11, 100, 100).size());

        const QString text = run("pdftotext", {path, "-"});
        const QStringList words = {q("شماره"),
                                   q("۱۴۰۵/۷۷"),
                                   q("موضوع"),
                                   q("درخواست گواهی اشتغال به کار"),
                                   q("با سلام و احترام"),
                                   q("خواهشمند است دستور فرمایید"),
                                   q("مسئول تأیید هیئت"),
                                   q("تکرار"),
                                   q("می\u200cشود"),
                                   q("با سپاس از همکاری\u200cهای شما"),
                                   q("علی رضایی")};
        // Each word must be found after the previous one, so the words must appear in letter
        // order. A word not found leaves last unchanged, so the words after it are still checked.
        int last = -1;
        for (const QString& word : words) {
            const int at = text.indexOf(word, last + 1);
            EXPECT_GT(at, last) << word.toStdString() << "\n" << text.left(600).toStdString();
            if (at >= 0)
                last = at;
        }
        // The non-joiner stays inside its words: no "میشود" or "همکاریهای".
        EXPECT_FALSE(text.contains(q("میشود"))) << text.left(600).toStdString();
        EXPECT_FALSE(text.contains(q("همکاریهای")));
        // The text layer holds each line once: the visible letters are outlines, not a second text.
        EXPECT_EQ(text.count(q("درخواست گواهی اشتغال به کار")), 1);
        // Outlines, not pictures of text: without letterhead the file holds no image.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // An image object appears only when there is a letterhead, so the text itself is drawn as
        // outlines, not as pictures.
        EXPECT_EQ(file.readAll().contains("/Subtype /Image"), c.head);
        // No presentation forms in the text layer.
        for (const QChar ch : text)
            EXPECT_FALSE(ch.unicode() >= 0xFB50 && ch.unicode() <= 0xFEFF && ch.unicode() != 0xFEFF);
    }
}

// A plain file named "file" stands where a folder is needed, so writing file/x.pdf must fail, and
// the failure has to reach the caller as a UserError.
TEST(LetterPages, PdfWriteFailureIsAUserError) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(save_letter_pdf(letter_with_paragraphs(1), dir.filePath("file/x.pdf")), UserError);
}
