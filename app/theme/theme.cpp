/*
 * Holds the global font family and theme object, and turns them into the application style sheet
 * and into fonts scaled by THEME.font_percent.
 */
#include "app/theme/theme.h"

#include "app/theme/stylesheet.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace tavindo {

QString APP_FONT_FAMILY = QStringLiteral("Tahoma");
ThemeManager THEME;

void ThemeManager::set_font_percent(int percent) {
    // Kept within 70 to 170 percent. Setting the current value again does not restyle the app.
    percent = std::clamp(percent, 70, 170);
    if (percent == font_percent)
        return;
    font_percent = percent;
    apply();
}

QString ThemeManager::stylesheet() const {
    return scale_stylesheet_fonts(build_stylesheet(p, APP_FONT_FAMILY), font_percent);
}

void ThemeManager::apply() const {
    // qobject_cast gives null before a QApplication exists or under a plain QCoreApplication, so
    // nothing is applied then.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(stylesheet());
}

QFont app_font(double point_size) {
    // For example, 10 pt at 130 percent gives 13, and 9 pt at 70 percent gives 6.3, which rounds
    // to 6 and is then raised to the floor of 7.
    const int size = std::max(7, int(std::nearbyint(point_size * THEME.font_percent / 100.0)));
    QFont font(APP_FONT_FAMILY);
    font.setPointSize(size);
    return font;
}

QString _html_escape(const QString& text) {
    QString s = text;
    // Ampersands are replaced first; replacing them after the others would turn &lt; into
    // &amp;lt;.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // HTML collapses runs of spaces, so each pair becomes a space followed by a non-breaking
    // space.
    s.replace(QLatin1String("  "), QLatin1String(" &nbsp;"));
    return s;
}

QString diff_document(const QString& html_fragment) {
    // The fragment is inserted unescaped, so callers pass ready HTML. The multi-argument arg fills
    // all three markers in a single pass.
    return QStringLiteral("<div dir=\"rtl\" style=\"font-family:'%1'; font-size:14px; line-height:1.9; color:%2;\">%3</div>")
        .arg(_html_escape(APP_FONT_FAMILY), THEME.p.on_surface, html_fragment);
}

} // namespace tavindo
