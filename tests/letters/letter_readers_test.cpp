// Letters read back by readers that are not ours: poppler (pdftotext, pdftoppm, pdfimages), MuPDF's mutool,
// unzip and ImageMagick. What they find is what a user's viewer, search or Word shows. Each test is skipped
// when its tools are missing.
#include "letters/letter_docx.h"
#include "letters/letter_merge.h"
#include "letters/letter_pages.h"
#include "tests/letters/letter_test_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::letters_test;

namespace {

bool has_tools(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return false;
    return true;
}

QByteArray run_bytes(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QString run(const QString& program, const QStringList& args) {
    return QString::fromUtf8(run_bytes(program, args));
}

// The words of an extracted text: split at every kind of white space.
QStringList words_of(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts);
}

// The words made of letters, in order, non-joiners kept inside them. Digits, punctuation and the bidi marks
// pdftotext puts around right-to-left runs separate words; where a reader places a number or a colon on a line
// that mixes directions is its own business, the words are what search and copy find.
QStringList letter_words(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetter() || c.isMark() || (c.unicode() == 0x200C && !word.isEmpty())) {
            word += c;
        } else {
            while (word.endsWith(QChar(0x200C)))
                word.chop(1);
            if (!word.isEmpty())
                words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

QString poppler_text(const QString& pdf) {
    return run("pdftotext", {pdf, "-"});
}

QString mupdf_text(const QString& pdf, const QString& scratch) {
    run("mutool", {"draw", "-q", "-F", "txt", "-o", scratch, pdf});
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One part of a Word package, taken out with unzip.
QByteArray docx_part(const QString& docx, const QString& part) {
    return run_bytes("unzip", {"-p", docx, part});
}

// The colour a viewer shows at (x, y) of a PNG on white paper, as ImageMagick reads it.
QColor seen_colour(const QString& png, int x, int y) {
    const QString out = run("convert", {png, "-background", "white", "-flatten", "-crop",
                                        QStringLiteral("1x1+%1+%2").arg(x).arg(y), "-depth", "8", "txt:-"});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("#([0-9A-F]{6})")).match(out);
    return m.hasMatch() ? QColor(QLatin1Char('#') + m.captured(1)) : QColor();
}

// Equal within the few levels a JPEG round trip moves a flat colour.
::testing::AssertionResult near(const QColor& seen, const QColor& expected) {
    if (seen.isValid() && std::abs(seen.red() - expected.red()) <= 6 &&
        std::abs(seen.green() - expected.green()) <= 6 && std::abs(seen.blue() - expected.blue()) <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen.name().toStdString() << " instead of "
                                         << expected.name().toStdString();
}

QSize png_size(const QString& png) {
    const QStringList wh = run("identify", {"-format", "%w %h", png}).split(' ');
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

LetterDocument sample_letter(int extra_paragraphs = 0) {
    LetterDocument doc;
    doc.meta_rows = {{q("شماره"), q("۱۴۰۵/۰۰۱۲")}, {q("تاریخ"), q("۲ مرداد ۱۴۰۵")}};
    doc.address_lines = QStringList{q("جناب آقای محمد کریمی"), q("مدیر مالی شرکت ب")};
    doc.subject = q("درخواست پرداخت مبلغ قرارداد");
    doc.greeting = q("با سلام و احترام،");
    doc.paragraphs << q("خواهشمند است دستور فرمایید مبلغ ۲۵٬۰۰۰٬۰۰۰ ریال (بیست و پنج میلیون ریال) بابت "
                        "«خرید تجهیزات» به حساب این شرکت واریز شود؛ فاکتورهای مربوط پیوست این نامه\u200cای است که "
                        "پیش\u200cتر ارسال شده بود و رسید آن هم اکنون در دست ماست.");
    for (int i = 0; i < extra_paragraphs; ++i)
        doc.paragraphs << q("این بند برای پر کردن صفحه\u200cهای نامه تکرار می\u200cشود تا متن به صفحه بعد برسد و "
                            "شماره صفحه\u200cها دیده شود.");
    doc.closing = q("با سپاس از همکاری\u200cهای شما");
    doc.signature_lines = QStringList{q("علی رضایی"), q("مدیرعامل شرکت الف")};
    return doc;
}

QString write_letterhead(const QString& path, QColor colour) {
    QImage image(420, 594, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

} // namespace

// Every extractor reads the words of the letter: MuPDF goes by the characters of the text layer in order,
// poppler by the gaps between them. Both must find the same words, with the non-joiners inside them.
TEST(LetterReaders, PdfWordsAreTheSameForPopplerAndMuPdf) {
    if (!has_tools({"pdftotext", "mutool"}))
        GTEST_SKIP() << "pdftotext or mutool missing";
    QTemporaryDir dir;
    for (const bool head : {false, true}) {
        LetterDocument doc = sample_letter(head ? 12 : 0);
        if (head)
            doc.letterhead_path = write_letterhead(dir.filePath("head.png"), QColor("#eef4ff"));
        const QString pdf = save_letter_pdf(doc, dir.filePath(head ? "head.pdf" : "plain.pdf"));
        const QStringList written = letter_words(letter_plain_text(doc));
        const QStringList poppler = letter_words(poppler_text(pdf));
        const QString mupdf_raw = mupdf_text(pdf, dir.filePath("mupdf.txt"));
        const QStringList mupdf = letter_words(mupdf_raw);
        EXPECT_EQ(poppler, written) << "head " << head;
        EXPECT_EQ(mupdf, written) << "head " << head;
        const QString joined = words_of(mupdf_raw).join(' ');
        for (const char* phrase :
             {"درخواست پرداخت مبلغ قرارداد", "با سلام و احترام،", "خواهشمند است دستور فرمایید",
              "پیوست این نامه\u200cای است", "پیش\u200cتر ارسال شده بود", "با سپاس از همکاری\u200cهای شما", "علی رضایی"})
            EXPECT_TRUE(joined.contains(q(phrase))) << phrase << "\n" << joined.left(400).toStdString();
        EXPECT_FALSE(joined.contains(q("درخواستپرداخت")));
    }
}

// A plain letter of several pages carries "n / total" under the text area of each page; a one-page letter none.
TEST(LetterReaders, PlainLettersOfSeveralPagesAreNumbered) {
    if (!has_tools({"pdftotext", "pdftoppm", "pdfinfo"}))
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    for (const int extra : {0, 25}) {
        const QString pdf = save_letter_pdf(sample_letter(extra), dir.filePath(QStringLiteral("l%1.pdf").arg(extra)));
        const int pages = run("pdfinfo", {pdf}).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
        ASSERT_EQ(pages > 1, extra > 0);
        for (int page = 1; page <= pages; ++page) {
            const QString n = QString::number(page);
            const QString stem = dir.filePath(QStringLiteral("p%1-%2").arg(extra).arg(page));
            run("pdftoppm", {"-r", "50", "-gray", "-png", "-singlefile", "-f", n, "-l", n, pdf, stem});
            const QImage image(stem + ".png");
            ASSERT_FALSE(image.isNull());
            // The band under the text area (the bottom 18 mm), inside the page's side margins.
            int ink = 0;
            for (int y = int(image.height() * (297.0 - 17.0) / 297.0); y < image.height(); ++y)
                for (int x = image.width() / 5; x < image.width() * 4 / 5; ++x)
                    ink += qGray(image.pixel(x, y)) < 160;
            EXPECT_EQ(ink > 0, pages > 1) << "page " << page << " of " << pages;
            if (pages > 1) {
                const QString text = run("pdftotext", {"-f", n, "-l", n, pdf, "-"});
                EXPECT_TRUE(text.contains(QString(QChar(0x06F0 + page)))) << text.right(80).toStdString();
            }
        }
    }
}

// A logo file that does not decode is left out of the PDF and the preview (no broken-picture icon), and the
// export says so as the Word export does.
TEST(LetterReaders, UnreadableLogoIsLeftOutWithAWarning) {
    if (!has_tools({"pdfimages"}))
        GTEST_SKIP() << "pdfimages missing";
    QTemporaryDir dir;
    LetterDocument doc = sample_letter();
    doc.header_lines = QStringList{q("شرکت الف")};
    doc.logo_path = dir.filePath("logo.png");
    write_file(doc.logo_path, "not a picture at all");
    EXPECT_FALSE(letter_html(doc).contains("<img"));
    EXPECT_TRUE(letter_checklist(doc).last().contains(doc.logo_path));
    QStringList pdf_warnings, docx_warnings, preview_warnings;
    const QString pdf = save_letter_pdf(doc, dir.filePath("letter.pdf"), QString(), &pdf_warnings);
    letter_docx_bytes(doc, QString(), &docx_warnings);
    letter_page_images(doc, QString(), 11, 50, 1, &preview_warnings);
    ASSERT_EQ(pdf_warnings.size(), 1);
    EXPECT_EQ(pdf_warnings, docx_warnings);
    EXPECT_EQ(preview_warnings, docx_warnings);
    EXPECT_TRUE(pdf_warnings.first().contains(doc.logo_path));
    // pdfimages lists a header line and a rule, then one line per picture: none.
    const QStringList listed = run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(listed.size(), 2) << listed.join('\n').toStdString();
}

// Word shows a transparent picture the way the PDF and the preview do: on white paper. Unzipped and read by
// ImageMagick, the stored letterhead and logo are white where they were transparent.
TEST(LetterReaders, TransparentPicturesAreWhiteInWord) {
    if (!has_tools({"unzip", "convert"}))
        GTEST_SKIP() << "unzip or ImageMagick missing";
    QTemporaryDir dir;
    // Transparent black around an opaque blue square, as most editors save a cut-out design.
    QImage picture(420, 594, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 0, 0));
    QPainter(&picture).fillRect(QRect(100, 100, 100, 100), QColor(0, 0, 255));
    const QString png = dir.filePath("cutout.png");
    ASSERT_TRUE(picture.save(png));
    struct Case {
        bool letterhead;
        const char* part;
        QPoint clear, blue;
    };
    for (const Case c : {Case{true, "word/media/letterhead.png", {10, 10}, {150, 150}},
                         Case{false, "word/media/logo.png", {10, 10}, {150, 150}}}) {
        LetterDocument doc = sample_letter();
        (c.letterhead ? doc.letterhead_path : doc.logo_path) = png;
        const QString docx = save_letter_docx(doc, dir.filePath(c.letterhead ? "head.docx" : "logo.docx"));
        const QString stored = dir.filePath(QStringLiteral("stored-%1.png").arg(c.letterhead));
        write_file(stored, docx_part(docx, c.part));
        EXPECT_TRUE(near(seen_colour(stored, c.clear.x(), c.clear.y()), Qt::white)) << c.part;
        EXPECT_TRUE(near(seen_colour(stored, c.blue.x(), c.blue.y()), Qt::blue)) << c.part;
    }
}

// A photo whose orientation tag says "turn 90° clockwise" is upright in Word, as in the PDF and the profile
// dialog (which show letterhead_image).
TEST(LetterReaders, RotatedLetterheadPhotoIsUprightInWord) {
    if (!has_tools({"unzip", "convert", "identify"}))
        GTEST_SKIP() << "unzip or ImageMagick missing";
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.jpg");
    ASSERT_TRUE(write_rotated_photo(photo));
    ASSERT_EQ(letterhead_image(photo)->size(), QSize(200, 300)); // the fixture carries its tag

    LetterDocument doc = sample_letter();
    doc.letterhead_path = photo;
    const QString docx = save_letter_docx(doc, dir.filePath("head.docx"));
    const QString stored = dir.filePath("stored.png");
    write_file(stored, docx_part(docx, "word/media/letterhead.png"));
    EXPECT_EQ(png_size(stored), QSize(200, 300));
    EXPECT_TRUE(near(seen_colour(stored, 100, 30), Qt::red));
    EXPECT_TRUE(near(seen_colour(stored, 100, 270), Qt::white));
}

// Two contacts of one label (as a repaired book gives two unlabelled contacts) each get their own letter with
// their own number: the merge tells contacts apart by position.
TEST(LetterReaders, MergeWritesOneLetterPerContactOfEqualLabels) {
    if (!has_tools({"unzip", "pdftotext"}))
        GTEST_SKIP() << "unzip or pdftotext missing";
    const LetterTemplate* tpl = letter_template_by_key(QStringLiteral("fin_payment"));
    ASSERT_NE(tpl, nullptr);
    for (const LetterMergeFormat format : {LetterMergeFormat::Docx, LetterMergeFormat::Pdf, LetterMergeFormat::Text}) {
        QTemporaryDir dir;
        LetterContact first, second;
        first.label = second.label = q("مخاطب");
        first.name = q("زهرا احمدی");
        second.name = q("رضا محمدی");
        LetterProfile profile = sample_profile();
        profile.next_number = 7;
        const QVector<LetterMergeItem> items = letter_merge_items({first, second}, &profile, 1405, QString());
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(profile.next_number, 9);

        LetterMergeSetup setup;
        setup.tpl = *tpl;
        setup.values = full_values(*tpl);
        setup.options.profile = profile;
        setup.options.header.date_text = q("۲ مرداد ۱۴۰۵");
        setup.format = format;
        setup.folder = dir.path();
        const LetterMergeResult result = merge_letters(setup, items);
        ASSERT_TRUE(result.errors.isEmpty()) << result.errors.value(0).second.toStdString();
        ASSERT_EQ(result.made.size(), 2);
        EXPECT_NE(result.made[0].path, result.made[1].path);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        const QString names[] = {first.name, second.name};
        const QString numbers[] = {q("۱۴۰۵/۰۰۰۷"), q("۱۴۰۵/۰۰۰۸")};
        for (int i = 0; i < 2; ++i) {
            const QString path = result.made[i].path;
            QString text;
            if (format == LetterMergeFormat::Docx) {
                text = QString::fromUtf8(docx_part(path, "word/document.xml"));
            } else if (format == LetterMergeFormat::Pdf) {
                text = words_of(poppler_text(path)).join(' ');
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                text = QString::fromUtf8(file.readAll());
            }
            EXPECT_TRUE(text.contains(names[i])) << path.toStdString();
            EXPECT_FALSE(text.contains(names[1 - i])) << path.toStdString();
            EXPECT_TRUE(text.contains(numbers[i])) << path.toStdString();
        }
    }
}
