/*
 * Builds a Word package for a letter by joining WordprocessingML strings and zipping them into an
 * in-memory buffer, then saves it under a fitted, unique file name. letter_docx_bytes reads the
 * letterhead first and tries the logo only when no letterhead was read. It numbers the document's
 * relationships from those two outcomes and assembles the body from the letter's parts in a fixed
 * order, with the section properties last. The same two optionals decide which parts, content-type
 * override and media files go into the archive, so each reference in document.xml has a matching
 * part. save_letter_docx checks the target and builds the bytes before it picks the path through
 * _letter_unique_output_path, which retries _letter_fit_output_path with growing reserves.
 */
#include "letters/letter_docx.h"

#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <KZip>
#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>

namespace tavindo {

namespace {

const QString XML_DECL = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
const QString REL_NS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString REL_TYPE = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// Placed on the root element of both the document and the header part; the drawing markup built by
// picture and the logo and header functions relies on the r, wp, a and pic prefixes declared here.
QString ns_decls() {
    return QStringLiteral(" xmlns:w=\"%1\" xmlns:r=\"%2\" xmlns:wp=\"%3\" xmlns:a=\"%4\" xmlns:pic=\"%5\"")
        .arg(QLatin1String(_DOCX_NS_W), QLatin1String(_DOCX_NS_R), QLatin1String(_DOCX_NS_WP),
             QLatin1String(_DOCX_NS_A), QLatin1String(_DOCX_NS_PIC));
}

// The type is REL_TYPE followed by the short name, so "styles" becomes the full
// relationships/styles URI; the id is what r:id and r:embed attributes in the owning part refer
// to.
QString relationship(const QString& id, const QString& type, const QString& target) {
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%4\"/>").arg(id, REL_TYPE, type, target);
}

// Wraps relationship elements into a complete .rels part; used for the package, the document and
// the header relationship parts.
QString relationships(const QString& body) {
    return XML_DECL + QStringLiteral("<Relationships xmlns=\"%1\">").arg(REL_NS) + body +
           QStringLiteral("</Relationships>");
}

// The pic:pic element shared by the logo and the letterhead.
QString picture(const QString& name, const QString& rel_id, long long cx, long long cy) {
    // The a:ext size repeats the wp:extent of the enclosing inline or anchor, so callers pass the
    // same EMU values to both; rel_id must name an image relationship of the part that holds this
    // markup.
    return QStringLiteral("<a:graphic><a:graphicData uri=\"%1\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"%2\"/>"
                          "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"%3\"/><a:stretch><a:fillRect/>"
                          "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                          "<a:ext cx=\"%4\" cy=\"%5\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                          "</pic:spPr></pic:pic></a:graphicData></a:graphic>")
        .arg(QLatin1String(_DOCX_NS_PIC), name, rel_id, QString::number(cx), QString::number(cy));
}

// Document defaults: the given font for ASCII, high-ANSI and complex script, size 24 half-points
// (12 pt), right-to-left runs in Persian, and bidirectional paragraphs whose line value 288 means
// 1.2 lines under the auto rule (counted in 240ths).
QString styles_xml(const QString& font) {
    // Escaped because the family name is placed inside attribute values.
    const QString f = _docx_escape(font);
    return XML_DECL + QStringLiteral("<w:styles xmlns:w=\"%1\"><w:docDefaults><w:rPrDefault><w:rPr>"
                                     "<w:rFonts w:ascii=\"%2\" w:hAnsi=\"%2\" w:cs=\"%2\"/><w:sz w:val=\"24\"/>"
                                     "<w:szCs w:val=\"24\"/><w:rtl/><w:lang w:val=\"fa-IR\" w:bidi=\"fa-IR\"/>"
                                     "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:bidi/>"
                                     "<w:spacing w:after=\"120\" w:line=\"288\" w:lineRule=\"auto\"/></w:pPr>"
                                     "</w:pPrDefault></w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" "
                                     "w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
                                     "</w:styles>")
                          .arg(QLatin1String(_DOCX_NS_W), f);
}

// The png default covers both logo.png and letterhead.png; header1.xml gets an override only when
// it is written, which happens only with a letterhead.
QString content_types(bool header) {
    QString out =
        XML_DECL +
        QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>");
    if (header)
        out += QStringLiteral("<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>");
    return out + QStringLiteral("</Types>");
}

} // namespace

// Rounds with the current floating-point mode, to nearest even by default; e.g. 20 mm × 56.6929 =
// 1133.86 → 1134, the fixed margin used when there is no letterhead.
int _docx_mm_to_twips(double mm) {
    return int(std::nearbyint(mm * _DOCX_TWIPS_PER_MM));
}

// Apostrophes pass through unchanged; every attribute built in this file is delimited by double
// quotes. The reserve leaves a little room for the growth that each escape adds.
QString _docx_escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Builds one w:p with the paragraph properties first, then one run per line of text, all runs
// sharing the same run properties.
QString _docx_paragraph(const QString& text, const QString& font, const QString& align, bool bold, double size_pt,
                        int indent, int space_after, const QString& color) {
    // space_after is in twentieths of a point; the line spacing matches the style default.
    QString p = QStringLiteral("<w:p><w:pPr><w:bidi/><w:spacing w:after=\"%1\" w:line=\"288\" w:lineRule=\"auto\"/>")
                    .arg(space_after);
    if (indent != 0)
        p += QStringLiteral("<w:ind w:firstLine=\"%1\"/>").arg(indent);
    if (!align.isEmpty())
        p += QStringLiteral("<w:jc w:val=\"%1\"/>").arg(align);
    p += QLatin1String("</w:pPr>");

    const QString f = _docx_escape(font);
    QString rpr = QStringLiteral("<w:rPr><w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>").arg(f);
    if (bold)
        rpr += QLatin1String("<w:b/><w:bCs/>");
    if (!color.isEmpty())
        rpr += QStringLiteral("<w:color w:val=\"%1\"/>").arg(_docx_escape(color));
    // w:sz is in half-points, so 14 pt → 28 and 10.5 pt → 21.
    const QString half = QString::number(int(std::nearbyint(size_pt * 2)));
    rpr += QStringLiteral("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/><w:rtl/><w:lang w:bidi=\"fa-IR\"/></w:rPr>")
               .arg(half);

    // Each newline becomes a separate run that holds only w:br, so "a\nb" gives run a, a break
    // run, then run b. Empty text still yields one empty run, which is how the body writes its
    // blank spacer paragraphs.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            p += QStringLiteral("<w:r>") + rpr + QStringLiteral("<w:br/></w:r>");
        // xml:space="preserve" keeps the leading and trailing spaces of each line.
        p += QStringLiteral("<w:r>") + rpr + QStringLiteral("<w:t xml:space=\"preserve\">") + _docx_escape(lines[i]) +
             QStringLiteral("</w:t></w:r>");
    }
    return p + QLatin1String("</w:p>");
}

// Converts pixels to EMU at 9525 per pixel, so a 70 px high logo is 666750 EMU tall. The inline
// drawing sits centred in its own paragraph and locks its aspect ratio.
QString _docx_logo_paragraph(int width_px, int height_px, const QString& rel_id) {
    const long long cx = width_px * _DOCX_EMU_PER_PX;
    const long long cy = height_px * _DOCX_EMU_PER_PX;
    return QStringLiteral("<w:p><w:pPr><w:bidi/><w:spacing w:after=\"60\"/><w:jc w:val=\"center\"/></w:pPr><w:r>"
                          "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                          "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
                          "<wp:docPr id=\"1\" name=\"Logo\"/><wp:cNvGraphicFramePr>"
                          "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>")
               .arg(QString::number(cx), QString::number(cy)) +
           picture(QStringLiteral("Logo"), rel_id, cx, cy) + QStringLiteral("</wp:inline></w:drawing></w:r></w:p>");
}

// Spans the full 210 × 297 mm sheet, 7560000 × 10692000 EMU, anchored to the page origin behind
// the text with no wrapping, so body text flows over it. The anchoring run is 1 pt (size 2
// half-points) with zero spacing after, keeping the header paragraph itself as small as possible.
QString _docx_letterhead_header(const QString& rel_id) {
    const long long cx = 210 * _DOCX_EMU_PER_MM;
    const long long cy = 297 * _DOCX_EMU_PER_MM;
    return XML_DECL + QStringLiteral("<w:hdr") + ns_decls() +
           QStringLiteral("><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r>"
                          "<w:rPr><w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr><w:drawing>"
                          "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
                          "relativeHeight=\"1\" behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                          "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>0"
                          "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>0"
                          "</wp:posOffset></wp:positionV><wp:extent cx=\"%1\" cy=\"%2\"/>"
                          "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
                          "<wp:docPr id=\"9\" name=\"Letterhead\"/><wp:cNvGraphicFramePr>"
                          "<a:graphicFrameLocks noChangeAspect=\"0\"/></wp:cNvGraphicFramePr>")
               .arg(QString::number(cx), QString::number(cy)) +
           picture(QStringLiteral("Letterhead"), rel_id, cx, cy) +
           QStringLiteral("</wp:anchor></w:drawing></w:r></w:p></w:hdr>");
}

QByteArray letter_docx_bytes(const LetterDocument& doc, const QString& font_family, QStringList* warnings) {
    const QString font = font_family.isEmpty() ? LETTER_DEFAULT_FONT_FAMILY : font_family;

    std::optional<QByteArray> letterhead;
    // A letterhead that fails to load only adds a warning; the letter then goes on to the logo
    // branch below, because the logo is tried only when there is no letterhead.
    if (doc.uses_letterhead()) {
        QString error;
        letterhead = _docx_letterhead_png(doc.letterhead_path, &error);
        if (!letterhead && warnings)
            warnings->append(QStringLiteral("تصویر سربرگ «%1» خوانده نشد؛ نامه بدون سربرگ نوشته شد.")
                                 .arg(ltr_isolate(doc.letterhead_path)));
    }
    std::optional<DocxLogoPayload> logo;
    // A logo path that is not an existing file is skipped with no warning; only a file that exists
    // but fails to load produces one. Logo and letterhead never both appear.
    if (!letterhead && !doc.logo_path.isEmpty() && QFileInfo(doc.logo_path).isFile()) {
        QString error;
        logo = _docx_logo_payload(doc.logo_path, &error);
        if (!logo && warnings)
            warnings->append(_letter_logo_warning(doc.logo_path));
    }

    // Relationships of the document part.
    QString rels = relationship(QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml"));
    // rId1 is always styles and later ids follow the order below; since logo and letterhead
    // exclude each other, whichever one is present gets rId2.
    int next_id = 2;
    QString logo_rel, header_rel;
    if (logo) {
        logo_rel = QStringLiteral("rId%1").arg(next_id++);
        rels += relationship(logo_rel, QStringLiteral("image"), QStringLiteral("media/logo.png"));
    }
    if (letterhead) {
        header_rel = QStringLiteral("rId%1").arg(next_id++);
        rels += relationship(header_rel, QStringLiteral("header"), QStringLiteral("header1.xml"));
    }

    // The body.
    const QString muted = QStringLiteral("555555");
    QString body;
    if (logo)
        body += _docx_logo_paragraph(logo->width_px, logo->height_px, logo_rel);
    for (const QString& line : doc.header_lines)
        body += _docx_paragraph(line, font, QStringLiteral("center"), true, 14, 0, 40);
    for (const auto& row : doc.meta_rows)
        body += _docx_paragraph(row.first + QStringLiteral(": ") + row.second, font, QString(), false, 10, 0, 0, muted);
    if (!doc.meta_rows.isEmpty())
        body += _docx_paragraph(QString(), font, QString(), false, 10, 0, 0);
    for (const QString& line : doc.address_lines)
        body += _docx_paragraph(line, font, QString(), true, 12, 0, 0);
    if (!doc.subject.isEmpty())
        body += _docx_paragraph(QStringLiteral("موضوع: ") + doc.subject, font, QString(), true, 12, 0, 200);
    if (!doc.greeting.isEmpty())
        body += _docx_paragraph(doc.greeting, font, QString(), false, 12, 0, 120);
    for (const QString& paragraph : doc.paragraphs)
        body += _docx_paragraph(paragraph, font, QStringLiteral("both"), false, 12, 454, 120);
    if (!doc.closing.isEmpty())
        body += _docx_paragraph(doc.closing, font, QStringLiteral("both"), false, 12, 0, 120);
    if (!doc.signature_lines.isEmpty()) {
        // A blank paragraph separates the closing from the signature lines.
        body += _docx_paragraph(QString(), font, QString(), false, 12, 0, 0);
        // In a right-to-left paragraph "right" is the end side: the signature sits at the left margin, as on
        // the printed page.
        for (const QString& line : doc.signature_lines)
            body += _docx_paragraph(line, font, QStringLiteral("right"), true, 12, 0, 0);
    }
    for (const QString& line : doc.footer_lines)
        body += _docx_paragraph(line, font, QStringLiteral("center"), false, 9, 0, 0, muted);

    // The section properties must be the last child of w:body; the header reference is added only
    // when header1.xml is written.
    QString sect = QStringLiteral("<w:sectPr>");
    if (letterhead)
        sect += QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"%1\"/>").arg(header_rel);
    // The page size is in twips: 210 mm × 56.69 ≈ 11906 wide and 297 mm ≈ 16838 high.
    sect += QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>");
    // With a letterhead the margins are the letter's own text area and the header and footer
    // distances are 0, so the full-page header picture does not push the text. Otherwise each
    // margin is 1134 twips (20 mm), with 708-twip header and footer distances.
    if (letterhead) {
        const LetterMargins& m = doc.margins;
        sect += QStringLiteral("<w:pgMar w:top=\"%1\" w:right=\"%2\" w:bottom=\"%3\" w:left=\"%4\" w:header=\"0\" "
                               "w:footer=\"0\" w:gutter=\"0\"/>")
                    .arg(_docx_mm_to_twips(m.top))
                    .arg(_docx_mm_to_twips(m.right))
                    .arg(_docx_mm_to_twips(m.bottom))
                    .arg(_docx_mm_to_twips(m.left));
    } else {
        sect += QStringLiteral("<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
                               "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>");
    }
    sect += QStringLiteral("<w:bidi/></w:sectPr>");

    const QString document = XML_DECL + QStringLiteral("<w:document") + ns_decls() + QStringLiteral("><w:body>") +
                             body + sect + QStringLiteral("</w:body></w:document>");

    // The inner scope closes the archive and destroys KZip and the buffer before bytes is
    // returned; close finishes the archive inside bytes.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        KZip zip(&buffer);
        if (!zip.open(QIODevice::WriteOnly))
            throw UserError(QStringLiteral("ساخت فایل ورد ممکن نشد."));
        zip.setCompression(KZip::DeflateCompression);
        // One timestamp is used for every entry.
        const QDateTime stamp = QDateTime::currentDateTime();
        auto add = [&](const QString& name, const QByteArray& data) {
            // 0100644 is a regular file with rw-r--r-- permissions; any failed write aborts the
            // whole export with a UserError.
            if (!zip.writeFile(name, data, 0100644, QString(), QString(), stamp, stamp, stamp))
                throw UserError(QStringLiteral("ساخت فایل ورد ممکن نشد."));
        };
        // The content types follow the same letterhead flag as the parts, so no override names a
        // part that is not written.
        add(QStringLiteral("[Content_Types].xml"), content_types(bool(letterhead)).toUtf8());
        add(QStringLiteral("_rels/.rels"),
            relationships(relationship(QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                                       QStringLiteral("word/document.xml")))
                .toUtf8());
        add(QStringLiteral("word/document.xml"), document.toUtf8());
        add(QStringLiteral("word/styles.xml"), styles_xml(font).toUtf8());
        add(QStringLiteral("word/_rels/document.xml.rels"), relationships(rels).toUtf8());
        if (letterhead) {
            // rId1 here belongs to the header's own relationship part below and does not depend on
            // the document's numbering.
            add(QStringLiteral("word/header1.xml"), _docx_letterhead_header(QStringLiteral("rId1")).toUtf8());
            add(QStringLiteral("word/_rels/header1.xml.rels"),
                relationships(relationship(QStringLiteral("rId1"), QStringLiteral("image"),
                                           QStringLiteral("media/letterhead.png")))
                    .toUtf8());
        }
        if (logo)
            add(QStringLiteral("word/media/logo.png"), logo->png);
        if (letterhead)
            add(QStringLiteral("word/media/letterhead.png"), *letterhead);
        zip.close();
    }
    return bytes;
}

// E.g. "a/b" with ext ".docx" becomes "a/b.docx"; "a/.docx" counts as a bare name and becomes
// "a/.docx.docx"; "a/x.txt" keeps ".txt" and only "x" is shortened.
QString _letter_fit_output_path(const QString& path, const QString& ext, int reserve_bytes) {
    QFileInfo info(path);
    QString name = info.fileName();
    QString suffix;
    if (info.suffix().isEmpty() || (name.startsWith(QLatin1Char('.')) && name.count(QLatin1Char('.')) == 1)) {
        suffix = ext;
    } else {
        suffix = QLatin1Char('.') + info.suffix();
        name.chop(suffix.size());
    }
    // The budget is counted in UTF-8 bytes: 255 minus the suffix and the reserve, e.g. 255 − 5 − 8
    // = 242 for ".docx" with a reserve of 8.
    const int budget = 255 - suffix.toUtf8().size() - reserve_bytes;
    while (name.toUtf8().size() > budget) {
        int cut = 1;
        // When the last unit is a low surrogate, two units are cut, removing the whole surrogate
        // pair so that a character outside the BMP is never split.
        if (name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate())
            cut = 2;
        name.chop(cut);
    }
    const QString dir = info.path();
    const QString file = name + suffix;
    // A bare relative name stays bare; a path written with "./" or with any directory keeps that
    // directory.
    return dir == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? file : dir + QLatin1Char('/') + file;
}

QString _letter_unique_output_path(const QString& path, const QString& ext) {
    // get_unique_path can lengthen the name, so each retry fits the name with 8 more reserved
    // bytes, up to 64, until the unique file name is at most 255 UTF-8 bytes.
    QString target = get_unique_path(_letter_fit_output_path(path, ext));
    // A free name may need " (1)": cut the name further until that fits as well.
    for (int reserve = 8; QFileInfo(target).fileName().toUtf8().size() > 255 && reserve <= 64; reserve += 8)
        target = get_unique_path(_letter_fit_output_path(path, ext, reserve));
    return target;
}

QString save_letter_docx(const LetterDocument& doc, const QString& path, const QString& font_family,
                         QStringList* warnings) {
    // The target is checked and the bytes are built before any path is chosen or written, so
    // nothing is written when either step throws.
    _letter_check_output_target(path);
    const QByteArray bytes = letter_docx_bytes(doc, font_family, warnings);
    const QString target = _letter_unique_output_path(path, QStringLiteral(".docx"));
    write_file_atomic(target, bytes);
    return target;
}

} // namespace tavindo
