/*
 * Small helpers that the image pages share: colour swatches, the choice of output format, and
 * writing batch output under names given in list order.
 */
#include "images/pages/image_page_util.h"

#include "common/jobs.h"
#include "common/output_files.h"
#include "images/image_ops.h"
#include "kit/theme/theme.h"

#include <QPushButton>

namespace tavindo {

QString color_code(const QColor& color) {
    // QColor::name gives lower-case hex, so toUpper is what turns (255, 128, 0) into "#FF8000"
    // rather than "#ff8000".
    return color.name(QColor::HexRgb).toUpper();
}

QPushButton* make_color_swatch(const QColor& color) {
    auto* swatch = new QPushButton;
    swatch->setFixedSize(38, 28);
    swatch->setCursor(Qt::PointingHandCursor);
    style_color_swatch(swatch, color);
    return swatch;
}

void style_color_swatch(QPushButton* swatch, const QColor& color) {
    swatch->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 8px; "
                                         "min-height: 0; min-width: 0; padding: 0; }")
                              .arg(color.name(QColor::HexRgb), THEME.p.outline));
    swatch->setToolTip(color_code(color));
}

QString chosen_format_key(const QString& combo_text, const QString& input_path) {
    // An empty combo text is treated like the same-format label, so both fall back to the input
    // file's own format.
    if (combo_text == SAME_FORMAT_LABEL || combo_text.isEmpty())
        return same_format_key(input_path);
    return image_format(combo_text).key;
}

QString write_named_in_list_order(const QByteArray& bytes, const std::function<QString()>& name) {
    // Only the naming waits on list order. The bytes, already encoded, are then written atomically
    // to the chosen path.
    const QString out = BatchJob::in_list_order(name);
    write_file_atomic(out, bytes);
    return out;
}

} // namespace tavindo
