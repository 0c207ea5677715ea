#pragma once
// Pieces shared by the files of the reader (not part of its interface).

#include "ocr/ocr.h"

#include <QImage>
#include <QTransform>
#include <QVector>

namespace tavindo::ocr_detail {

// The picture the engine reads, and how its pixels map back to the page picture.
struct PreparedPage {
    QImage grey;           // Format_Grayscale8
    double dpi = 300;      // of `grey`
    double angle = 0;      // degrees the page was turned to level its lines
    QTransform to_page;    // prepared pixels -> page picture pixels
    QVector<int> ink_rows; // dark pixels in each row of `grey` (specks and the paper's edges left out)
};

// Clean-up for recognition (libvips): grey on white, upscaled to about 300 dpi, straightened, lighting
// evened out, speckles removed. `raw` only converts to grey.
PreparedPage prepare_page(const QImage& page, double dpi, bool raw);

// The left and right ends of the ink in rows `top`..`bottom` of a prepared picture (a few lone specks left
// out); an empty range when there is none.
QPair<int, int> ink_columns(const QImage& grey, int top, int bottom);

// Lines as the engine reads them, in reading order, boxes in the prepared picture's pixels. `raw_text`
// receives the engine's own text of the page.
QList<OcrLine> read_lines(const PreparedPage& page, OcrLanguage language, QString* raw_text);

// The engine's glyphless font (its searchable PDFs use it too): empty when not found.
QString glyphless_font_path();

} // namespace tavindo::ocr_detail
