/*
 * Hands the letter code the application font family and the theme's primary colour.
 */
#include "letters/pages/letter_theme.h"

#include "kit/theme/theme.h"

namespace tavindo {

QString letter_app_font_family() {
    return APP_FONT_FAMILY;
}
QColor letter_primary_colour() {
    return QColor(THEME.p.primary);
}

} // namespace tavindo
