#pragma once
// The colour palette, corner radii and colour helpers of the single light theme.

#include "common/letter_paper.h"

#include <QString>

namespace tavindo {

constexpr int R_XS = 8;
constexpr int R_SM = 12;
constexpr int R_MD = 16;
constexpr int R_LG = 22;
constexpr int R_XL = 30;
constexpr int R_FULL = 999;

struct Palette {
    QString name;
    QString primary, on_primary, primary_container, on_primary_container;
    QString secondary, on_secondary, secondary_container, on_secondary_container;
    QString tertiary, on_tertiary, tertiary_container, on_tertiary_container;
    QString error, on_error, error_container, on_error_container;
    QString success, success_container, on_success_container;
    QString warning, warning_container, on_warning_container;
    QString info_container, on_info_container;
    QString surface, on_surface, surface_variant, on_surface_variant;
    QString surface_lowest, surface_low, surface_container, surface_high, surface_highest;
    QString inverse_surface, inverse_on_surface;
    QString outline, outline_variant;
    QString gradient_start, gradient_end;
};

extern const Palette LIGHT_PALETTE;

// base + (overlay - base) * clamp(ratio, 0, 1) per channel, halves to even; "#RRGGBB" upper case.
QString mix(const QString& base, const QString& overlay, double ratio);
// "rgba(r, g, b, a)" with alpha clamped to 0..1 and three decimals.
QString with_alpha(const QString& colour, double alpha);

} // namespace tavindo
