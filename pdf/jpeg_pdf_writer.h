#pragma once
// A minimal PDF writer: one page per JPEG picture, the picture drawn over the whole page. No MuPDF needed.

#include <QByteArray>
#include <QList>

namespace tavindo {

struct JpegPage {
    QByteArray jpeg;  // baseline or progressive JPEG, one (grey) or three (colour) components
    int width_px = 0; // the JPEG's own size
    int height_px = 0;
    double width_pt = 0; // page size in points
    double height_pt = 0;
};

// The PDF file's bytes (PDF 1.4, cross-reference table). Each picture's colour space is the one its JPEG
// stream is coded in (DeviceGray for one component, DeviceRGB for three), never a separate label that could
// disagree with the data. Throws UserError for a stream that is not a JPEG of one or three components.
QByteArray write_jpeg_pdf(const QList<JpegPage>& pages);

// The number of colour components of a JPEG stream as its frame header says (1 grey, 3 colour, 4 CMYK);
// 0 when the bytes hold no frame header.
int jpeg_components(const QByteArray& jpeg);

// A number in PDF syntax: at most four decimals, no trailing zeros ("595.2", "842").
QByteArray pdf_number(double value);

} // namespace tavindo
