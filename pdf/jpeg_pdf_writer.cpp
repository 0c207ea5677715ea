/*
 * Builds a PDF's bytes directly around JPEG streams that are already encoded, with no re-encoding.
 * `jpeg_components` walks the JPEG's marker segments to its frame header so each picture gets the
 * colour space its data really has. `write_jpeg_pdf` writes the catalog and page tree first, then
 * three objects per page, recording each object's byte offset as it starts. The cross-reference
 * table and trailer are built from those offsets at the end. `pdf_number` formats every page size
 * written into the file.
 */
#include "pdf/jpeg_pdf_writer.h"

#include "common/digits.h"
#include "common/user_error.h"

#include <QVector>
#include <cmath>

namespace tavindo {

int jpeg_components(const QByteArray& jpeg) {
    const auto* b = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const qint64 size = jpeg.size();
    if (size < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 0;
    qint64 at = 2;
    // Each segment is 0xFF, a marker byte, then a big-endian two-byte length that counts itself
    // but not the marker. SOI, RST0 to RST7 and TEM (0x01) stand alone with no length.
    while (at + 4 <= size) {
        if (b[at] != 0xFF)
            return 0;
        const unsigned char marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        // In a frame header the component count sits 9 bytes after the 0xFF: marker, length (2),
        // precision (1), height (2), width (2), count. A length of at least 8 means the header
        // reaches that byte.
        const int length = (b[at + 2] << 8) | b[at + 3];
        // Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at + 9 < size && length >= 8 ? b[at + 9] : 0;
        if (marker == 0xDA || marker == 0xD9 || length < 2)
            return 0; // scan data before any frame header
        // Jumps over the marker's two bytes plus its payload to the next 0xFF.
        at += 2 + length;
    }
    return 0;
}

QByteArray pdf_number(double value) {
    // Rounds to four decimals, then trims: 595.27559 gives "595.2756", and 842.0 gives "842.0000",
    // then "842". A tiny negative such as -0.00001 ends as "-0" and is turned into "0".
    QByteArray text = QByteArray::number(std::nearbyint(value * 10000.0) / 10000.0, 'f', 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    if (text == "-0")
        text = "0";
    return text;
}

QByteArray write_jpeg_pdf(const QList<JpegPage>& pages) {
    QByteArray out;
    QVector<qint64> offsets; // offsets[n - 1] = start of object n
    auto begin_object = [&](int number) {
        if (offsets.size() < number)
            offsets.resize(number);
        // The offset is taken before the "n 0 obj" line, as the cross-reference entry must point
        // at it.
        offsets[number - 1] = out.size();
        out += QByteArray::number(number) + " 0 obj\n";
    };
    out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

    // 1: catalog, 2: page tree, then per page: page, content, image.
    const int count = pages.size();
    // Page i owns objects 3+3i to 5+3i (page, content, image); page 0 uses 3, 4, 5 and page 1 uses
    // 6, 7, 8.
    auto page_object = [](int index) { return 3 + 3 * index; };
    begin_object(1);
    out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin_object(2);
    out += "<< /Type /Pages /Count " + QByteArray::number(count) + " /Kids [";
    for (int i = 0; i < count; ++i)
        out += (i ? " " : "") + QByteArray::number(page_object(i)) + " 0 R";
    out += "] >>\nendobj\n";

    for (int i = 0; i < count; ++i) {
        const JpegPage& page = pages[i];
        const int components = jpeg_components(page.jpeg);
        if (components != 1 && components != 3)
            throw UserError(QStringLiteral("تصویر صفحه %1 یک JPEG خاکستری یا رنگی نیست.")
                                .arg(persianize_digits(QString::number(i + 1))));
        const int page_no = page_object(i), content_no = page_no + 1, image_no = page_no + 2;
        const QByteArray w = pdf_number(page.width_pt), h = pdf_number(page.height_pt);
        begin_object(page_no);
        out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << /Im0 " +
               QByteArray::number(image_no) + " 0 R >> >> /Contents " + QByteArray::number(content_no) +
               " 0 R >>\nendobj\n";
        // Scales the image's unit square to the full page in points, so the picture covers the
        // whole MediaBox.
        const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
        begin_object(content_no);
        out += "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n";
        begin_object(image_no);
        out += "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(page.width_px) + " /Height " +
               QByteArray::number(page.height_px) + " /ColorSpace " + (components == 1 ? "/DeviceGray" : "/DeviceRGB") +
               " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(page.jpeg.size()) +
               " >>\nstream\n";
        out += page.jpeg;
        out += "\nendstream\nendobj\n";
    }

    const qint64 xref = out.size();
    // One more than the object count, for the free entry of object 0 written first.
    const int size = int(offsets.size()) + 1;
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

} // namespace tavindo
