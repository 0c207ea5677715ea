/*
 * Holds the program's look in two globals, APP_FONT_FAMILY and THEME, and pushes it onto the
 * running application. load_app_font() fixes the font family at start-up. set_font_percent()
 * clamps a new scale and calls apply(). apply() installs one placeholder-tint event filter,
 * refreshes its colour from the palette and sets the stylesheet built from the palette and family,
 * scaled by font_percent. app_font() and diff_document() read the same globals, so they follow
 * whatever family and scale are current.
 */
#include "kit/theme/theme.h"
#include "common/html_escape.h"
#include "common/locations.h"
#include "kit/theme/app_look.h"
#include <QFileInfo>
#include <QFontDatabase>

#include "kit/theme/stylesheet.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>
#include <algorithm>
#include <cmath>

namespace tavindo {

QString APP_FONT_FAMILY = QStringLiteral("Tahoma");
ThemeManager THEME;

bool install_qt_translations() {
    // Once a translator is installed, every later call returns true without loading again. With no
    // application instance the call returns false and installs nothing.
    static QTranslator* installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return installed != nullptr;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // qtbase_fa is tried first and qt_fa second. If neither loads, the translator is deleted here
    // rather than left parented to the application.
    if (!translator->load(QStringLiteral("qtbase_fa"), dir) && !translator->load(QStringLiteral("qt_fa"), dir)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

void ThemeManager::set_font_percent(int percent) {
    // A value such as 200 becomes 170. An unchanged value returns early, so the stylesheet is not
    // rebuilt and re-set.
    percent = std::clamp(percent, 70, 170);
    if (percent == font_percent)
        return;
    font_percent = percent;
    apply();
}

QString ThemeManager::stylesheet() const {
    return scale_stylesheet_fonts(build_stylesheet(p, APP_FONT_FAMILY), font_percent);
}

namespace {
// Placeholder text clearly lighter than typed text. The style sheet has no rule for it and its "color" gives the
// placeholder the typed text's colour each time it polishes a text box, so the tint follows every polish.
class PlaceholderTint : public QObject {
public:
    QColor colour;
    explicit PlaceholderTint(QObject* parent) : QObject(parent) {}
    // Installed on the application, this filter sees events for every object but acts only on line
    // and text edits. It writes the palette only when the active placeholder colour differs, so
    // the PaletteChange that setPalette sends back does nothing the second time. It returns false
    // so the widget still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t == QEvent::Polish || t == QEvent::PaletteChange || t == QEvent::Show || t == QEvent::StyleChange ||
             t == QEvent::FocusIn || t == QEvent::FocusOut) &&
            (qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched) ||
             qobject_cast<QPlainTextEdit*>(watched))) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->palette().color(QPalette::Active, QPalette::PlaceholderText) != colour) {
                QPalette palette = widget->palette();
                for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    palette.setColor(group, QPalette::PlaceholderText, colour);
                widget->setPalette(palette);
            }
        }
        return false;
    }
};
} // namespace

void ThemeManager::apply() const {
    // Without a QApplication, for example under a bare QCoreApplication, nothing is applied.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The filter is created once per process and parented to the application. Later calls only
        // update its colour.
        static PlaceholderTint* tint = nullptr;
        if (!tint) {
            tint = new PlaceholderTint(app);
            app->installEventFilter(tint);
        }
        tint->colour = QColor(p.outline);
        app->setStyleSheet(stylesheet());
    }
}

QFont app_font(double point_size) {
    // For example, 10 points at 125% gives 12.5, which nearbyint under the default rounding mode
    // takes to 12. 5 points at 100% is raised to the 7-point floor.
    const int size = std::max(7, int(std::nearbyint(point_size * THEME.font_percent / 100.0)));
    QFont font(APP_FONT_FAMILY);
    font.setPointSize(size);
    return font;
}

QString _html_escape(const QString& text) { return html_escape(text); }

QString diff_document(const QString& html_fragment) {
    // The family is escaped because it sits inside an attribute. The fragment is inserted as
    // given, so callers must escape any user text in it.
    return QStringLiteral(
               "<div dir=\"rtl\" style=\"font-family:'%1'; font-size:14px; line-height:1.9; color:%2;\">%3</div>")
        .arg(_html_escape(APP_FONT_FAMILY), THEME.p.on_surface, html_fragment);
}

QString fallback_font_family() {
    // Takes the families that support the Arabic writing system. DejaVu Sans is preferred, then
    // Noto Sans Arabic, then the first listed, and Tahoma when the list is empty.
    const QStringList families = QFontDatabase().families(QFontDatabase::Arabic);
    for (const QString& preferred : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic")}) {
        if (families.contains(preferred))
            return preferred;
    }
    return families.isEmpty() ? QStringLiteral("Tahoma") : families.first();
}

QString load_app_font() {
    QString first_family, regular_family;
    // The regular face's family wins. If only the bold face registers, its family is used. Missing
    // files, failed registrations and empty family lists are skipped.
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
    // The default Tahoma is replaced only when the system does not have it.
    if (APP_FONT_FAMILY == QLatin1String("Tahoma") && !QFontDatabase().families().contains(APP_FONT_FAMILY))
        APP_FONT_FAMILY = fallback_font_family();
    // Symbols the text font lacks (✉ ⚙ ✏ ℹ) come from the colour emoji font, not a monochrome one.
    const QString emoji = QStringLiteral("Noto Color Emoji");
    // The contains check keeps repeated calls from adding the same substitution twice.
    if (QFontDatabase().families().contains(emoji) && !QFont::substitutes(APP_FONT_FAMILY).contains(emoji))
        QFont::insertSubstitution(APP_FONT_FAMILY, emoji);
    return APP_FONT_FAMILY;
}

} // namespace tavindo
