#pragma once

#include "kit/theme/palette.h"

namespace tavindo {

// The application stylesheet: base, buttons, inputs, containers and extra rules, in that order.
QString build_stylesheet(const Palette& p, const QString& font_family);
// Scales every "font-size: Npx" by percent/100 (clamped 70..170), at least 8 px, halves to even.
QString scale_stylesheet_fonts(const QString& stylesheet, int percent);

} // namespace tavindo
