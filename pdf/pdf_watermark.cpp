// Text watermarks: the text is drawn by Qt (Persian joined and right to left) into a transparent picture,
// which is placed on each chosen page in the page's visible space, so it stands upright on rotated pages.
#include "pdf/mupdf_support.h"

#include "common/locations.h"
#include "common/output_files.h"
#include "common/digits.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace tavindo {

namespace {

// Loads the bundled font once per process, even across threads, and caches its family name; if the
// font cannot be added or reports no family, the plain family name is used instead.
QString watermark_family() {
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFont(resource_path(QStringLiteral("fonts/Vazirmatn-Regular.ttf")));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        family = families.isEmpty() ? QStringLiteral("Vazirmatn") : families.first();
    });
    return family;
}

QString fa_number(int n) {
    return persianize_digits(QString::number(n));
}

} // namespace

// Maps a 0–100 opacity to an 8-bit alpha. For example, 50 gives 127.5, which rounds to 128, and
// 100 gives 255. Values of 0 or below come out as 8, so the stamp never becomes fully invisible.
int _pdf_watermark_alpha(int opacity) {
    return std::clamp(int(std::nearbyint(opacity * 255.0 / 100.0)), 8, 255);
}

// Renders the text as filled outlines on a transparent canvas, rotates it, and returns the result
// as PNG bytes. The picture is cropped to the rotated canvas, so its aspect ratio already includes
// the angle.
QByteArray _pdf_watermark_stamp(const QString& text, double angle, int size, PdfRgb color, int opacity) {
    // Font lookup and painting need a QGuiApplication. A bare QCoreApplication, or no application
    // at all, is refused with a UserError.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw UserError(QStringLiteral("برای کشیدن متن واترمارک، برنامه باید با بخش گرافیکی Qt اجرا شود."));
    size = std::clamp(size, 1, 2000);
    QFont font(watermark_family());
    font.setPixelSize(size);
    QPainterPath path;
    // Outlines are laid out by Qt's text shaping, so joined and right-to-left scripts come out in
    // display order.
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    const double w = std::max(1.0, box.width()), h = std::max(1.0, box.height());
    // Pads the text box by one font size in total. The painter later shifts the text by size/2,
    // which is integer division: for size 51 that leaves 25 units on the left and 26 on the right.
    const QRectF canvas(0, 0, std::ceil(w + size), std::ceil(h + size));
    QTransform rotation;
    // Full turns such as 360 or 720 leave the transform as identity, so no rotation is applied.
    const double turn = std::fmod(angle, 360.0);
    if (turn != 0)
        rotation.rotate(-angle); // counter-clockwise as seen on the page (y grows downwards)
    // The bounding box of the rotated canvas. Its top-left can be negative, which is why the
    // painter first translates by minus that corner.
    const QRectF rotated = rotation.mapRect(canvas);
    QImage image(std::max(1, int(std::ceil(rotated.width()))), std::max(1, int(std::ceil(rotated.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw UserError(QStringLiteral("واترمارک در این اندازه ساخته نمی\u200cشود؛ اندازه کوچک\u200cتری انتخاب کنید."));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-rotated.topLeft());
        painter.setTransform(rotation, true);
        painter.translate(size / 2 - box.left(), size / 2 - box.top());
        painter.fillPath(path, QColor(std::clamp(color.r, 0, 255), std::clamp(color.g, 0, 255),
                                      std::clamp(color.b, 0, 255), _pdf_watermark_alpha(opacity)));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw UserError(QStringLiteral("تصویر واترمارک ساخته نشد."));
    return png;
}

// Returns the target rectangles, in visible page space, for a position name; unknown names fall
// back to the centred box. On a 600×800 page at the origin, the inset is 84 by 112, so the centre
// box is (84,112)–(516,688) and the upper band is (84,44.8)–(516,224).
QList<QRectF> _pdf_watermark_rects(const QRectF& page, const QString& position) {
    const double x0 = page.left(), y0 = page.top(), x1 = page.right(), y1 = page.bottom();
    const double W = page.width(), H = page.height(), ix = 0.14 * W, iy = 0.14 * H;
    auto rect = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    if (position == QStringLiteral("بالای صفحه"))
        return {rect(x0 + ix, y0 + 0.4 * iy, x1 - ix, y0 + 0.28 * H)};
    if (position == QStringLiteral("پایین صفحه"))
        return {rect(x0 + ix, y1 - 0.28 * H, x1 - ix, y1 - 0.4 * iy)};
    // The fourth entry of PDF_WATERMARK_POSITIONS produces a grid of two columns by three rows. On
    // that 600×800 page, each cell is 252×224 and is inset by 8% of the cell size (12 and about
    // 10.67).
    if (position == PDF_WATERMARK_POSITIONS().value(3)) {
        QList<QRectF> cells;
        for (int c = 0; c < 2; ++c) {
            for (int r = 0; r < 3; ++r)
                cells.append(
                    QRectF(x0 + c * W / 2 + 0.08 * W / 2, y0 + r * H / 3 + 0.08 * H / 3, 0.84 * W / 2, 0.84 * H / 3));
        }
        return cells;
    }
    return {rect(x0 + ix, y0 + iy, x1 - ix, y1 - iy)};
}

namespace {

struct Placement {
    // The six numbers map the image's unit square into the page's own coordinates, in the form
    // used by the PDF cm operator.
    float a, b, c, d, e, f; // image matrix in the page's own (unrotated, y up) space
};

// Appends "draw the stamp with each matrix" to the page, with the old content wrapped in q … Q so a
// content stream that leaves its state changed cannot move the stamp. Runs inside a guarded body.
void stamp_page(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* image_ref, const Placement* places,
                int count) {
    // Resources may come from a parent node. In that case the same dictionary is also set directly
    // on the page, so the XObject added below is found through the page itself.
    pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    if (!resources)
        resources = pdf_dict_put_dict(ctx, page, PDF_NAME(Resources), 1);
    else if (!pdf_dict_get(ctx, page, PDF_NAME(Resources)))
        pdf_dict_put(ctx, page, PDF_NAME(Resources), resources);
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    if (!xobjects)
        xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
    char name[32];
    // Picks the first TavWm<n> name that is either free or already refers to this same image
    // object. Pages that share one resources dictionary therefore reuse a single name instead of
    // growing new ones.
    for (int n = 0;; ++n) {
        fz_snprintf(name, sizeof name, "TavWm%d", n);
        pdf_obj* existing = pdf_dict_gets(ctx, xobjects, name);
        if (!existing || (pdf_is_indirect(ctx, existing) && pdf_to_num(ctx, existing) == pdf_to_num(ctx, image_ref)))
            break;
    }
    pdf_dict_puts(ctx, xobjects, name, image_ref);

    fz_buffer* before = fz_new_buffer(ctx, 8);
    fz_buffer* after = fz_new_buffer(ctx, 256);
    // The before stream only saves the graphics state. The after stream restores it and then draws
    // each placement inside its own q … Q pair.
    fz_append_string(ctx, before, "q\n");
    fz_append_string(ctx, after, "Q\n");
    for (int i = 0; i < count; ++i)
        fz_append_printf(ctx, after, "q %g %g %g %g %g %g cm /%s Do Q\n", places[i].a, places[i].b, places[i].c,
                         places[i].d, places[i].e, places[i].f, name);
    // pdf_add_stream returns references that the array takes over through push_drop.
    pdf_obj* before_ref = pdf_add_stream(ctx, doc, before, nullptr, 0);
    pdf_obj* after_ref = pdf_add_stream(ctx, doc, after, nullptr, 0);
    fz_drop_buffer(ctx, before);
    fz_drop_buffer(ctx, after);

    pdf_obj* old = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    pdf_obj* contents = pdf_new_array(ctx, doc, 4);
    pdf_array_push_drop(ctx, contents, before_ref);
    // Existing content, whether a single stream or an array of streams, is spliced in its original
    // order between the two new streams.
    if (pdf_is_array(ctx, old)) {
        for (int i = 0; i < pdf_array_len(ctx, old); ++i)
            pdf_array_push(ctx, contents, pdf_array_get(ctx, old, i));
    } else if (old) {
        pdf_array_push(ctx, contents, old);
    }
    pdf_array_push_drop(ctx, contents, after_ref);
    pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), contents);
}

} // namespace

// Writes a copy of the PDF with the stamp on the chosen pages and returns the path actually
// written. That path may differ from out_path so that an existing file is not replaced.
QString watermark_pdf(const QString& path, const QString& out_path, const QString& text, const QList<int>& pages,
                      double angle, int size, PdfRgb color, int opacity, const QString& position,
                      const PdfCallbacks& callbacks) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw UserError(QStringLiteral("متن واترمارک را وارد کنید"));
    ensure_not_input(out_path, {path});
    const QByteArray png = _pdf_watermark_stamp(trimmed, angle, size, color, opacity);
    const QImage stamp_image = QImage::fromData(png, "png");
    // The pixel size of the decoded PNG sets the aspect ratio used for fitting. The minimum of 1
    // keeps the division below finite.
    const double iw = std::max(1, stamp_image.width()), ih = std::max(1, stamp_image.height());

    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::refuse_for_edit);
    const int total = mu::page_count(ctx, doc.p, path);
    std::vector<int> wanted;
    // An empty page list means every page. Otherwise, out-of-range numbers are dropped and the
    // rest are sorted and de-duplicated: with 5 pages, {3,1,3,99} becomes {1,3}.
    if (pages.isEmpty()) {
        for (int n = 1; n <= total; ++n)
            wanted.push_back(n);
    } else {
        for (int n : pages) {
            if (n >= 1 && n <= total)
                wanted.push_back(n);
        }
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    }
    if (wanted.empty())
        throw UserError(QStringLiteral("هیچ صفحه\u200cای برای واترمارک انتخاب نشده است"));

    // The picture is stored once and shared by every page.
    mu::Object image_ref(ctx);
    {
        mu::Buffer buffer(ctx);
        mu::Image image(ctx);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(png.constData());
        const size_t length = size_t(png.size());
        mu::guarded(ctx, QStringLiteral("تصویر واترمارک به فایل افزوده نشد"), [&] {
            buffer.p = fz_new_buffer_from_copied_data(ctx, data, length);
            image.p = fz_new_image_from_buffer(ctx, buffer.p);
            image_ref.p = pdf_add_image(ctx, doc.p, image.p);
        });
    }

    const int count = int(wanted.size());
    std::vector<Placement> places;
    for (int i = 0; i < count; ++i) {
        const int n = wanted[size_t(i)];
        // Cancellation is checked before each page. Throwing here leaves nothing on disk, because
        // the document is only saved at the end.
        if (callbacks.stop_requested())
            throw PdfCancelled(QStringLiteral("لغو شد — واترمارک روی %1 از %2 صفحه گذاشته شده بود؛ فایلی ساخته نشد.")
                                   .arg(fa_number(i), fa_number(count)));
        callbacks.report(i, count, QStringLiteral("صفحه %1").arg(fa_number(n)));
        fz_matrix ctm = fz_identity;
        fz_rect box = fz_empty_rect;
        pdf_obj* page_obj = nullptr;
        mu::guarded(ctx, QStringLiteral("صفحه %1 خوانده نشد").arg(fa_number(n)), [&] {
            page_obj = pdf_lookup_page_obj(ctx, doc.p, n - 1);
            fz_rect mediabox;
            // ctm maps page space to the visible, rotated, y-down space. Rectangles are therefore
            // chosen on the upright view, and to_pdf maps them back.
            pdf_page_obj_transform(ctx, page_obj, &mediabox, &ctm);
            box = fz_transform_rect(mediabox, ctm);
        });
        const fz_matrix to_pdf = fz_invert_matrix(ctm);
        places.clear();
        const QRectF visible(QPointF(box.x0, box.y0), QPointF(box.x1, box.y1));
        for (const QRectF& r : _pdf_watermark_rects(visible.normalized(), position)) {
            // Fits the picture inside the rectangle, keeping its aspect ratio. For a 200×100
            // picture in a 432×576 box, the scale is 2.16, the size 432×216, and it sits at x=84,
            // y=292. Zero-size or NaN scales are skipped.
            const double scale = std::min(r.width() / iw, r.height() / ih);
            if (!(scale > 0))
                continue;
            const double dw = iw * scale, dh = ih * scale;
            const double x = r.left() + (r.width() - dw) / 2, y = r.top() + (r.height() - dh) / 2;
            // Unit square of the picture (y up) -> top-left origin -> visible rectangle -> page space.
            const fz_matrix flip = fz_make_matrix(1, 0, 0, -1, 0, 1);
            const fz_matrix shown = fz_make_matrix(float(dw), 0, 0, float(dh), float(x), float(y));
            // flip turns the picture's y-up unit square into y-down, shown scales and places it in
            // visible space, and to_pdf converts that into the page's own coordinates.
            const fz_matrix m = fz_concat(fz_concat(flip, shown), to_pdf);
            places.push_back({m.a, m.b, m.c, m.d, m.e, m.f});
        }
        const Placement* list = places.data();
        const int list_count = int(places.size());
        mu::guarded(ctx, QStringLiteral("واترمارک روی صفحه %1 گذاشته نشد").arg(fa_number(n)),
                    [&] { stamp_page(ctx, doc.p, page_obj, image_ref.p, list, list_count); });
    }
    // A final check lets a late cancel avoid saving, even though every page has already been
    // stamped in memory.
    if (callbacks.stop_requested())
        throw PdfCancelled(QStringLiteral("لغو شد — واترمارک روی هر %1 صفحه گذاشته شده بود ولی فایل ذخیره نشد.")
                               .arg(fa_number(count)));
    // The input path is checked again, both before and after a unique name is chosen, so the
    // chosen file is never one of the inputs.
    ensure_not_input(out_path, {path});
    const QString written = get_unique_path(out_path);
    ensure_not_input(written, {path});
    mu::save_pdf(ctx, doc.p, written);
    callbacks.report(count, count, QFileInfo(written).fileName());
    return written;
}

} // namespace tavindo
