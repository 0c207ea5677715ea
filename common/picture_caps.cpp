/*
 * Turns the size a picture declares into an empty string, when it may be decoded, or a Persian
 * reason, so callers can refuse it before decoding. The checks run in order: sides, then pixel
 * count, then decoded bytes.
 */
#include "common/picture_caps.h"

#include "common/digits.h"

#include <algorithm>

namespace tavindo {

QString picture_size_problem(qint64 width, qint64 height, int bands, int bytes_per_sample) {
    const QString size = persianize_digits(QStringLiteral("%1×%2").arg(width).arg(height));
    if (width <= 0 || height <= 0)
        return QStringLiteral("اندازه تصویر (%1 پیکسل) معتبر نیست").arg(size);
    // Each side is tested alone first, so the product cannot overflow: two sides of at most 2e8
    // multiply to at most 4e16. For example 20000×10000 = 2e8 passes.
    if (width > PICTURE_MAX_PIXELS || height > PICTURE_MAX_PIXELS || width * height > PICTURE_MAX_PIXELS)
        return QStringLiteral("تصویر با %1 پیکسل بزرگ‌تر از حد ۲۰۰ مگاپیکسل است و باز نمی‌شود").arg(size);
    // Zero or negative bands and sample sizes count as 1. For example 2e8 pixels × 4 × 1 = 8e8
    // bytes equals the limit and passes; at 2 bytes per sample it is 1.6e9 and is refused.
    const qint64 bytes = width * height * std::max(1, bands) * std::max(1, bytes_per_sample);
    if (bytes > PICTURE_MAX_BYTES)
        return QStringLiteral("تصویر %1 پیکسلی با این عمق رنگ در حافظه %2 مگابایت می‌شود؛ بیشترین اندازه %3 "
                              "مگابایت است و باز نمی‌شود")
            .arg(size, persianize_digits(QString::number(bytes / (1024 * 1024))),
                 persianize_digits(QString::number(PICTURE_MAX_BYTES / (1024 * 1024))));
    return {};
}

} // namespace tavindo
