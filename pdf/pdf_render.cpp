// Page count and pages to pictures.
#include "pdf/mupdf_support.h"
#include "pdf/page_image_writer.h"

#include "common/output_files.h"
#include "common/digits.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavindo {

namespace mu {

fz_rect visible_page_rect(fz_context* ctx, pdf_document* doc, int index) {
    Page page(ctx);
    fz_rect bounds = fz_empty_rect;
    guarded(ctx, QStringLiteral("صفحه %1 خوانده نشد").arg(persianize_digits(QString::number(index + 1))), [&] {
        page.p = fz_load_page(ctx, &doc->super, index);
        bounds = fz_bound_page(ctx, page.p);
    });
    return bounds;
}

QImage render_page(fz_context* ctx, pdf_document* doc, int index, double dpi, bool gray) {
    const QString page_label = persianize_digits(QString::number(index + 1));
    const float zoom = float(std::max(1.0, dpi) / 72.0);
    const fz_matrix ctm = fz_scale(zoom, zoom);
    Page page(ctx);
    fz_irect box = fz_empty_irect;
    guarded(ctx, QStringLiteral("صفحه %1 خوانده نشد").arg(page_label), [&] {
        page.p = fz_load_page(ctx, &doc->super, index);
        box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page.p), ctm));
    });
    const qint64 w = qint64(box.x1) - box.x0, h = qint64(box.y1) - box.y0;
    if (w <= 0 || h <= 0)
        throw UserError(QStringLiteral("صفحه %1 اندازه ندارد و تصویر نمی\u200cشود.").arg(page_label));
    if (w * h > PDF_MAX_RENDER_PIXELS)
        throw UserError(persianize_digits(QStringLiteral("صفحه %1 در وضوح %2 تصویری %3×%4 نقطه\u200cای می\u200cشود که "
                                                         "بیش از حد بزرگ است؛ وضوح کمتری انتخاب کنید.")
                                              .arg(index + 1)
                                              .arg(int(std::nearbyint(dpi)))
                                              .arg(w)
                                              .arg(h)));
    Pixmap pixmap(ctx);
    guarded(ctx, QStringLiteral("صفحه %1 تصویر نشد").arg(page_label), [&] {
        pixmap.p = fz_new_pixmap_from_page(ctx, page.p, ctm, gray ? fz_device_gray(ctx) : fz_device_rgb(ctx), 0);
    });
    const int pw = fz_pixmap_width(ctx, pixmap.p), ph = fz_pixmap_height(ctx, pixmap.p);
    const int stride = int(fz_pixmap_stride(ctx, pixmap.p));
    const unsigned char* samples = fz_pixmap_samples(ctx, pixmap.p);
    QImage image(pw, ph, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        throw UserError(QStringLiteral("برای تصویر صفحه %1 حافظه کافی نیست.").arg(page_label));
    const int row_bytes = pw * (gray ? 1 : 3);
    for (int y = 0; y < ph; ++y)
        std::memcpy(image.scanLine(y), samples + qint64(y) * stride, size_t(row_bytes));
    return image;
}

} // namespace mu

int pdf_page_count(const QString& path) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::refuse_plain);
    return mu::page_count(ctx, doc.p, path);
}

QStringList pdf_to_images(const QString& pdf_path, const QString& out_dir, const QList<int>& pages, int dpi,
                          const QString& fmt, int quality, bool grayscale, const PdfCallbacks& callbacks) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, pdf_path, mu::PasswordPolicy::refuse_plain);
    const int total = mu::page_count(ctx, doc.p, pdf_path);
    QList<int> wanted;
    for (int n : pages) {
        if (n >= 1 && n <= total)
            wanted.append(n);
    }
    const int largest = wanted.isEmpty() ? 1 : *std::max_element(wanted.begin(), wanted.end());
    const int digits = std::max(2, int(QString::number(largest).size()));
    const QString base = QFileInfo(pdf_path).completeBaseName();
    const QString extension = page_image_extension(fmt);
    const int effective_dpi = std::max(1, dpi);
    if (!make_folder(out_dir))
        throw UserError(QStringLiteral("پوشه خروجی %1 ساخته نشد.").arg(mu::quoted_name(out_dir)));

    QStringList written;
    for (int i = 0; i < wanted.size(); ++i) {
        if (callbacks.stop_requested())
            break;
        const int n = wanted[i];
        const QImage image = mu::render_page(ctx, doc.p, n - 1, effective_dpi, grayscale);
        const QString name =
            base + QStringLiteral("-صفحه") + QString::number(n).rightJustified(digits, QLatin1Char('0')) + extension;
        const QString path = get_unique_path(QDir(out_dir).filePath(name));
        ensure_not_input(path, {pdf_path});
        write_page_image(image, path, fmt, quality, effective_dpi);
        written.append(path);
        callbacks.report(i + 1, wanted.size(), QFileInfo(path).fileName());
    }
    return written;
}

} // namespace tavindo
