#include "kit/theme/theme.h"
#include <QFontDatabase>
#include <QFileInfo>
#include "common/locations.h"

#include "kit/theme/stylesheet.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace tavindo {

QString APP_FONT_FAMILY = QStringLiteral("Tahoma");
ThemeManager THEME;

void ThemeManager::set_font_percent(int percent) {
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
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(stylesheet());
}

QFont app_font(double point_size) {
    const int size = std::max(7, int(std::nearbyint(point_size * THEME.font_percent / 100.0)));
    QFont font(APP_FONT_FAMILY);
    font.setPointSize(size);
    return font;
}

QString _html_escape(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    s.replace(QLatin1String("  "), QLatin1String(" &nbsp;"));
    return s;
}

QString diff_document(const QString& html_fragment) {
    return QStringLiteral("<div dir=\"rtl\" style=\"font-family:'%1'; font-size:14px; line-height:1.9; color:%2;\">%3</div>")
        .arg(_html_escape(APP_FONT_FAMILY), THEME.p.on_surface, html_fragment);
}

QString fallback_font_family() {
    const QStringList families = QFontDatabase().families(QFontDatabase::Arabic);
    for (const QString& preferred : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic")}) {
        if (families.contains(preferred))
            return preferred;
    }
    return families.isEmpty() ? QStringLiteral("Tahoma") : families.first();
}

QString load_app_font() {
    QString first_family, regular_family;
    const std::pair<const char*, bool> files[] = {{"fonts/Vazirmatn-Regular.ttf", true},
                                                  {"fonts/Vazirmatn-Bold.ttf", false}};
    for (const auto& [name, regular] : files) {
        const QString path = resource_path(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        if (first_family.isEmpty())
            first_family = families.first();
        if (regular)
            regular_family = families.first();
    }
    APP_FONT_FAMILY = !regular_family.isEmpty() ? regular_family
                      : !first_family.isEmpty() ? first_family
                                                : QStringLiteral("Tahoma");
    if (APP_FONT_FAMILY == QLatin1String("Tahoma") && !QFontDatabase().families().contains(APP_FONT_FAMILY))
        APP_FONT_FAMILY = fallback_font_family();
    return APP_FONT_FAMILY;
}

} // namespace tavindo
