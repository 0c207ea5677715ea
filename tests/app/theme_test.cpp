/*
 * Checks the theme helpers: colour mixing and alpha strings, font-size scaling of style sheets and
 * the clamped font percent, HTML escaping for diff documents, glyph images cached on disk under an
 * MD5 of their key, rounded button drawing, text box fonts and placeholder colour, and Qt's own
 * translations. Tests that change THEME.font_percent save it first and restore it at the end,
 * because THEME is shared by every later test.
 */
#include "common/locations.h"
#include "kit/theme/app_look.h"
#include "kit/theme/glyphs.h"
#include "kit/theme/stylesheet.h"
#include "kit/theme/theme.h"
#include "kit/widgets/kit.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

// Hex input in either case comes out upper case, and with_alpha clamps alpha to 1 and prints three
// decimals.
TEST(Theme, MixAndAlpha) {
    EXPECT_EQ(mix("#000000", "#FFFFFF", 0.5), QStringLiteral("#808080"));  // 127.5 -> 128 (even)
    EXPECT_EQ(mix("#000000", "#020202", 0.25), QStringLiteral("#000000")); // 0.5 -> 0 (even)
    EXPECT_EQ(mix("#5A54D8", "#FFFFFF", 2.0), QStringLiteral("#FFFFFF"));  // ratio clamped
    EXPECT_EQ(mix("#5a54d8", "#FFFFFF", -1), QStringLiteral("#5A54D8"));
    EXPECT_EQ(with_alpha(LIGHT_PALETTE.primary, 0.1), QStringLiteral("rgba(90, 84, 216, 0.100)"));
    EXPECT_EQ(with_alpha("#000000", 3), QStringLiteral("rgba(0, 0, 0, 1.000)"));
}

// At 100% the text comes back unchanged, spacing included; other percents round each px size and
// normalise the space after the colon. 25 at 90% is 22.5 and gives 22, rounding half to even; 11
// at 70% is 7.7 and gives 8; 500% is held at 170%, so 10 gives 17.
TEST(Theme, FontScaling) {
    const QString css = "a { font-size: 25px; } b { font-size:11px; } c { font-size:  14px; }";
    EXPECT_EQ(scale_stylesheet_fonts(css, 100), css);
    EXPECT_EQ(scale_stylesheet_fonts(css, 90),
              QStringLiteral("a { font-size: 22px; } b { font-size: 10px; } c { font-size: 13px; }"));
    EXPECT_EQ(scale_stylesheet_fonts("x { font-size: 11px; }", 70), QStringLiteral("x { font-size: 8px; }"));
    EXPECT_EQ(scale_stylesheet_fonts("x { font-size: 10px; }", 500), QStringLiteral("x { font-size: 17px; }"));
    // Every size in the built stylesheet is in pixels, so scaling reaches all of them.
    const QString built = build_stylesheet(LIGHT_PALETTE, "Vazirmatn");
    // A pt size would escape the px scaling, and the next checks show placeholders were filled
    // with computed colours and none were left behind.
    EXPECT_FALSE(built.contains("pt;"));
    EXPECT_TRUE(built.contains("QPushButton#Filled:hover { background: " + mix("#5A54D8", "#FFFFFF", 0.12)));
    EXPECT_FALSE(built.contains('{' + QStringLiteral("primary}")));
    EXPECT_FALSE(built.contains("@"));
}

TEST(Theme, FontPercentIsClampedAndAppFontScales) {
    const int saved = THEME.font_percent;
    // Requests above 170 are clamped to 170. At 130%, 12 pt becomes 15.6 and rounds to 16; at 70%,
    // 5 pt would be 3.5 yet comes out 7, so tiny sizes are raised.
    THEME.set_font_percent(200);
    EXPECT_EQ(THEME.font_percent, 170);
    THEME.set_font_percent(130);
    EXPECT_EQ(app_font(12).pointSize(), 16); // 15.6
    THEME.set_font_percent(70);
    EXPECT_EQ(app_font(5).pointSize(), 7);
    THEME.set_font_percent(saved);
}

TEST(Theme, HtmlEscape) {
    // Runs of spaces alternate a plain space and &nbsp; so HTML keeps their width instead of
    // collapsing them, and newlines become <br>.
    EXPECT_EQ(_html_escape("a<b>&c\nd"), QStringLiteral("a&lt;b&gt;&amp;c<br>d"));
    EXPECT_EQ(_html_escape("a   b"), QStringLiteral("a &nbsp; b"));
    EXPECT_EQ(_html_escape("    "), QStringLiteral(" &nbsp; &nbsp;"));
    const QString doc = diff_document("x");
    EXPECT_TRUE(doc.contains("dir=\"rtl\""));
    EXPECT_TRUE(doc.contains(LIGHT_PALETTE.on_surface));
}

TEST(Theme, GlyphFilesAreNamedByTheKeyDigest) {
    // The file name is the MD5 of a key built from a version prefix, the glyph name, the colour
    // and the size; a 2x image twice the size sits beside it, and a removed file is drawn again at
    // the same path.
    const QString path = glyph_path("down", "#47464F", 16);
    ASSERT_FALSE(path.isEmpty());
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash("v2-down-#47464F-16", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(QFileInfo(path).fileName(), md5 + ".png");
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(path).path() + "/" + md5 + "@2x.png"));
    EXPECT_EQ(QImage(path).size(), QSize(16, 16));
    EXPECT_EQ(QImage(QFileInfo(path).path() + "/" + md5 + "@2x.png").size(), QSize(32, 32));
    // Deleted files are drawn again.
    QFile::remove(path);
    EXPECT_EQ(glyph_path("down", "#47464F", 16), path);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Rounded buttons stay rounded at the smallest text size: Qt draws no rounding at all once the radius passes
// half the height.
TEST(Theme, PillButtonsKeepTheirRoundingAtEveryHeight) {
    const int saved = THEME.font_percent;
    for (int percent : {70, 100, 170}) {
        THEME.set_font_percent(percent);
        for (ButtonKind kind : {ButtonKind::Filled, ButtonKind::Tonal, ButtonKind::Success, ButtonKind::Fab}) {
            QWidget host;
            QPushButton* button = make_button(QStringLiteral("ذخیره"), kind);
            button->setParent(&host);
            button->move(10, 10);
            button->resize(button->sizeHint());
            host.resize(button->width() + 20, button->height() + 20);
            host.show();
            test::settle(5);
            // The host's picture: a widget's own grab fills its whole rectangle with its background.
            const QImage image = host.grab().toImage();
            // (11, 11) lies just inside the button's top-left corner; when rounding is drawn it
            // shows the host background, unlike the button fill at the top middle.
            const QRgb corner = image.pixel(11, 11), middle = image.pixel(10 + button->width() / 2, 12);
            EXPECT_NE(corner, middle) << "square corners at " << percent << "% for kind " << int(kind) << ", height "
                                      << button->height();
        }
    }
    THEME.set_font_percent(saved);
}

TEST(Theme, TextBoxesUseTheAppFontAndMutedPlaceholders) {
    QTextEdit edit;
    use_app_font(&edit, 12);
    // ensurePolished applies the style sheet, so the font and palette checked below are the ones
    // the widget will use.
    edit.ensurePolished();
    EXPECT_EQ(edit.font().pointSize(), app_font(12).pointSize());
    QLineEdit line;
    line.ensurePolished();
    EXPECT_NE(line.palette().color(QPalette::PlaceholderText), line.palette().color(QPalette::Text));
    EXPECT_EQ(line.palette().color(QPalette::PlaceholderText), QColor(THEME.p.outline));
}

TEST(Theme, QtTextsArePersian) {
    // Once the translations are installed, Qt's own strings, such as dialog button texts, come
    // back translated.
    EXPECT_TRUE(install_qt_translations());
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
