/*
 * Tests the OCR pieces below the command line: the text composer, the skew finder, reading whole
 * pictures, rejecting bad input, stopping between pages and checking for language data. rtl_line
 * builds engine-style lines from chosen words and boxes, so composition is tested on exact
 * layouts. The reading tests instead draw pages with ocr_typed_page and score what is read with
 * ocr_word_accuracy. Bad input and missing data must raise UserError with a message the user can
 * read.
 */
#include "ocr/ocr.h"
#include "tests/ocr/ocr_scans.h"
#include "tests/support/qstring_printer.h"

#include "common/user_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Zero-width non-joiner, expected where the composer attaches a suffix or prefix to its word.
const QString ZWNJ = QString(QChar(0x200C));

// A line of words laid out right to left, each `width` pixels with a gap, in the given logical order. A word
// starting with "~" stands close to the one before (a split inside a word leaves a narrow gap).
OcrLine rtl_line(const QStringList& words, int top = 100, int right = 2000, int width = 120, int gap = 30) {
    OcrLine line;
    // x walks left from `right`: each word ends at x and the next ends gap pixels left of its
    // start. With the defaults, the first box spans 1880 to 2000 and the second 1730 to 1850.
    int x = right;
    for (QString w : words) {
        if (w.startsWith(QLatin1Char('~'))) {
            w.remove(0, 1);
            // Moving x right by gap − 4 leaves only 4 pixels between this word and the one before,
            // instead of 30.
            x += gap - 4;
        }
        OcrWord word;
        word.text = w;
        word.confidence = 90;
        word.box = QRect(x - width, top, width, 40);
        x -= width + gap;
        line.words.append(word);
    }
    // After the loop, x lies one gap left of the last word's left edge, so the line box runs from
    // that edge to `right`.
    line.box = QRect(x + gap, top, right - x - gap, 40);
    return line;
}

QString compose(QList<OcrLine> lines) {
    // Default options, which the digit case below shows turn Latin digits into Persian ones.
    return _ocr_compose_text(lines, OcrOptions{});
}

TEST(OcrCompose, RepairsWhatTheEngineTypicallyGetsWrong) {
    struct Case {
        const char* name;
        QStringList words;
        QString expected;
    };
    const QList<Case> cases = {
        {"split inside a word", {"امور", "پیما", "~نکاران", "این"}, "امور پیمانکاران این"},
        {"a name is not glued at a full space", {"دکتر", "محمد", "رضایی", "مدیر"}, "دکتر محمد رضایی مدیر"},
        {"plural suffix split off", {"گزارش", "های", "ماهانه"}, "گزارش" + ZWNJ + "های ماهانه"},
        {"two real words stay apart", {"به", "نام", "خدا"}, "به نام خدا"},
        {"Arabic letter forms", {"مدير", "محترم", "شركت"}, "مدیر محترم شرکت"},
        {"Latin comma and question mark", {"سلام,", "خوبید?"}, "سلام، خوبید؟"},
        {"prefix mi joined", {"می", "رساند"}, "می" + ZWNJ + "رساند"},
        {"digits in Persian", {"شماره", "1234"}, "شماره ۱۲۳۴"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compose({rtl_line(c.words)}), c.expected) << c.name;
}

TEST(OcrCompose, SentenceEndReadAtTheLineStartGoesBackToTheEnd) {
    // The engine gave the period first; it stands at the line's left end, after the last word.
    OcrLine line = rtl_line({"تحویل", "داده", "شد"});
    OcrWord period;
    period.text = QStringLiteral(".");
    // The period's box lies 20 pixels left of the line box, at the end of a right-to-left line,
    // though it comes first in the word list.
    period.box = QRect(line.box.left() - 20, 120, 8, 8);
    line.words.prepend(period);
    EXPECT_EQ(compose({line}), QStringLiteral("تحویل داده شد."));
}

TEST(OcrCompose, LinesOfAParagraphAreJoinedShortLinesStayApart) {
    // A full line, its continuation (short, ends the paragraph), then a short line after a wide gap.
    OcrLine first = rtl_line({"با", "سلام", "و", "احترام", "به", "استحضار"}, 100, 2000, 300, 30);
    // Line tops are 100, 150 and 400 with boxes 40 high. The short second line must join the first
    // with a space, while the third, after a wide gap, is set apart by a blank line.
    OcrLine second = rtl_line({"می\u200cرساند", "که"}, 150);
    OcrLine third = rtl_line({"با", "تشکر"}, 400);
    const QString text = compose({first, second, third});
    EXPECT_EQ(text, QStringLiteral("با سلام و احترام به استحضار می\u200cرساند که\n\nبا تشکر"));
}

TEST(OcrCompose, LatinDigitsWhenAsked) {
    QList<OcrLine> lines = {rtl_line({"شماره", "۱۲۳۴"})};
    OcrOptions options;
    options.latin_digits = true;
    EXPECT_EQ(_ocr_compose_text(lines, options), QStringLiteral("شماره 1234"));
}

TEST(OcrPrepare, FindsTheSkewOfTurnedText) {
    for (double angle : {-2.5, 1.2, 3.0}) {
        ScanDefects d;
        d.angle = angle;
        const QImage page = ocr_typed_page(ocr_short_text(), 150, d, /*crop=*/false);
        // The correction turns the page back: its size is the skew, whatever the sign convention.
        EXPECT_NEAR(std::abs(_ocr_skew_angle(page)), std::abs(angle), 0.25) << angle;
    }
    // An upright page must measure within 0.15 degrees of zero, a tighter bar than the 0.25 for
    // turned pages.
    EXPECT_NEAR(_ocr_skew_angle(ocr_typed_page(ocr_short_text(), 150)), 0.0, 0.15);
}

// A few lines, read clean and spoiled like a phone photo: the bar the reader is built for.
TEST(OcrRead, ShortLetterCleanAndDegraded) {
    const QString truth = ocr_short_text();
    const OcrPage clean = ocr_picture(ocr_typed_page(truth, 300, {}, /*crop=*/true), 300);
    EXPECT_GE(ocr_word_accuracy(truth, clean.text), 0.9) << clean.text.toStdString();
    EXPECT_TRUE(clean.text.startsWith(QStringLiteral("بسمه تعالی"))) << clean.text.toStdString();

    // Phone-like defects together: a 2.5 degree turn, grain with standard deviation 14, a
    // darkening gradient and JPEG quality 55; the bar drops to 0.8.
    ScanDefects d;
    d.angle = 2.5;
    d.noise = 14;
    d.uneven_light = true;
    d.jpeg_quality = 55;
    const OcrPage phone = ocr_picture(ocr_typed_page(truth, 200, d, /*crop=*/true), 200);
    EXPECT_GE(ocr_word_accuracy(truth, phone.text), 0.8) << phone.text.toStdString();
    // Boxes come back in the picture's own pixels.
    for (const OcrLine& line : phone.lines)
        for (const OcrWord& w : line.words)
            EXPECT_TRUE(QRect(QPoint(0, 0), phone.size).contains(w.box)) << w.text.toStdString();
}

TEST(OcrRead, BlankPageHasANoteInsteadOfText) {
    QImage blank(600, 800, QImage::Format_Grayscale8);
    blank.fill(255);
    const OcrPage page = ocr_picture(blank, 150);
    EXPECT_TRUE(page.text.isEmpty());
    EXPECT_EQ(page.note, QStringLiteral("در این صفحه متنی پیدا نشد."));
}

// A PNG header claiming `width` × `height` with a valid checksum (no pixels behind it).
QByteArray png_header(quint32 width, quint32 height) {
    QByteArray ihdr("IHDR");
    for (quint32 v : {width, height})
        for (int shift : {24, 16, 8, 0})
            ihdr.append(char((v >> shift) & 0xff));
    ihdr.append("\x08\x00\x00\x00\x00", 5);
    // The checksum covers the four type bytes and the data, so the CRC is valid and only the
    // claimed size is out of reach.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Chunk length 13: eight bytes of width and height plus the five bytes appended above.
    png.append("\x00\x00\x00\x0d", 4);
    png.append(ihdr);
    for (int shift : {24, 16, 8, 0})
        png.append(char((crc >> shift) & 0xff));
    return png;
}

TEST(OcrRead, BadInputGivesAPersianMessage) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::white);
    const QString tiny = dir.filePath(QStringLiteral("tiny.png"));
    one.save(tiny);
    // Each path is bad in its own way: a 1×1 picture, a header claiming 20000×20000, a truncated
    // PDF, an empty file, a text file and a path that does not exist.
    const QStringList bad = {
        tiny,
        write(QStringLiteral("huge.png"), png_header(20000, 20000)),
        write(QStringLiteral("damaged.pdf"), QByteArray("%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 9 0 R")),
        write(QStringLiteral("empty.png"), QByteArray()),
        write(QStringLiteral("notes.txt"), QByteArray("hello")),
        dir.filePath(QStringLiteral("missing.jpg")),
    };
    for (const QString& path : bad) {
        try {
            // The failure may come from ocr_inputs or ocr_run; either way it must be a UserError,
            // since any other exception fails the test.
            const QList<OcrInput> inputs = ocr_inputs({path});
            ocr_run(inputs);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const UserError& e) {
            // U+06CC and U+0627 are Arabic-script letters, so a message holding either is taken as
            // Persian.
            EXPECT_TRUE(e.message().contains(QChar(0x06CC)) || e.message().contains(QChar(0x0627)))
                << e.message().toStdString();
        }
    }
}

TEST(OcrRead, StopsBetweenPages) {
    QTemporaryDir dir;
    QImage blank(300, 300, QImage::Format_Grayscale8);
    blank.fill(255);
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << dir.filePath(QStringLiteral("p%1.png").arg(i));
        blank.save(paths.last());
    }
    int reported = 0;
    PdfCallbacks callbacks;
    // progress keeps the highest done count seen; should_stop turns true once one page is
    // reported.
    callbacks.progress = [&](int done, int, const QString&) { reported = std::max(reported, done); };
    callbacks.should_stop = [&] { return reported >= 1; };
    OcrOptions options;
    // With one worker, the stop request ends the run right after the first page, which the
    // expected count of 1 relies on.
    options.workers = 1;
    const QList<OcrPage> pages = ocr_run(ocr_inputs(paths), options, callbacks);
    EXPECT_EQ(pages.size(), 1);
}

TEST(OcrEngine, MissingPersianDataNamesThePackage) {
    QTemporaryDir empty;
    // Kept so the process-wide variable can be restored for later tests; an empty old value is
    // restored as unset.
    const QByteArray old = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", empty.path().toUtf8());
    try {
        ocr_check_languages(OcrLanguage::persian);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("tesseract-ocr-fas"))) << e.message().toStdString();
    }
    if (old.isEmpty())
        qunsetenv("TESSDATA_PREFIX");
    else
        qputenv("TESSDATA_PREFIX", old);
}

} // namespace
