#pragma once
// Small pieces shared by the image pages: colour swatches, colour conversions and the format combo.

#include "images/image.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;

namespace tavindo {

inline QColor to_qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}
inline Rgb to_rgb(const QColor& c) {
    return Rgb{c.red(), c.green(), c.blue()};
}
// "#RRGGBB", upper-case hexadecimal digits.
QString color_code(const QColor& color);

// A 38 × 28 swatch with a pointing-hand cursor.
QPushButton* make_color_swatch(const QColor& color);
// Background = the colour, 1-pixel border in the theme's outline colour, radius 8; tooltip = its code.
void style_color_swatch(QPushButton* swatch, const QColor& color);

// The label of the format combos' first entry.
inline const QString SAME_FORMAT_LABEL = QStringLiteral("همان فرمت اصلی");
// The format key a combo stands for: its text, or the same-format rule for `input_path`.
QString chosen_format_key(const QString& combo_text, const QString& input_path);

// For a batch handler: names an already encoded picture in list order (`name` runs after every earlier picture
// of the batch has been named or has failed, so which picture gets "name (1)" never depends on which finishes
// first) and writes it there. Returns the written path.
QString write_named_in_list_order(const QByteArray& bytes, const std::function<QString()>& name);

} // namespace tavindo
