// The Word document of every template opens in LibreOffice, and LibreOffice lays it out as the program does:
// the logo and the letterhead at their printed sizes, the blocks in order, the text inside the letterhead's
// text area and the signature at the left margin (as in the program's own PDF). Skipped when LibreOffice or
// poppler's tools are missing.

#include "common/locations.h"
#include "letters/letter_docx.h"
#include "letters/letter_pages.h"
#include "tests/letters/letter_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::letters_test;

namespace {

constexpr double PT_PER_MM = 72.0 / 25.4;

bool has_tool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// LibreOffice with a profile and a home of its own (concurrent runs sharing one profile fail silently) and the
// shipped fonts visible to it. Several documents per run: starting the office is the slow part.
class Office {
public:
    explicit Office(const QString& root) : home_(QDir(root).filePath("home")) {
        QDir().mkpath(QDir(home_).filePath(".fonts"));
        for (const char* face : {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf"})
            QFile::copy(resource_path(QStringLiteral("fonts/") + QLatin1String(face)),
                        QDir(home_).filePath(QStringLiteral(".fonts/") + QLatin1String(face)));
    }

    // Converts the documents to PDF files of the same base name in `out_dir`; false when a run did not finish.
    bool to_pdf(const QStringList& documents, const QString& out_dir) const {
        constexpr int PER_RUN = 40;
        for (int start = 0; start < documents.size(); start += PER_RUN) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home_);
            process.setProcessEnvironment(env);
            QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(QDir(home_).filePath("profile")).toString(),
                             "--headless",
                             "--norestore",
                             "--convert-to",
                             "pdf",
                             "--outdir",
                             out_dir};
            args += documents.mid(start, PER_RUN);
            process.start("soffice", args);
            if (!process.waitForFinished(300000)) {
                process.kill();
                process.waitForFinished();
                return false;
            }
        }
        return true;
    }

private:
    QString home_;
};

struct Word {
    int page = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    QString text;
};

// The words of a PDF with their boxes in points, page by page (pdftotext -bbox).
QVector<Word> pdf_words(const QString& pdf) {
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression item(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                        "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QVector<Word> words;
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page "))) {
            ++page;
            continue;
        }
        words.append(Word{page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble(), m.captured(5)});
    }
    // Words come in the order they stand on paper, left to right: a text layer written letter by letter (the
    // program's PDF) even one letter per word. Letters that touch on one line are joined again, and Persian
    // words are turned back into reading order.
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.y_max - b.y_max) > 1.0)
            return a.y_max < b.y_max;
        return a.x_min < b.x_min;
    });
    QVector<Word> joined;
    QVector<int> parts;
    for (const Word& w : words) {
        if (!joined.isEmpty()) {
            Word& last = joined.last();
            if (last.page == w.page && std::abs(last.y_max - w.y_max) <= 1.0 && w.x_min - last.x_max < 0.8) {
                last.text += w.text;
                last.x_max = std::max(last.x_max, w.x_max);
                last.y_min = std::min(last.y_min, w.y_min);
                ++parts.last();
                continue;
            }
        }
        joined.append(w);
        parts.append(1);
    }
    for (Word& w : joined)
        if (std::any_of(w.text.begin(), w.text.end(),
                        [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }))
            std::reverse(w.text.begin(), w.text.end());
    return joined;
}

// The last word of the letter equal to `text` (the signature comes after every other use of the name), or the
// first one.
std::optional<Word> find_word(const QVector<Word>& words, const QString& text, bool last = true) {
    std::optional<Word> found;
    for (const Word& w : words) {
        if (w.text != text)
            continue;
        const bool later = !found || w.page > found->page || (w.page == found->page && w.y_min > found->y_min);
        if (!found || later == last)
            found = w;
    }
    return found;
}

struct PlacedImage {
    int width = 0, height = 0;
    double width_pt = 0, height_pt = 0; // printed size
};

// The images of a PDF with their printed sizes (pdfimages -list gives pixels and resolution).
QVector<PlacedImage> pdf_images(const QString& pdf) {
    QVector<PlacedImage> images;
    const QStringList lines = run("pdfimages", {"-list", pdf}).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(' ');
        if (cells.size() < 14 || cells[2] != QLatin1String("image"))
            continue;
        PlacedImage image;
        image.width = cells[3].toInt();
        image.height = cells[4].toInt();
        image.width_pt = image.width / cells[12].toDouble() * 72.0;
        image.height_pt = image.height / cells[13].toDouble() * 72.0;
        images.append(image);
    }
    return images;
}

QString write_picture(const QString& path, int w, int h, QImage::Format format, QColor colour) {
    QImage image(w, h, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, w, h / 8), colour); // a design band at the top, like a printed letterhead
    painter.end();
    EXPECT_TRUE(image.save(path));
    return path;
}

LetterRenderOptions options_for(const QString& layout, const QString& logo, const QString& letterhead) {
    LetterRenderOptions o = full_options();
    o.profile->logo_path = logo;
    o.profile->letterhead_path = letterhead;
    o.header.layout = layout;
    return o;
}

} // namespace

TEST(LetterDocxOffice, EveryTemplateOpensInLibreOfficeAsLaidOut) {
    if (!has_tool("soffice") || !has_tool("pdftotext") || !has_tool("pdfimages"))
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    QTemporaryDir dir;
    const Office office(dir.path());
    const QString docs = dir.filePath("docs"), out = dir.filePath("pdf");
    QDir().mkpath(docs);
    QDir().mkpath(out);
    const QString logo = write_picture(dir.filePath("logo.png"), 300, 400, QImage::Format_ARGB32, QColor("#1565c0"));
    const QString head = write_picture(dir.filePath("head.png"), 1240, 1754, QImage::Format_RGB32, QColor("#2e7d32"));
    const QString big_head =
        write_picture(dir.filePath("big_head.png"), 4960, 7017, QImage::Format_Grayscale8, QColor("#808080"));

    // Every template twice: on the organisational layout with the logo, and on the image letterhead.
    struct Made {
        QString name;
        LetterDocument doc;
        bool on_head;
    };
    QVector<Made> made;
    QStringList files;
    const auto& templates = letter_templates();
    for (int i = 0; i < templates.size(); ++i) {
        const LetterTemplate& tpl = templates[i];
        for (const bool on_head : {false, true}) {
            const LetterRenderOptions o = on_head
                                              ? options_for(LETTER_LAYOUT_IMAGE, QString(), i == 0 ? big_head : head)
                                              : options_for(LETTER_LAYOUT_ORG, logo, QString());
            const LetterDocument doc = render_letter(tpl, full_values(tpl), o);
            ASSERT_EQ(doc.uses_letterhead(), on_head) << tpl.key.toStdString();
            ASSERT_EQ(!doc.logo_path.isEmpty(), !on_head) << tpl.key.toStdString();
            const QString name = QStringLiteral("%1-%2").arg(i, 2, 10, QLatin1Char('0')).arg(on_head ? "head" : "logo");
            files << save_letter_docx(doc, QDir(docs).filePath(name + ".docx"));
            made.append(Made{name, doc, on_head});
        }
    }
    ASSERT_TRUE(office.to_pdf(files, out)) << "LibreOffice did not finish";

    for (const Made& m : made) {
        const QString pdf = QDir(out).filePath(m.name + ".pdf");
        ASSERT_TRUE(QFileInfo(pdf).isFile() && QFileInfo(pdf).size() > 0) << "not opened: " << m.name.toStdString();
        const QVector<Word> words = pdf_words(pdf);
        ASSERT_FALSE(words.isEmpty()) << m.name.toStdString();
        const double page_w = 595.276, page_h = 841.89;

        // The printed pictures: the logo 52 × 70 px (39 × 52.5 pt), the letterhead over the whole sheet.
        const QVector<PlacedImage> images = pdf_images(pdf);
        if (m.on_head) {
            ASSERT_FALSE(images.isEmpty()) << m.name.toStdString();
            if (m.name.startsWith(QLatin1String("00-"))) {
                EXPECT_EQ(QSize(images[0].width, images[0].height), QSize(2480, 3508)) << "stored at 2480 px";
            }
            EXPECT_NEAR(images[0].width_pt, page_w, 2.0) << m.name.toStdString();
            EXPECT_NEAR(images[0].height_pt, page_h, 2.0) << m.name.toStdString();
        } else {
            ASSERT_EQ(images.size(), 1) << m.name.toStdString();
            EXPECT_NEAR(images[0].width_pt, 52 * 0.75, 1.0) << m.name.toStdString();
            EXPECT_NEAR(images[0].height_pt, 70 * 0.75, 1.0) << m.name.toStdString();
        }

        // Text stays inside the text area: 45 mm from the top on the letterhead, 20 mm otherwise (the logo,
        // which is no text, comes first there); 20 mm from the sides.
        const double top = (m.on_head ? 45 : 20) * PT_PER_MM, side = 20 * PT_PER_MM;
        for (const Word& w : words) {
            EXPECT_GE(w.x_min, side - 2) << m.name.toStdString() << " " << w.text.toStdString();
            EXPECT_LE(w.x_max, page_w - side + 2) << m.name.toStdString() << " " << w.text.toStdString();
        }
        const auto first = std::min_element(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return a.page != b.page ? a.page < b.page : a.y_min < b.y_min;
        });
        EXPECT_GE(first->y_min, top - 2) << m.name.toStdString();
        EXPECT_LE(first->y_min, top + (m.on_head ? 20 : 80)) << m.name.toStdString();

        // The signature at the left margin.
        const std::optional<Word> signature = find_word(words, q("رضایی"));
        ASSERT_TRUE(signature) << m.name.toStdString();
        EXPECT_LT(signature->x_min, side + 40) << m.name.toStdString();
    }

    // The blocks in order, as LibreOffice reads them back (its text layer spells the lam-alef ligature as
    // alef-lam: no piece holds one).
    const QString text = run("pdftotext", {QDir(out).filePath(made[0].name + ".pdf"), "-"});
    const LetterDocument& doc = made[0].doc;
    const QStringList order{doc.header_lines.value(0),
                            doc.meta_rows.value(0).first,
                            doc.address_lines.value(0).section(QLatin1Char(' '), 0, 0),
                            q("موضوع"),
                            doc.signature_lines.value(0),
                            q("نشانی")};
    int last = -1;
    for (const QString& piece : order) {
        ASSERT_FALSE(piece.isEmpty());
        const int at = text.indexOf(piece, last + 1);
        EXPECT_GT(at, last) << piece.toStdString() << "\n" << text.toStdString();
        if (at >= 0)
            last = at;
    }
}

TEST(LetterDocxOffice, SignatureSitsAtTheLeftMarginInOurPdf) {
    if (!has_tool("pdftotext"))
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    const QString head = write_picture(dir.filePath("head.png"), 620, 877, QImage::Format_RGB32, QColor("#2e7d32"));
    const LetterTemplate& tpl = letter_templates().first();
    for (const bool on_head : {false, true}) {
        const LetterDocument doc = render_letter(
            tpl, full_values(tpl), options_for(on_head ? LETTER_LAYOUT_IMAGE : LETTER_LAYOUT_ORG, QString(), head));
        const QString pdf = save_letter_pdf(doc, dir.filePath(on_head ? "head.pdf" : "plain.pdf"));
        const QVector<Word> words = pdf_words(pdf);
        const std::optional<Word> signature = find_word(words, q("رضایی"));
        ASSERT_TRUE(signature) << on_head;
        const double side = 20 * PT_PER_MM;
        EXPECT_GT(signature->x_min, side - 3) << on_head;
        EXPECT_LT(signature->x_min, side + 40) << on_head;
        // The greeting starts at the right margin.
        const std::optional<Word> greeting = find_word(words, doc.greeting.section(QLatin1Char(' '), 0, 0), false);
        ASSERT_TRUE(greeting) << on_head;
        EXPECT_GT(greeting->x_max, 595.276 - side - 20) << on_head;
    }
}
