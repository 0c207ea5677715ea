/*
 * Makes synthetic scans and scores OCR output for the tests. A page is a white A4-sized image at a
 * chosen dpi. Text is drawn on it right-aligned and wrapped in the bundled Vazirmatn font, and may
 * be turned or cropped. with_defects then spoils the page with seeded grain, specks, uneven light
 * and a JPEG round trip. Scoring splits both texts into tokens and turns a Levenshtein distance
 * into an accuracy, counted by words or by characters.
 */
#include "tests/ocr/ocr_scans.h"

#include "common/locations.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <random>

namespace tavindo::test {

namespace {

QString vazirmatn_family() {
    // Registers the bundled font once per process; if registration yields no family, the font is
    // asked for by name instead.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(resource_path(QStringLiteral("fonts/Vazirmatn-Regular.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Vazirmatn") : families.first();
    }();
    return family;
}

// Draws the paragraphs of `text` in `area` from its top; returns the y below the last line.
int draw_paragraphs(QPainter& painter, const QString& text, const QRect& area) {
    const int flags = Qt::AlignRight | Qt::AlignAbsolute | Qt::TextWordWrap;
    const QFontMetrics metrics(painter.font());
    int y = area.top();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A blank paragraph adds one line of space, so an empty line in the text becomes a gap
        // between blocks.
        if (paragraph.trimmed().isEmpty()) {
            y += metrics.lineSpacing();
            continue;
        }
        const QRect box(area.left(), y, area.width(), area.height());
        // boundingRect measures the wrapped paragraph with the same flags, so y moves past all its
        // lines plus a third of a line.
        const QRect used = painter.boundingRect(box, flags, paragraph);
        painter.drawText(box, flags, paragraph);
        y += used.height() + metrics.lineSpacing() / 3;
    }
    return y;
}

QImage with_defects(QImage page, const ScanDefects& d) {
    page = page.convertToFormat(QImage::Format_Grayscale8);
    if (d.noise > 0 || d.specks > 0 || d.uneven_light) {
        // A fixed seed gives the same defects on every run, so scores repeat.
        std::mt19937 random(20241);
        // The std::max keeps the deviation at least 1 when only specks or light are asked for;
        // grain is added only when noise > 0.
        std::normal_distribution<double> grain(0, std::max(1, d.noise));
        std::uniform_real_distribution<double> unit(0, 1);
        const double w = page.width(), h = page.height();
        for (int y = 0; y < page.height(); ++y) {
            uchar* row = page.scanLine(y);
            for (int x = 0; x < page.width(); ++x) {
                double v = row[x];
                if (d.uneven_light)
                    v *= 1.0 - 0.35 * (x / w * 0.6 + y / h * 0.4);
                if (d.noise > 0)
                    v += grain(random);
                if (d.specks > 0 && unit(random) < d.specks)
                    v = 40;
                row[x] = uchar(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    if (d.jpeg_quality > 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoding and decoding in memory adds only the compression artefacts of the chosen
        // quality.
        page.save(&buffer, "JPG", d.jpeg_quality);
        QImage decoded;
        decoded.loadFromData(bytes, "JPG");
        page = decoded.convertToFormat(QImage::Format_Grayscale8);
    }
    return page;
}

QImage blank_page(int dpi) {
    // A4 in inches times dpi: 2481 × 3507 pixels at 300 dpi.
    QImage page(int(std::lround(8.27 * dpi)), int(std::lround(11.69 * dpi)), QImage::Format_RGB32);
    page.fill(Qt::white);
    // Dots per metre are dpi / 0.0254, so 300 dpi gives 11811.
    const int dpm = int(std::lround(dpi / 0.0254));
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    return page;
}

void start_painter(QPainter& painter, QImage& page, int dpi, double point_size, double angle) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(Qt::RightToLeft);
    QFont font(vazirmatn_family());
    // Points to pixels at this dpi: 12 pt at 300 dpi is 50 pixels.
    font.setPixelSize(int(std::lround(point_size * dpi / 72.0)));
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 25));
    if (angle != 0) {
        // Turns the drawing by −angle about the page centre rather than about the top-left corner.
        painter.translate(page.width() / 2.0, page.height() / 2.0);
        painter.rotate(-angle);
        painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    }
}

QStringList tokens(const QString& text) {
    // Splits on runs of whitespace or no-break space and drops empty pieces, so line breaks and
    // double spaces do not change scores. U+200C is not whitespace and stays inside a token.
    return text.split(
        QRegularExpression(QStringLiteral("[\\s\\x{00A0}]+"), QRegularExpression::UseUnicodePropertiesOption),
        Qt::SkipEmptyParts);
}

// Levenshtein distance kept in two rolling rows of b+1 cells. After each swap, prev holds the
// finished row, so prev[b.size()] is the distance; "a b c" against "a c" gives 1.
template <typename T> int edit_distance(const QVector<T>& a, const QVector<T>& b) {
    QVector<int> prev(b.size() + 1), cur(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (int j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

double accuracy(int distance, int length) {
    // An empty truth scores 1; otherwise the score is 1 − distance/length, floored at 0, so 2
    // edits against 20 words give 0.9.
    return length == 0 ? 1.0 : std::max(0.0, 1.0 - double(distance) / length);
}

} // namespace

QString ocr_letter_text() {
    return QStringLiteral(
        "بسمه تعالی\n"
        "شماره: ۱۴۰۳/۲۵۶/ص\n"
        "تاریخ: ۱۴۰۳/۰۸/۱۵\n"
        "\n"
        "جناب آقای دکتر محمد رضایی\n"
        "مدیرکل محترم امور پیمانکاران\n"
        "\n"
        "موضوع: درخواست تمدید مهلت تحویل گزارش\u200cها\n"
        "\n"
        "با سلام و احترام،\n"
        "پیرو نامه شماره ۱۲۳۴ مورخ ۱۴۰۳/۰۷/۲۰ در خصوص قرارداد ساخت ساختمان اداری، به استحضار می\u200cرساند که به "
        "دلیل تأخیر در تأمین مصالح و افزایش قیمت\u200cها، پیمانکاران این شرکت نتوانسته\u200cاند گزارش\u200cهای ماهانه "
        "را در "
        "موعد مقرر تحویل دهند.\n"
        "خواهشمند است دستور فرمایید مهلت تحویل گزارش\u200cها تا پایان آذرماه تمدید شود. بدیهی است این شرکت متعهد "
        "می\u200cشود که همه مدارک لازم را در اسرع وقت به دفتر فنی آن اداره ارسال کند.\n"
        "پیشاپیش از همکاری و مساعدت جنابعالی سپاسگزاریم.\n"
        "\n"
        "با تشکر\n"
        "علی محمدی\n"
        "مدیرعامل شرکت ساختمانی نوین\u200cسازان");
}

QString ocr_short_text() {
    return QStringLiteral("بسمه تعالی\n"
                          "با سلام و احترام، به استحضار می\u200cرساند که گزارش\u200cهای ماهانه پیمانکاران در موعد مقرر "
                          "تحویل داده شد.\n"
                          "خواهشمند است دستور فرمایید نامه\u200cها به دفتر فنی ارسال شود.");
}

QImage ocr_typed_page(const QString& text, int dpi, const ScanDefects& defects, bool crop, double point_size) {
    QImage page = blank_page(dpi);
    const int margin = int(std::lround(0.9 * dpi));
    int bottom = 0;
    {
        QPainter painter(&page);
        start_painter(painter, page, dpi, point_size, defects.angle);
        bottom = draw_paragraphs(painter, text,
                                 QRect(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin));
    }
    // Cropping keeps half a margin below the last line, but never more than the full page height.
    if (crop)
        page = page.copy(0, 0, page.width(), std::min(page.height(), bottom + margin / 2));
    return with_defects(page, defects);
}

QImage ocr_two_column_page(const QString& right, const QString& left, int dpi, const ScanDefects& defects) {
    QImage page = blank_page(dpi);
    const int margin = int(std::lround(0.8 * dpi));
    const int gutter = int(std::lround(0.4 * dpi));
    // The two columns split the width left after both margins and the gutter; the right-hand
    // column is drawn first, as it is read first.
    const int column = (page.width() - 2 * margin - gutter) / 2;
    {
        QPainter painter(&page);
        start_painter(painter, page, dpi, 12, defects.angle);
        const int height = page.height() - 2 * margin;
        draw_paragraphs(painter, right, QRect(margin + column + gutter, margin, column, height));
        draw_paragraphs(painter, left, QRect(margin, margin, column, height));
    }
    return with_defects(page, defects);
}

double ocr_word_accuracy(const QString& truth, const QString& read) {
    const QStringList t = tokens(truth), r = tokens(read);
    return accuracy(edit_distance(t.toVector(), r.toVector()), t.size());
}

double ocr_char_accuracy(const QString& truth, const QString& read) {
    // Both texts are first reduced to tokens joined by single spaces, so only characters and word
    // breaks count.
    const QString t = tokens(truth).join(QLatin1Char(' ')), r = tokens(read).join(QLatin1Char(' '));
    QVector<QChar> a(t.begin(), t.end()), b(r.begin(), r.end());
    return accuracy(edit_distance(a, b), a.size());
}

} // namespace tavindo::test
