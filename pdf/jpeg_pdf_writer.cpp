#include "pdf/jpeg_pdf_writer.h"

#include <QVector>
#include <cmath>

namespace tavindo {

QByteArray pdf_number(double value) {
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
        offsets[number - 1] = out.size();
        out += QByteArray::number(number) + " 0 obj\n";
    };
    out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

    // 1: catalog, 2: page tree, then per page: page, content, image.
    const int count = pages.size();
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
        const int page_no = page_object(i), content_no = page_no + 1, image_no = page_no + 2;
        const QByteArray w = pdf_number(page.width_pt), h = pdf_number(page.height_pt);
        begin_object(page_no);
        out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << /Im0 " +
               QByteArray::number(image_no) + " 0 R >> >> /Contents " + QByteArray::number(content_no) +
               " 0 R >>\nendobj\n";
        const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
        begin_object(content_no);
        out += "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n";
        begin_object(image_no);
        out += "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(page.width_px) + " /Height " +
               QByteArray::number(page.height_px) + " /ColorSpace " + (page.gray ? "/DeviceGray" : "/DeviceRGB") +
               " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(page.jpeg.size()) +
               " >>\nstream\n";
        out += page.jpeg;
        out += "\nendstream\nendobj\n";
    }

    const qint64 xref = out.size();
    const int size = int(offsets.size()) + 1;
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

} // namespace tavindo
