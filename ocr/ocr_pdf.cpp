// The searchable PDF: every page exactly as it was (a PDF page copied as it is, a picture placed at its own
// resolution) with the read text underneath, invisible (text render mode 3), in logical order with real
// spaces and ZWNJs. The text uses a glyphless font whose character codes are the text's UTF-16 units and
// whose ToUnicode map is the identity, so extraction gives back exactly the characters written: no
// presentation forms, no lost letters. Each character sits in its own slot of its word's box (right to left
// in Persian words, left to right in Latin words and numbers), so search highlights land on the words.
#include "ocr/ocr_internal.h"

#include "common/output_files.h"
#include "common/user_error.h"
#include "images/image_ops.h"
#include "pdf/mupdf_support.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <cmath>
#include <cstring>

namespace tavindo {

namespace {

// The name under which the font is added to each text-bearing page's Font resources.
// `page_text_stream` selects it by this same name with Tf, so the two must agree.
constexpr const char* FONT_KEY = "TavindoOcrText";

// Builds an identity ToUnicode CMap. Each two-byte code maps to the same UTF-16 unit, written as
// 256 bfrange lines of the form <hh00> <hhFF> <hh00>. The lines are grouped in blocks starting at
// high bytes 0, 100 and 200.
QByteArray to_unicode_cmap() {
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Ranges may only differ in their last byte: one range per high byte, at most 100 per block.
    for (int block = 0; block < 256; block += 100) {
        // The blocks hold 100, 100 and 56 ranges; for block 200, min(100, 256 - 200) = 56.
        const int n = std::min(100, 256 - block);
        cmap += QByteArray::number(n) + " beginbfrange\n";
        for (int hi = block; hi < block + n; ++hi) {
            // The high byte is written as two upper-case hex digits, e.g. 10 gives "0A", so its
            // line reads <0A00> <0AFF> <0A00>.
            const QByteArray h = QByteArray::number(hi, 16).rightJustified(2, '0').toUpper();
            cmap += "<" + h + "00> <" + h + "FF> <" + h + "00>\n";
        }
        cmap += "endbfrange\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// A CIDToGIDMap stream of 65536 big-endian two-byte glyph ids (128 KiB). The high byte stays 0 and
// the low byte is set to 1.
QByteArray cid_to_gid_map() {
    QByteArray map(65536 * 2, 0);
    for (int i = 0; i < 65536; ++i)
        map[i * 2 + 1] = 1; // every code draws glyph 1 (an empty glyph half an em wide)
    return map;
}

// Formats a number for content streams with four decimals, e.g. 1.5 gives "1.5000". Magnitudes
// below 1e-6 become a plain "0" rather than a tiny or negative zero string.
QByteArray number(double v) {
    if (std::abs(v) < 1e-6)
        return "0";
    return QByteArray::number(v, 'f', 4);
}

// True when any character has bidi class R or AL. A token mixing Latin letters or digits with a
// single Persian letter is therefore treated as right to left.
bool right_to_left(const QString& text) {
    for (const QChar ch : text) {
        const auto d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}

// Places a token's characters in `box` (device points, y down) and appends them to `out`.
struct TextLayer {
    // Applied after the glyph's device matrix; it is the inverse of the page's own transform.
    fz_matrix to_user; // device points -> PDF user space
    // The content-stream text built up by `glyph`, one Tm/Tj pair per character.
    QByteArray out;

    // Writes one character with an absolute text matrix, so placement never depends on glyph
    // advances. The font is selected at size 1 and its glyph is 0.5 em wide, so a horizontal scale
    // of width / 0.5 makes the glyph exactly `width` points wide. For example, width 6 gives a =
    // 12, and the advance is 0.5 × 12 = 6.
    void glyph(ushort code, double left, double width, double baseline, double size) {
        // Glyph space: half an em wide, `size` tall; y up in glyph space is y down on the device.
        const fz_matrix device{float(width / 0.5), 0, 0, float(-size), float(left), float(baseline)};
        // fz_concat applies `device` first and then `to_user`, taking glyph space to device points
        // and then to user space.
        const fz_matrix m = fz_concat(device, to_user);
        // The code is shown as four hex digits, e.g. 0x627 becomes <0627>.
        out += number(m.a) + ' ' + number(m.b) + ' ' + number(m.c) + ' ' + number(m.d) + ' ' + number(m.e) + ' ' +
               number(m.f) + " Tm <" + QByteArray::number(code, 16).rightJustified(4, '0') + "> Tj\n";
    }

    // Splits `box` into equal cells, one per UTF-16 unit; surrogate halves are skipped. With box
    // width 40 and 4 codes, each cell is 10. Right to left, code 0 takes right-10..right and code
    // 1 takes right-20..right-10.
    void token(const QString& text, const QRectF& box, bool rtl) {
        QVector<ushort> codes;
        for (const QChar ch : text)
            if (!ch.isSurrogate())
                codes.append(ch.unicode());
        // An empty token or a box of zero or negative width writes nothing.
        if (codes.isEmpty() || box.width() <= 0)
            return;
        const double cell = box.width() / codes.size();
        // The height is at least 1 point, so a flat box still yields an invertible matrix.
        const double size = std::max(1.0, box.height());
        for (int i = 0; i < codes.size(); ++i) {
            const double left = rtl ? box.right() - (i + 1) * cell : box.left() + i * cell;
            glyph(codes[i], left, cell, box.bottom(), size);
        }
    }
};

// The boxes (device points) of the tokens of a line: the words' own when they match one to one, else the
// line's box shared out by length, in reading direction.
QList<QRectF> token_boxes(const OcrLine& line, const QStringList& tokens, const QTransform& to_device) {
    // Only the counts are compared: the i-th word box is paired with the i-th token.
    QList<QRectF> boxes;
    if (tokens.size() == line.words.size()) {
        for (const OcrWord& w : line.words)
            boxes.append(to_device.mapRect(QRectF(w.box)));
        return boxes;
    }
    // The fallback spreads tokens by character count with one unit of gap after each. Tokens "ab"
    // and "cde" give total 7. A 70-point line then has unit 10: "ab" spans left..left+20 and "cde"
    // spans left+30..left+60. In a right-to-left line the same widths run from the right edge.
    const QRectF lb = to_device.mapRect(QRectF(line.box));
    int total = 0;
    for (const QString& t : tokens)
        total += t.size() + 1;
    const double unit = lb.width() / std::max(1, total);
    double at = line.right_to_left ? lb.right() : lb.left();
    for (const QString& t : tokens) {
        const double w = unit * t.size();
        boxes.append(line.right_to_left ? QRectF(at - w, lb.top(), w, lb.height())
                                        : QRectF(at, lb.top(), w, lb.height()));
        at += (line.right_to_left ? -1 : 1) * (w + unit);
    }
    return boxes;
}

// Wraps the text in q/BT...ET/Q. Rendering mode 3 (3 Tr) keeps it invisible, and size 1 leaves all
// scaling to each glyph's matrix.
QByteArray page_text_stream(const OcrPage& page, const QTransform& to_device, const fz_matrix& to_user) {
    TextLayer layer{to_user, QByteArray()};
    layer.out = "q\nBT\n3 Tr\n/" + QByteArray(FONT_KEY) + " 1 Tf\n";
    for (const OcrLine& line : page.lines) {
        // Consecutive spaces collapse into one. The spaces are re-emitted below as glyphs of their
        // own in the gaps between boxes.
        const QStringList tokens = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        const QList<QRectF> boxes = token_boxes(line, tokens, to_device);
        for (int i = 0; i < tokens.size(); ++i) {
            // A token runs right to left if it holds a Persian or Arabic letter, or if it starts
            // with neither a letter nor a digit inside a right-to-left line, such as punctuation.
            // Numbers and Latin words in a Persian line stay left to right.
            layer.token(tokens[i], boxes[i],
                        right_to_left(tokens[i]) || (line.right_to_left && !tokens[i].at(0).isLetterOrNumber()));
            if (i + 1 < tokens.size()) {
                // A real space between the words, in the gap between their boxes.
                const QRectF& a = boxes[i];
                const QRectF& b = boxes[i + 1];
                // In a right-to-left line the next word lies to the left, so the gap runs from b's
                // right edge to a's left edge.
                const double left = line.right_to_left ? b.right() : a.right();
                const double right = line.right_to_left ? a.left() : b.left();
                // Touching or overlapping boxes still get a space at least 0.5 points wide.
                // std::min places it even when the gap is negative.
                const double width = std::max(0.5, right - left);
                layer.glyph(0x20, std::min(left, right), width, a.bottom(), std::max(1.0, a.height()));
            }
        }
        // The line ends with a line break for extraction: a space after its last word.
    }
    layer.out += "ET\nQ\n";
    return layer.out;
}

// The picture of a page: the file's own JPEG bytes when they show the page as read (no turn needed, same
// size), otherwise the upright pixels losslessly.
struct PagePicture {
    // The file's JPEG bytes, embedded unchanged; empty when `pixels` is used instead.
    QByteArray jpeg;
    QImage pixels; // RGB888
};

// Reuses the JPEG only when the reader's format, its size matching `page.size`, and the absence of
// an EXIF transformation all hold. Otherwise, or if the file cannot be opened, the page is decoded
// and scaled to `page.size`, so the picture always matches the coordinates the text is placed
// against.
PagePicture page_picture(const OcrPage& page) {
    PagePicture picture;
    QImageReader reader(page.source);
    const QByteArray format = reader.format();
    if ((format == "jpeg" || format == "jpg") && reader.size() == page.size &&
        reader.transformation() == QImageIOHandler::TransformationNone) {
        QFile file(page.source);
        if (file.open(QIODevice::ReadOnly))
            picture.jpeg = file.readAll();
    }
    if (picture.jpeg.isEmpty()) {
        double dpi = 0;
        // The dpi reported here is not used; the page size in points comes from `page.dpi`.
        picture.pixels = ocr_load_page(OcrInput{page.source, 0}, &dpi).convertToFormat(QImage::Format_RGB888);
        if (picture.pixels.size() != page.size)
            picture.pixels = picture.pixels.scaled(page.size);
    }
    return picture;
}

} // namespace

// Throws for an empty list and otherwise returns `out_path`. It builds one shared font first.
// Then, for each page in order, it appends either a copied PDF page or a picture page, and if the
// page has lines, adds an invisible text layer on top.
QString ocr_write_searchable_pdf(const QList<OcrPage>& pages, const QString& out_path, const PdfCallbacks& callbacks) {
    if (pages.isEmpty())
        throw UserError(QStringLiteral("صفحه‌ای برای ساختن پی‌دی‌اف نیست."));
    QByteArray font_file;
    {
        QFile f(ocr_detail::glyphless_font_path());
        // A font that is missing or 1 MiB or larger is not embedded; the font objects are still
        // written, just without FontFile2.
        if (f.open(QIODevice::ReadOnly) && f.size() < 1024 * 1024)
            font_file = f.readAll();
    }
    // Built once and shared by every page that gets text.
    const QByteArray cmap = to_unicode_cmap();
    const QByteArray gid_map = cid_to_gid_map();

    mu::Context ctx;
    mu::Document out(ctx);
    mu::Object font(ctx);
    const QString failed = QStringLiteral("پی‌دی‌اف قابل جست‌وجو ساخته نشد");
    mu::guarded(ctx, failed, [&] {
        out.p = pdf_create_document(ctx);
        pdf_document* doc = out.p;
        // FontBBox is 500 wide by 1000 tall, matching a half-em glyph. Flags 5 sets the FixedPitch
        // and Symbolic bits.
        pdf_obj* descriptor = pdf_add_new_dict(ctx, doc, 10);
        pdf_dict_put(ctx, descriptor, PDF_NAME(Type), PDF_NAME(FontDescriptor));
        pdf_dict_put_name(ctx, descriptor, PDF_NAME(FontName), "GlyphLessFont");
        pdf_dict_put_int(ctx, descriptor, PDF_NAME(Flags), 5);
        pdf_dict_put_rect(ctx, descriptor, PDF_NAME(FontBBox), fz_make_rect(0, 0, 500, 1000));
        pdf_dict_put_int(ctx, descriptor, PDF_NAME(ItalicAngle), 0);
        pdf_dict_put_int(ctx, descriptor, PDF_NAME(Ascent), 1000);
        pdf_dict_put_int(ctx, descriptor, PDF_NAME(Descent), 0);
        pdf_dict_put_int(ctx, descriptor, PDF_NAME(CapHeight), 1000);
        pdf_dict_put_int(ctx, descriptor, PDF_NAME(StemV), 80);
        if (!font_file.isEmpty()) {
            fz_buffer* fb = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(font_file.constData()), size_t(font_file.size()));
            pdf_obj* stream = pdf_add_stream(ctx, doc, fb, nullptr, 0);
            fz_drop_buffer(ctx, fb);
            pdf_dict_put_int(ctx, stream, PDF_NAME(Length1), font_file.size());
            pdf_dict_put_drop(ctx, descriptor, PDF_NAME(FontFile2), stream);
        }
        // The CIDFont's DW of 500 gives every code a width of 0.5 em, which `glyph` relies on when
        // scaling by width / 0.5.
        pdf_obj* cid = pdf_add_new_dict(ctx, doc, 10);
        pdf_dict_put(ctx, cid, PDF_NAME(Type), PDF_NAME(Font));
        pdf_dict_put(ctx, cid, PDF_NAME(Subtype), PDF_NAME(CIDFontType2));
        pdf_dict_put_name(ctx, cid, PDF_NAME(BaseFont), "GlyphLessFont");
        pdf_obj* info = pdf_dict_put_dict(ctx, cid, PDF_NAME(CIDSystemInfo), 3);
        pdf_dict_put_string(ctx, info, PDF_NAME(Registry), "Adobe", 5);
        pdf_dict_put_string(ctx, info, PDF_NAME(Ordering), "Identity", 8);
        pdf_dict_put_int(ctx, info, PDF_NAME(Supplement), 0);
        pdf_dict_put_drop(ctx, cid, PDF_NAME(FontDescriptor), descriptor);
        pdf_dict_put_int(ctx, cid, PDF_NAME(DW), 500);
        fz_buffer* gb = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(gid_map.constData()),
                                                       size_t(gid_map.size()));
        pdf_dict_put_drop(ctx, cid, PDF_NAME(CIDToGIDMap), pdf_add_stream(ctx, doc, gb, nullptr, 0));
        fz_drop_buffer(ctx, gb);
        fz_buffer* cb = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(cmap.constData()),
                                                       size_t(cmap.size()));
        pdf_obj* to_unicode = pdf_add_stream(ctx, doc, cb, nullptr, 0);
        fz_drop_buffer(ctx, cb);
        // A Type0 font with Identity-H takes each two-byte code as its CID. The CIDToGIDMap then
        // draws glyph 1, and ToUnicode maps the code back to itself.
        font.p = pdf_add_new_dict(ctx, doc, 6);
        pdf_dict_put(ctx, font.p, PDF_NAME(Type), PDF_NAME(Font));
        pdf_dict_put(ctx, font.p, PDF_NAME(Subtype), PDF_NAME(Type0));
        pdf_dict_put_name(ctx, font.p, PDF_NAME(BaseFont), "GlyphLessFont");
        pdf_dict_put(ctx, font.p, PDF_NAME(Encoding), PDF_NAME(Identity_H));
        pdf_obj* descendants = pdf_dict_put_array(ctx, font.p, PDF_NAME(DescendantFonts), 1);
        pdf_array_push_drop(ctx, descendants, cid);
        pdf_dict_put_drop(ctx, font.p, PDF_NAME(ToUnicode), to_unicode);
    });

    // Each source PDF is opened once, however many of its pages are used. DropSources closes them
    // all when the function leaves, whether it returns or throws.
    QHash<QString, pdf_document*> sources; // open source PDFs, dropped at the end
    // One graft map is kept for the whole output document and reused for every grafted page.
    mu::Owned<pdf_graft_map, pdf_drop_graft_map> graft(ctx);
    struct DropSources {
        fz_context* ctx;
        QHash<QString, pdf_document*>& docs;
        ~DropSources() {
            for (pdf_document* d : docs)
                pdf_drop_document(ctx, d);
        }
    } drop_sources{ctx, sources};
    mu::guarded(ctx, failed, [&] { graft.p = pdf_new_graft_map(ctx, out.p); });

    for (int index = 0; index < pages.size(); ++index) {
        // Cancellation is checked before each page, so a stop leaves no file written.
        if (callbacks.stop_requested())
            throw PdfCancelled(QStringLiteral("لغو شد؛ پی‌دی‌اف ساخته نشد."));
        callbacks.report(index, pages.size(), QFileInfo(pages[index].source).fileName());
        const OcrPage& page = pages[index];
        // A positive page_number is a 1-based page of a source PDF; the page is copied with its
        // content and appended at the end (-1).
        if (page.page_number > 0) {
            pdf_document* src = sources.value(page.source);
            if (!src) {
                mu::Document opened(ctx);
                mu::open_pdf(opened, page.source, mu::PasswordPolicy::refuse_for_text);
                src = opened.p;
                // Ownership moves to `sources`, so `opened` must not drop the document.
                opened.p = nullptr;
                sources.insert(page.source, src);
            }
            mu::guarded(ctx, failed, [&] { pdf_graft_mapped_page(ctx, graft.p, -1, src, page.page_number - 1); });
        } else {
            const PagePicture picture = page_picture(page);
            // Converts the page from pixels to points, e.g. 2480 px at 300 dpi gives 595.2 pt.
            const double w_pt = page.size.width() * 72.0 / page.dpi;
            const double h_pt = page.size.height() * 72.0 / page.dpi;
            // The cm scales the image's unit square to the full page.
            const QByteArray contents = "q\n" + number(w_pt) + " 0 0 " + number(h_pt) + " 0 0 cm\n/Scan Do\nQ\n";
            mu::guarded(ctx, failed, [&] {
                fz_image* image = nullptr;
                if (!picture.jpeg.isEmpty()) {
                    fz_buffer* jb = fz_new_buffer_from_copied_data(
                        ctx, reinterpret_cast<const unsigned char*>(picture.jpeg.constData()),
                        size_t(picture.jpeg.size()));
                    image = fz_new_image_from_buffer(ctx, jb);
                    fz_drop_buffer(ctx, jb);
                } else {
                    // The pixmap has no alpha. Rows are copied one by one, width × 3 bytes each,
                    // because the QImage's padded row length and the pixmap's stride can differ.
                    fz_pixmap* pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), picture.pixels.width(),
                                                   picture.pixels.height(), nullptr, 0);
                    unsigned char* samples = fz_pixmap_samples(ctx, pix);
                    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
                    for (int y = 0; y < picture.pixels.height(); ++y)
                        memcpy(samples + y * stride, picture.pixels.constScanLine(y),
                               size_t(picture.pixels.width()) * 3);
                    image = fz_new_image_from_pixmap(ctx, pix, nullptr);
                    fz_drop_pixmap(ctx, pix);
                }
                pdf_obj* image_ref = pdf_add_image(ctx, out.p, image);
                fz_drop_image(ctx, image);
                pdf_obj* resources = pdf_new_dict(ctx, out.p, 2);
                pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
                pdf_dict_puts_drop(ctx, xobjects, "Scan", image_ref);
                fz_buffer* content = fz_new_buffer_from_copied_data(
                    ctx, reinterpret_cast<const unsigned char*>(contents.constData()), size_t(contents.size()));
                pdf_obj* page_obj =
                    pdf_add_page(ctx, out.p, fz_make_rect(0, 0, float(w_pt), float(h_pt)), 0, resources, content);
                fz_drop_buffer(ctx, content);
                pdf_drop_obj(ctx, resources);
                pdf_insert_page(ctx, out.p, -1, page_obj);
                pdf_drop_obj(ctx, page_obj);
            });
        }
        // A page with no read lines keeps only its picture or copied content.
        if (page.lines.isEmpty())
            continue;

        // The page's own coordinates: rendered pixels -> device points (y down) -> PDF user space.
        fz_matrix ctm = fz_identity;
        fz_rect bound = fz_empty_rect;
        mu::Page loaded(ctx);
        mu::guarded(ctx, failed, [&] {
            // `index` equals the output page count, because each iteration appends exactly one
            // page. The ctm maps user space to device points (y down).
            loaded.p = fz_load_page(ctx, &out.p->super, index);
            fz_rect mediabox;
            pdf_page_transform(ctx, reinterpret_cast<pdf_page*>(loaded.p), &mediabox, &ctm);
            bound = fz_bound_page(ctx, loaded.p);
        });
        // The loaded page is released before its object is edited below.
        loaded.reset();
        // Picture pages map pixels at dpi to points, then offset by the page's origin: at 300 dpi,
        // pixel 300 lands at 72 pt.
        QTransform to_device = QTransform::fromScale(72.0 / page.dpi, 72.0 / page.dpi);
        to_device = to_device * QTransform::fromTranslate(bound.x0, bound.y0);
        if (page.page_number > 0) {
            // The page was rendered from its visible rectangle: scale the picture onto it exactly.
            const double sx = (bound.x1 - bound.x0) / std::max(1, page.size.width());
            const double sy = (bound.y1 - bound.y0) / std::max(1, page.size.height());
            to_device = QTransform::fromScale(sx, sy) * QTransform::fromTranslate(bound.x0, bound.y0);
        }
        // The inverted ctm takes device points back to user space for each glyph's Tm.
        const QByteArray text = page_text_stream(page, to_device, fz_invert_matrix(ctm));
        mu::guarded(ctx, failed, [&] {
            pdf_obj* page_obj = pdf_lookup_page_obj(ctx, out.p, index);
            // Resources of its own (a copy of inherited ones) with the text font added.
            pdf_obj* resources = pdf_dict_get(ctx, page_obj, PDF_NAME(Resources));
            // Resources inherited from the page tree are copied onto this page, so adding the font
            // does not change the inherited dictionary.
            if (!resources) {
                pdf_obj* inherited = pdf_dict_get_inheritable(ctx, page_obj, PDF_NAME(Resources));
                resources = inherited ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, out.p, 2);
                pdf_dict_put_drop(ctx, page_obj, PDF_NAME(Resources), resources);
            }
            pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
            if (!fonts)
                fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
            // pdf_dict_puts takes its own reference, since `font` stays owned here for the
            // following pages.
            pdf_dict_puts(ctx, fonts, FONT_KEY, font.p);
            // Contents: the page's own drawing inside q ... Q (whatever state it leaves), then the text.
            fz_buffer* open = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("q\n"), 2);
            pdf_obj* open_ref = pdf_add_stream(ctx, out.p, open, nullptr, 0);
            fz_drop_buffer(ctx, open);
            fz_buffer* tb = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
            pdf_obj* text_ref = pdf_add_stream(ctx, out.p, tb, nullptr, 0);
            fz_drop_buffer(ctx, tb);
            fz_buffer* close = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("Q\n"), 2);
            pdf_obj* close_ref = pdf_add_stream(ctx, out.p, close, nullptr, 0);
            fz_drop_buffer(ctx, close);
            pdf_obj* old = pdf_dict_get(ctx, page_obj, PDF_NAME(Contents));
            pdf_obj* contents = pdf_new_array(ctx, out.p, 4);
            pdf_array_push_drop(ctx, contents, open_ref);
            // The old Contents may be a single stream or an array; array entries are copied in
            // order.
            if (pdf_is_array(ctx, old)) {
                for (int k = 0; k < pdf_array_len(ctx, old); ++k)
                    pdf_array_push(ctx, contents, pdf_array_get(ctx, old, k));
            } else if (old) {
                pdf_array_push(ctx, contents, old);
            }
            pdf_array_push_drop(ctx, contents, close_ref);
            pdf_array_push_drop(ctx, contents, text_ref);
            pdf_dict_put_drop(ctx, page_obj, PDF_NAME(Contents), contents);
        });
    }
    // A final report with the index equal to the total marks completion before saving.
    callbacks.report(pages.size(), pages.size(), QString());
    mu::save_pdf(ctx, out.p, out_path);
    return out_path;
}

} // namespace tavindo
