// The read text as a Word document: one right-to-left paragraph per line, Vazirmatn, the text escaped into
// the XML.
#include "ocr/ocr.h"

#include "common/user_error.h"

#include <KZip>
#include <QBuffer>

namespace tavindo {

namespace {

// Escapes &, <, > and " as entities, then returns UTF-8. For example, a<b becomes a&lt;b. Control
// characters below U+0020 other than tab are dropped. The caller has already split the text on
// '\n', so this mostly removes '\r'.
QByteArray xml_escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (ch == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (ch == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (ch == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else if (u < 0x20 && u != 0x09)
            continue; // not allowed in XML 1.0
        else
            out += ch;
    }
    return out.toUtf8();
}

} // namespace

// Each '\n'-separated line becomes its own paragraph, marked bidi and aligned right. An empty line
// still becomes an empty paragraph, so the blank lines between paragraphs survive. The page size
// 11906 × 16838 is in twentieths of a point, which is A4.
QByteArray ocr_docx_bytes(const QString& text) {
    QByteArray body;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        body += "<w:p><w:pPr><w:bidi/><w:jc w:val=\"right\"/></w:pPr>";
        if (!line.isEmpty())
            body += "<w:r><w:rPr><w:rFonts w:ascii=\"Vazirmatn\" w:hAnsi=\"Vazirmatn\" w:cs=\"Vazirmatn\"/><w:rtl/>"
                    "</w:rPr><w:t xml:space=\"preserve\">" +
                    xml_escaped(line) + "</w:t></w:r>";
        body += "</w:p>";
    }
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:bidi/></w:sectPr></w:body></w:document>";
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    // The package is built in memory through a QBuffer over bytes: only the content types, the
    // root relationship and the document part are written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    KZip zip(&buffer);
    if (!zip.open(QIODevice::WriteOnly))
        throw UserError(QStringLiteral("سند ورد ساخته نشد."));
    zip.setCompression(KZip::DeflateCompression);
    // The && chain stops at the first failed write. The zip is closed either way before the error
    // is thrown.
    const bool ok = zip.writeFile(QStringLiteral("[Content_Types].xml"), types) &&
                    zip.writeFile(QStringLiteral("_rels/.rels"), rels) &&
                    zip.writeFile(QStringLiteral("word/document.xml"), document);
    zip.close();
    if (!ok)
        throw UserError(QStringLiteral("سند ورد ساخته نشد."));
    return bytes;
}

} // namespace tavindo
