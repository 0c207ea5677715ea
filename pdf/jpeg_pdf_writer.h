#pragma once
// A minimal PDF writer: one page per JPEG picture, the picture drawn over the whole page. No MuPDF needed.

#include <QByteArray>
#include <QList>

namespace tavindo {

struct JpegPage {
    QByteArray jpeg;  // baseline or progressive JPEG
    int width_px = 0; // the JPEG's own size
    int height_px = 0;
    bool gray = false;   // one channel (DeviceGray) instead of RGB
    double width_pt = 0; // page size in points
    double height_pt = 0;
};

// The PDF file's bytes (PDF 1.4, cross-reference table).
QByteArray write_jpeg_pdf(const QList<JpegPage>& pages);

// A number in PDF syntax: at most four decimals, no trailing zeros ("595.2", "842").
QByteArray pdf_number(double value);

} // namespace tavindo
