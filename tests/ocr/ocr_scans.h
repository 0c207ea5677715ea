#pragma once
// Scans made for the reader's tests and benchmark: Persian text typed on an A4 page with Vazirmatn (QPainter),
// then made worse the way scanners and phones do it (turned, grainy, specks, uneven light, small JPEG).
// Needs a QGuiApplication. The text each scan carries is known, so accuracy can be measured.

#include <QImage>
#include <QString>
#include <QStringList>

namespace tavindo::test {

// A typed official letter (about 150 words), paragraphs separated by "\n".
QString ocr_letter_text();
// A short passage (a few lines) for quick tests.
QString ocr_short_text();
// A two-column page: `left` and `right` are the columns' texts.
struct ScanDefects {
    double angle = 0;  // degrees, counter-clockwise
    int noise = 0;     // grain strength (standard deviation of grey values)
    double specks = 0; // share of pixels turned into dark specks
    bool uneven_light = false;
    int jpeg_quality = 0; // 0: no JPEG round trip
};

// `text` typed at `point_size` on an A4 page at `dpi` (only as tall as the text needs when `crop`), right to
// left, paragraphs separated by "\n", then `defects` applied.
QImage ocr_typed_page(const QString& text, int dpi, const ScanDefects& defects = {}, bool crop = false,
                      double point_size = 13);
// Two columns side by side, the right one read first.
QImage ocr_two_column_page(const QString& right, const QString& left, int dpi, const ScanDefects& defects = {});

// Word and character accuracy of `read` against `truth` (1 - edit distance / length of the truth); all
// whitespace counts as one space.
double ocr_word_accuracy(const QString& truth, const QString& read);
double ocr_char_accuracy(const QString& truth, const QString& read);

} // namespace tavindo::test
