#pragma once
// The theme manager and the rich-text helpers of the program's themed views.

#include "kit/theme/palette.h"

#include <QFont>
#include <QString>

namespace tavindo {

// Family of the application font: "Tahoma" until load_app_font() replaces it at start-up.
extern QString APP_FONT_FAMILY;
// Registers the shipped Vazirmatn faces and returns (and stores in APP_FONT_FAMILY) the family to use.
QString load_app_font();
// Family used when the shipped font is missing: one fontconfig resolves for Arabic script.
QString fallback_font_family();
constexpr int UI_SCALE_DEFAULT = 100;

class ThemeManager {
public:
    const Palette& p = LIGHT_PALETTE;
    int font_percent = UI_SCALE_DEFAULT;

    // Clamps to 70..170; does nothing when unchanged; otherwise stores and applies.
    void set_font_percent(int percent);
    // Sets the scaled stylesheet on the running application.
    void apply() const;
    QString stylesheet() const;
};

extern ThemeManager THEME;

// APP_FONT_FAMILY at max(7, round(point_size * font_percent / 100)) points (halves to even).
QFont app_font(double point_size);

// Escaping for user text placed in the program's rich-text views.
QString _html_escape(const QString& text);
// The themed right-to-left frame of those views.
QString diff_document(const QString& html_fragment);

} // namespace tavindo
