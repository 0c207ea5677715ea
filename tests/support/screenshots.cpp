// Renders the window in known states to PNG files: tavindo-screenshots [--size WxH] OUT_DIR [SCENE...]
#include "app/main_window.h"
#include "app/startup.h"
#include "kit/widgets/dialogs.h"
#include "images/image_ops.h"
#include "images/pages/collage_tool_page.h"
#include "images/pages/image_adjust_dialog.h"
#include "images/pages/image_adjust_tool_page.h"
#include "images/pages/image_convert_tool_page.h"
#include "images/pages/image_dialogs.h"
#include "images/pages/image_format_tool_page.h"
#include "security/pages/qr_generator_tool_page.h"
#include "tests/support/page_helpers.h"
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include "app/settings_page.h"
#include "analysis/pages/ai_check_page.h"
#include "common/unicode.h"
#include "app/toolbox_page.h"
#include "files/pages/batch_rename_tool_page.h"
#include "files/pages/organize_tool_page.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "persian/pages/finglish_tool_page.h"
#include "kit/widgets/feedback.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pages/pdf_to_image_tool_page.h"
#include "pdf/pages/images_to_pdf_tool_page.h"
#include "pdf/pages/pdf_compress_tool_page.h"
#include "pdf/pages/word_to_pdf_tool_page.h"
#include "pdf/pages/pdf_merge_tool_page.h"
#include "pdf/pages/pdf_pages_tool_page.h"
#include "pdf/pages/pdf_text_tool_page.h"
#include "pdf/pages/pdf_password_tool_page.h"
#include "pdf/pages/pdf_watermark_tool_page.h"
#include "pdf/pdf_ops.h"
#include "kit/theme/theme.h"
#include "letters/pages/letter_page.h"
#include "kit/widgets/bidi_text.h"
#include "kit/widgets/files.h"
#include "kit/jobs/jobs.h"
#include <QDateTime>
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/vault_dialogs.h"
#include "security/pages/vault_session.h"
#include "text/pages/find_replace_tool_page.h"
#include "text/pages/line_tool_page.h"
#include "text/pages/text_diff_tool_page.h"
#include "text/pages/text_page.h"
#include "text/pages/word_counter_tool_page.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QTextEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace tavindo;

namespace {

// One picture: name is both the command-line selector and the PNG file stem, and prepare brings a
// freshly shown window into the state to be drawn.
struct Scene {
    const char* name;
    std::function<void(MainWindow&)> prepare;
};

// A landscape picture (sky, sun, hills) written once per run as name in a temporary folder.
QString sample_picture(const QString& name, int w = 1200, int h = 800, int hue = 200) {
    // Static, so every picture of the run goes into one folder that lives until exit. A name is
    // drawn only on its first call; later calls with that name return the same file even when w, h
    // or hue differ, so the first scene to ask for a name decides its size and colours.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    // The lower sky colour shifts the hue by 20 and wraps at 360: hue 200 gives 220, and hue 350
    // gives 10.
    sky.setColorAt(1, QColor::fromHsv((hue + 20) % 360, 40, 255));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    // The sun's centre and radius scale with the picture: at 1200 by 800 it sits at (864, 240)
    // with radius 88.
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.11, h * 0.11);
    p.setBrush(QColor(70, 140, 80));
    // The hills are ellipses centred below the bottom edge, so only their tops show: at 800 high
    // the first is centred at y 840 with a vertical radius of 360 and reaches up to y 480.
    p.drawEllipse(QPointF(w * 0.25, h * 1.05), w * 0.55, h * 0.45);
    p.setBrush(QColor(40, 110, 70));
    p.drawEllipse(QPointF(w * 0.85, h * 1.1), w * 0.5, h * 0.42);
    p.end();
    save_image(Image::from_qimage(image), path, QStringLiteral("JPG"), 90);
    return path;
}

// A dialog drawn inside the window for the picture.
void show_inside(MainWindow& w, QDialog* dialog) {
    // Reparenting to the window and switching to Qt::Widget turns the dialog into a child widget,
    // which the window's grab includes; a separate top-level dialog would not appear in the
    // picture.
    dialog->setParent(&w);
    dialog->setWindowFlags(Qt::Widget);
    dialog->adjustSize();
    // Centred in the window: a 1280-wide window and a 580-wide dialog put its left edge at 350.
    dialog->move((w.width() - dialog->width()) / 2, (w.height() - dialog->height()) / 2);
    elevate(dialog, 40, 8, 90);
    dialog->show();
}

// A folder on the (isolated) desktop with a few files of several kinds; returns their paths.
QStringList sample_files(const QString& folder_name) {
    // The desktop is the one under the isolated home. The folder is deleted and rebuilt, so files
    // left by earlier scenes in the same run are gone.
    const QString folder = QDir::home().filePath(QStringLiteral("Desktop/") + folder_name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList paths;
    for (const char* name : {"IMG_2041.JPG", "IMG_2042.JPG", "گزارش سالانه.pdf", "قرارداد اجاره.docx", "فهرست حقوق.xlsx",
                             "song.mp3", "backup.zip", "notes"}) {
        QFile file(QDir(folder).filePath(QString::fromUtf8(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write("sample");
        // The path is added even when the file could not be opened, so the list always holds all
        // eight names.
        paths << file.fileName();
    }
    return paths;
}

void scroll_to(QWidget* widget, int margin) {
    // Settling first lets pending layouts run, so the widget's position is current when the
    // nearest enclosing scroll area is asked to show it with margin pixels above and below.
    test::settle(100);
    for (QWidget* p = widget; p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(widget, 0, margin);
            break;
        }
    }
}

// Fixture files for the PDF pages (read only; nothing is written while a scene is drawn).
QString pdf_fixture(const char* name) {
    // TAVINDO_TEST_DATA is a string literal joined at compile time with "/pdf".
    return QDir(QStringLiteral(TAVINDO_TEST_DATA "/pdf")).filePath(QString::fromUtf8(name));
}
void choose_file(PathRow* row, const QString& path) {
    row->set_value(path);
    // changed is emitted after the value is set, so slots connected to it run as they do when a
    // file is chosen by hand.
    emit row->changed();
}
// Small coloured pictures in the temporary folder.
QStringList sample_pictures() {
    QStringList out;
    // Each call writes three plain-coloured 320 by 240 pictures into the system temporary folder
    // and overwrites earlier copies; QImage::save picks the format from each suffix.
    const std::pair<const char*, QColor> pictures[] = {
        {"عکس-جلسه.jpg", QColor(46, 125, 50)}, {"نمودار-فروش.png", QColor(21, 101, 192)}, {"scan-0042.jpg", Qt::gray}};
    for (const auto& [name, color] : pictures) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir::temp().filePath(QString::fromUtf8(name));
        image.save(path);
        out << path;
    }
    return out;
}

// Text with doubled spaces, spaces before punctuation, two links, Latin and Arabic-Indic digits,
// three newlines in a row and a diacritic mark; the text scenes feed it to the text page.
QString sample_text() {
    return QStringLiteral(
        "سلام   دوستان ، امروز  كتاب ها  را از سايت https://example.com/books?id=12 خريدم .\n"
        "قيمت هر جلد 125000 ريال بود و  ٣ جلد گرفتم ؛ مجموع  375000 ريال شد !\n\n\n"
        "\"نويسنده\" گفته است که مي خواهد کتاب هاي بيشتري بنويسد ( شايد سال 1404 ) .\n"
        "عَلاقه مندان مي توانند به www.example.ir سر بزنند.");
}

// Scrolls the page holding `widget` to its end.
void scroll_to_end(QWidget* widget) {
    // Unlike scroll_to, this starts at the widget itself and moves the first enclosing scroll area
    // to its bottom.
    test::settle(100);
    for (QWidget* p = widget; p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            return;
        }
    }
}


// The letter page with a profile, two contacts and a letter typed in.
LetterPage* letter_scene(MainWindow& w) {
    w.nav->set_current(NAV_LETTER);
    auto* page = w.findChild<LetterPage*>();
    // profiles[0] is edited in place, so the book must already hold at least one profile.
    LetterProfile& p = page->letter_book.profiles[0];
    p.org_name = QStringLiteral("شرکت نمایشگاه\u200cهای پارس");
    p.person_name = QStringLiteral("علی رضایی");
    p.person_title = QStringLiteral("مدیرعامل");
    p.phone = QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵");
    p.next_number = 12;
    LetterContact a;
    a.label = a.org = QStringLiteral("شرکت نمایشگاه\u200cهای بین\u200cالمللی");
    a.title = QStringLiteral("مدیرعامل");
    a.name = QStringLiteral("محمد کریمی");
    LetterContact b;
    b.label = b.org = QStringLiteral("بانک ملت");
    b.title = QStringLiteral("معاونت مالی");
    page->letter_book.contacts = {a, b};
    // The book is changed directly rather than through the page's editors, so both lists are
    // refreshed before load_letter_contact and assign_letter_number run.
    page->_refresh_letter_contacts();
    page->_refresh_letter_profiles();
    page->load_letter_contact();
    page->assign_letter_number();
    page->attachment_checks[0]->setChecked(true);
    page->attachment_pages_spin->setValue(3);
    // Only the first field in the template's field order gets a value, and only when its widget is
    // a line edit; value(0) gives an empty key when there are no fields.
    const QString first = page->_letter_field_order.value(0);
    if (auto* edit = qobject_cast<QLineEdit*>(page->_letter_field_widgets.value(first)))
        edit->setText(QStringLiteral("۱۵ روز"));
    page->update_letter_preview();
    // Toasts raised while the scene was being built are removed so they do not cover the picture.
    Toast::dismiss_all();
    return page;
}

// Scrolls the page so that `widget` shows near the top.
void show_widget(QWidget* widget) {
    test::settle(100);
    // The search starts at the parent; mapTo gives the widget's top inside the scrolled content,
    // and scrolling to 20 pixels less leaves a small gap above it.
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            const QPoint at = widget->mapTo(area->widget(), QPoint(0, 0));
            area->verticalScrollBar()->setValue(at.y() - 20);
            return;
        }
    }
}

// Paints a picture of a dialog onto the window's centre (the renderer grabs the window only).
void paint_over(MainWindow& w, const QPixmap& picture) {
    // A plain label that is a child of the window carries the picture; the 2 extra pixels in each
    // dimension make room for the 1-pixel border on both sides, and the label is centred the same
    // way as in show_inside.
    auto* overlay = new QLabel(&w);
    overlay->setPixmap(picture);
    overlay->setStyleSheet(QStringLiteral("border: 1px solid #888;"));
    overlay->resize(picture.size() + QSize(2, 2));
    overlay->move((w.width() - overlay->width()) / 2, (w.height() - overlay->height()) / 2);
    overlay->show();
}

void show_dialog_over(MainWindow& w, QDialog* dialog) {
    // The dialog is shown as its own window just long enough to lay out and paint, then grabbed
    // and deleted, so only its picture stays over the window.
    dialog->show();
    test::settle(200);
    const QPixmap picture = dialog->grab();
    dialog->hide();
    delete dialog;
    paint_over(w, picture);
}

// Opens a modal dialog of the program with `open`, optionally clicks one of its buttons, and paints it.
void show_modal_over(MainWindow& w, const std::function<void()>& open, const QString& click = QString()) {
    // open() blocks in the dialog's own event loop, so the work is queued on a 100 ms timer that
    // fires inside that loop. Dialogs are made interactive for the call and switched back after
    // it.
    dialog_seams::set_noninteractive(false);
    QTimer::singleShot(100, &w, [&w, click] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // If no modal dialog is active when the timer fires, nothing is painted.
        if (!dialog)
            return;
        // Only a button whose text equals click is pressed; with an empty click no button is
        // pressed.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (!click.isEmpty() && button->text() == click)
                button->click();
        test::settle(200);
        const QPixmap picture = dialog->grab();
        // reject closes the dialog and ends its loop, so open() returns and the scene can
        // continue.
        dialog->reject();
        paint_over(w, picture);
    });
    open();
    dialog_seams::set_noninteractive(true);
}

// Declared here because scene_scrolled and several scenes look up other scenes by name.
const std::vector<Scene>& scenes();

// Another scene's state, then the page scrolled to its end.
void scene_scrolled(MainWindow& w, const char* name, const char* widget_name) {
    // Every scene with that name is prepared in turn; then the page holding the window's child
    // with the given object name is scrolled to its end.
    for (const Scene& scene : scenes()) {
        if (qstrcmp(scene.name, name) == 0)
            scene.prepare(w);
    }
    scroll_to_end(w.findChild<QWidget*>(QString::fromLatin1(widget_name)));
}

const std::vector<Scene>& scenes() {
    // Built once, on the first call. Pictures are taken in list order, and the lambdas that call
    // scenes() again run only after the list exists.
    static const std::vector<Scene> list = {
        {"main-text", [](MainWindow& w) { w.nav->set_current(NAV_TEXT); }},
        {"text-mixed",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TEXT);
             w.text_page->text_options_card->set_expanded(true);
             w.text_page->set_input_and_update(sample_text());
         }},
        {"text-big",
         [](MainWindow& w) {
             // Copies of the sample text, each followed by two newlines, are added until there are
             // at least 70000 characters; the text goes straight into the input editor and
             // update_output_live is called by hand.
             w.nav->set_current(NAV_TEXT);
             QString big;
             while (big.size() < 70000)
                 big += sample_text() + QStringLiteral("\n\n");
             w.text_page->input_edit->setPlainText(big);
             w.text_page->update_output_live();
         }},
        {"main-letter", [](MainWindow& w) { w.nav->set_current(NAV_LETTER); }},
        {"main-ai", [](MainWindow& w) { w.nav->set_current(NAV_AI); }},
        {"main-ai-analysed",
         [](MainWindow& w) {
             w.nav->set_current(NAV_AI);
             auto* page = w.findChild<AICheckPage*>();
             page->ai_input->setPlainText(QStringLiteral(
                 "در دنیای امروز، هوش مصنوعی نقش بسیار مهمی در زندگی ما ایفا می‌کند. در این مقاله به بررسی جنبه‌های "
                 "مختلف این موضوع می‌پردازیم.\n\nدر نهایت، می‌توان گفت که این فناوری نه‌تنها فرصت‌های بی‌نظیری ایجاد "
                 "می‌کند، بلکه چالش‌های منحصربه‌فردی نیز به همراه دارد. لازم به ذکر است که آینده‌ی این حوزه "
                 "روشن به نظر می‌رسد.\n\nامیدوارم این توضیحات برای شما مفید بوده باشد!"));
             // Detection is run on the pasted text so the result area has content.
             page->run_ai_detection();
         }},
        {"main-toolbox", [](MainWindow& w) { w.nav->set_current(NAV_TOOLBOX); }},
        {"main-settings", [](MainWindow& w) { w.nav->set_current(NAV_SETTINGS); }},
        {"toolbox-category-pdf",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
             // Clicks the fourth category chip, chosen by position.
             w.toolbox->category_chips.at(3)->click();
         }},
        {"toolbox-search-none",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
             w.toolbox->tool_search->setText(QStringLiteral("هواپیما"));
         }},
        {"toolbox-recent",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
             // Three tools are opened through the toolbox before it returns to the catalogue, so
             // it has recently opened tools to show.
             for (const char* id : {"number_words", "date_converter", "password_generator"})
                 w.toolbox->open_tool(QString::fromLatin1(id));
             w.toolbox->show_catalogue();
         }},
        {"tool-date", [](MainWindow& w) { w.open_tool(QStringLiteral("date_converter")); }},
        {"tool-units", [](MainWindow& w) { w.open_tool(QStringLiteral("unit_converter")); }},
        {"tool-units-temperature",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("unit_converter"));
             // Widgets are reached by object name and set through Qt properties, so these names
             // must match the ones the page gives its widgets.
             w.findChild<QObject*>("unit_category")->setProperty("currentText", QStringLiteral("دما"));
             w.findChild<QObject*>("unit_value")->setProperty("text", QStringLiteral("-۴۰"));
         }},
        {"tool-units-energy",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("unit_converter"));
             w.findChild<QObject*>("unit_category")->setProperty("currentText", QStringLiteral("انرژی"));
             w.findChild<QObject*>("unit_value")->setProperty("text", QStringLiteral("۲۵۰۰"));
             w.findChild<QObject*>("unit_to")->setProperty("currentIndex", 3);
             test::settle(100);
             QWidget* table = w.findChild<QWidget*>("unit_table");
             // Walks up from the table to the first enclosing scroll area and brings the table
             // into view with no margin.
             for (QWidget* p = table; p; p = p->parentWidget()) {
                 if (auto* area = qobject_cast<QScrollArea*>(p)) {
                     area->ensureWidgetVisible(table, 0, 0);
                     break;
                 }
             }
         }},
        {"tool-number-words", [](MainWindow& w) { w.open_tool(QStringLiteral("number_words")); }},
        {"tool-number-words-filled",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("number_words"));
             w.findChild<QObject*>("nw_unit")->setProperty("currentIndex", 1);
             // A long number with an Arabic decimal separator, plus a phrase in words for the
             // reverse conversion.
             w.findChild<QObject*>("nw_input")->setProperty("text", QStringLiteral("۹۸۷۶۵۴۳۲۱۹۸۷۶۵۴۳۲۱٫۲۵"));
             w.findChild<QObject*>("nw_words_input")->setProperty("text", QStringLiteral("منفی سیصد و بیست هزار و پانصد و بیست و پنج صدم ریال"));
         }},
        {"tool-number-words-reading",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("number_words"));
             // Letters go into the number field, next to a valid phrase in the words field.
             w.findChild<QObject*>("nw_input")->setProperty("text", QStringLiteral("abc"));
             QWidget* words = w.findChild<QWidget*>("nw_words_input");
             words->setProperty("text", QStringLiteral("سیصد و بیست هزار و پانصد و بیست و پنج صدم ریال"));
             test::settle(100);
             for (QWidget* p = words; p; p = p->parentWidget()) {
                 if (auto* area = qobject_cast<QScrollArea*>(p)) {
                     // A 300-pixel vertical margin keeps space around the words field when it is
                     // brought into view.
                     area->ensureWidgetVisible(words, 0, 300);
                     break;
                 }
             }
         }},
        {"tool-date-filled",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("date_converter"));
             // Shorthand for setting one property on a child found by object name.
             const auto set = [&w](const char* name, const char* property, const QVariant& value) {
                 w.findChild<QObject*>(name)->setProperty(property, value);
             };
             set("date_year", "value", 1403);
             set("date_month", "currentIndex", 11);
             set("date_day", "value", 30);
             set("date_to_cal", "currentIndex", 2);
             set("date_diff_year1", "value", 1403);
             set("date_diff_cal2", "currentIndex", 1);
             set("date_diff_year2", "value", 2025);
             set("date_diff_month2", "value", 10);
             set("date_diff_day2", "value", 3);
             // The date page is found by class name with inherits, and its slots are called by
             // name through invokeMethod, which works only for methods registered with Qt's
             // meta-object system.
             for (QWidget* page : w.findChildren<QWidget*>()) {
                 if (page->inherits("tavindo::DateConverterToolPage")) {
                     QMetaObject::invokeMethod(page, "run_date_convert");
                     QMetaObject::invokeMethod(page, "run_date_diff");
                 }
             }
         }},
        {"tool-date-text",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("date_converter"));
             for (QWidget* page : w.findChildren<QWidget*>()) {
                 if (!page->inherits("tavindo::DateConverterToolPage"))
                     continue;
                 // Clicks the first button named CardHeader inside the page, then ticks the
                 // spelled-out option and fills the text box.
                 QMetaObject::invokeMethod(page->findChild<QPushButton*>("CardHeader"), "click");
                 page->findChild<QObject*>("date_text_spelled")->setProperty("checked", true);
                 page->findChild<QObject*>("date_text_input")
                     ->setProperty("plainText", QStringLiteral("جلسه بعدی 1404/6/12 برگزار می‌شود؛ قرارداد در ۱۴۰۳/۱۲/۳۰ "
                                                               "امضا شد و نسخه 12.5.3 تغییری نمی‌کند."));
                 QMetaObject::invokeMethod(page, "run_convert_dates_in_text");
                 test::settle(300);
                 for (QWidget* p = page; p; p = p->parentWidget()) {
                     if (auto* area = qobject_cast<QScrollArea*>(p)) {
                         // Scrolls so that the page's last label named ResultSmall shows with 20
                         // pixels to spare.
                         area->ensureWidgetVisible(page->findChildren<QLabel*>("ResultSmall").last(), 0, 20);
                         break;
                     }
                 }
             }
         }},
        {"tool-password", [](MainWindow& w) { w.open_tool(QStringLiteral("password_generator")); }},
        {"tool-vault", [](MainWindow& w) { w.open_tool(QStringLiteral("password_vault")); }},
        {"tool-vault-unlocked",
         [](MainWindow& w) {
             PasswordVault& vault = VaultSession::of(w).vault();
             // A vault file in the isolated home can remain from an earlier scene of the run, so
             // it is removed before a new vault is created with a fixed master password.
             QDir().remove(vault.path());
             vault.create(QStringLiteral("screenshot-master"));
             const char* rows[][4] = {
                 {"ایمیل کاری", "s.ahmadi@example.ir", "Xk9#mP2$vL7qW4!z", "حساب اصلی سازمان"},
                 {"بانک ملت", "0012345678", "Rt5&uY8*", "رمز دوم کارت: در کشو"},
                 {"اینستاگرام", "tavindo.app", "h7Jk2Lm9Qp", ""},
                 {"وای فای خانه", "", "Mo0dem-Tabaghe-2", "مودم طبقه دوم"},
                 {"سامانه مالیاتی", "۱۲۳۴۵۶۷۸۹۰", "N8v@c3Xz!9", "کد اقتصادی"},
             };
             // Each row holds title, user name, password and note in that order; an empty string
             // leaves that field blank.
             for (const auto& r : rows) {
                 VaultEntry e;
                 e.title = QString::fromUtf8(r[0]);
                 e.username = QString::fromUtf8(r[1]);
                 e.password = QString::fromUtf8(r[2]);
                 e.note = QString::fromUtf8(r[3]);
                 vault.entries.append(e);
             }
             // The vault is saved before the tool opens; after that the table is refreshed and its
             // second row selected.
             vault.save();
             w.open_tool(VAULT_TOOL_ID);
             auto* page = w.findChild<PasswordVaultToolPage*>();
             page->_refresh_vault_table();
             page->vault_table->setCurrentCell(1, 0);
         }},
        {"tool-vault-unlocked-list",
         [](MainWindow& w) {
             for (const Scene& scene : scenes()) {
                 if (qstrcmp(scene.name, "tool-vault-unlocked") == 0)
                     scene.prepare(w);
             }
             auto* page = w.findChild<PasswordVaultToolPage*>();
             test::settle(100);
             // The toolbox's current page is taken as the scroll area; when it is not one, no
             // scrolling happens.
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->vault_delete_btn, 0, 20);
         }},
        {"tool-vault-shown",
         [](MainWindow& w) {
             // Builds on the list scene, which itself builds on the unlocked one, then ticks the
             // option that shows passwords.
             for (const Scene& scene : scenes()) {
                 if (qstrcmp(scene.name, "tool-vault-unlocked-list") == 0)
                     scene.prepare(w);
             }
             w.findChild<PasswordVaultToolPage*>()->vault_show_check->setChecked(true);
         }},
        {"tool-vault-entry-dialog",
         [](MainWindow& w) {
             w.open_tool(VAULT_TOOL_ID);
             VaultEntry entry;
             entry.title = QStringLiteral("ایمیل کاری");
             entry.username = QStringLiteral("s.ahmadi@example.ir");
             entry.password = QStringLiteral("Xk9#mP2$vL7qW4!z");
             entry.note = QStringLiteral("حساب اصلی سازمان؛ رمز دومرحلهای روی گوشی");
             // The same steps as show_inside, written out: parented to the window, made a plain
             // widget, centred and passed through elevate.
             auto* dialog = new VaultEntryDialog(entry, &w);
             dialog->setWindowFlags(Qt::Widget); // drawn inside the window for the picture
             dialog->adjustSize();
             dialog->move((w.width() - dialog->width()) / 2, (w.height() - dialog->height()) / 2);
             elevate(dialog, 40, 8, 90);
             dialog->show();
         }},
        {"tool-vault-new-master",
         [](MainWindow& w) {
             w.open_tool(VAULT_TOOL_ID);
             auto* dialog = new NewMasterDialog(
                 QStringLiteral("ساخت گاوصندوق"),
                 QStringLiteral("یک رمز اصلی انتخاب کنید (حداقل ۸ نویسه). همه رمزهای ذخیره‌شده فقط با همین رمز باز می‌شوند."),
                 &w);
             // A sample master password is typed into the dialog's field before the dialog is
             // drawn.
             dialog->password_edit->setText(QStringLiteral("kooh-darya"));
             dialog->setWindowFlags(Qt::Widget); // drawn inside the window for the picture
             dialog->adjustSize();
             dialog->move((w.width() - dialog->width()) / 2, (w.height() - dialog->height()) / 2);
             elevate(dialog, 40, 8, 90);
             dialog->show();
         }},
        {"tool-password-generated",
         [](MainWindow& w) {
             w.open_tool(PASSWORD_GENERATOR_TOOL_ID);
             auto* page = w.findChild<PasswordGeneratorToolPage*>();
             page->pw_count_spin->setValue(5);
             // Five passwords are requested and generated by clicking the page's own button.
             page->pw_generate_btn->click();
         }},
        {"tool-organize",
         [](MainWindow& w) {
             const QStringList files = sample_files(QStringLiteral("دانلودها"));
             w.open_tool(QStringLiteral("organize"));
             auto* page = w.findChild<OrganizeToolPage*>();
             // The folder comes from the first sample file's path; preview_organize runs on it,
             // and the summary is scrolled into view with a 120-pixel margin.
             page->org_folder_row->set_value(QFileInfo(files.first()).path());
             page->preview_organize();
             scroll_to(page->org_summary, 120);
         }},
        {"tool-batch-rename",
         [](MainWindow& w) {
             const QStringList files = sample_files(QStringLiteral("سفر"));
             w.open_tool(QStringLiteral("batch_rename"));
             auto* page = w.findChild<BatchRenameToolPage*>();
             // The first five sample files: the two .JPG files and the .pdf, .docx and .xlsx
             // files.
             page->rn_files_row->set_paths(files.mid(0, 5));
             page->rn_base_name->setText(QStringLiteral("سفر شیراز"));
             page->rn_date_source->setCurrentIndex(1);
             scroll_to(page->rn_status, 20);
         }},
        {"tool-batch-rename-options",
         [](MainWindow& w) {
             // Rebuilds the same Desktop folder, so files from the previous scene are replaced.
             const QStringList files = sample_files(QStringLiteral("سفر"));
             w.open_tool(QStringLiteral("batch_rename"));
             auto* page = w.findChild<BatchRenameToolPage*>();
             page->rn_files_row->set_paths(files.mid(0, 5));
             page->rn_advanced_card->set_expanded(true);
         }},
        {"tool-finglish",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("finglish"));
             auto* page = w.findChild<FinglishToolPage*>();
             // Two user entries are saved through the page's dictionary, and the table is
             // refreshed to list them.
             page->fg_dict().save_user_finglish_dict(
                 {{QStringLiteral("daneshjoo"), QStringLiteral("دانشجو")}, {QStringLiteral("ketab"), QStringLiteral("کتاب")}});
             page->_refresh_finglish_dict_table();
             page->fg_input->setPlainText(QStringLiteral(
                 "salam doostan, emrooz be daneshgah raftam va ketabhaye jadid ra didam.\n"
                 "lotfan file PDF ra ta farda baraye man befrestid. kheyli mamnoonam!"));
         }},
        {"tool-finglish-dictionary",
         [](MainWindow& w) {
             for (const Scene& scene : scenes()) {
                 if (qstrcmp(scene.name, "tool-finglish") == 0)
                     scene.prepare(w);
             }
             auto* page = w.findChild<FinglishToolPage*>();
             page->fg_dict_card->set_expanded(true);
             page->fg_dict_table->setCurrentCell(1, 0);
             // 600 ms lets the card's opening animation finish before the page is scrolled to its
             // bottom.
             test::settle(600); // the card opens with an animation
             for (QWidget* p = page; p; p = p->parentWidget()) {
                 if (auto* area = qobject_cast<QScrollArea*>(p)) {
                     area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                     break;
                 }
             }
         }},
        {"tool-line",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("line"));
             auto* page = w.findChild<LineToolPage*>();
             page->line_input->setPlainText(QStringLiteral(
                 "۳) گزارش ماهانه\n1. بودجه\n- آرشیو نامه‌ها\n\n• پیگیری قراردادها\n2. بودجه\nکارگزینی"));
             // Sets the second sort choice and three check boxes before running the tool; the
             // input holds two lines that differ only in their leading number.
             page->line_sort_combo->setCurrentIndex(1);
             page->line_unique->setChecked(true);
             page->line_remove_numbers->setChecked(true);
             page->line_number_lines->setChecked(true);
             page->run_line_tool();
         }},
        {"tool-find-replace",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("find_replace"));
             auto* page = w.findChild<FindReplaceToolPage*>();
             page->fr_text->setPlainText(QStringLiteral(
                 "جلسه هیئت مدیره روز شنبه برگزار شد. در جلسه درباره بودجه سال ۱۴۰۴ گفت‌وگو شد.\n"
                 "صورت‌جلسه تا پایان هفته برای اعضای جلسه فرستاده می‌شود."));
             page->fr_find->setText(QStringLiteral("جلسه"));
             page->fr_replace->setText(QStringLiteral("نشست"));
             // Whole-word matching is on, and the scene counts matches without calling any
             // replace.
             page->fr_whole_word->setChecked(true);
             page->count_find_matches();
         }},
        {"tool-text-diff",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("text_diff"));
             auto* page = w.findChild<TextDiffToolPage*>();
             page->diff_first->setPlainText(
                 QStringLiteral("قرارداد از اول فروردین آغاز می‌شود و مبلغ آن 120 میلیون ریال است."));
             page->diff_second->setPlainText(QStringLiteral(
                 "قرارداد از اول اردیبهشت آغاز می‌شود و مبلغ کل آن ۱۵۰ میلیون ریال است <همراه با مالیات>."));
             page->run_text_diff();
             // Any toast from the diff run is removed.
             Toast::dismiss_all();
         }},
        {"tool-line-result", [](MainWindow& w) { scene_scrolled(w, "tool-line", "line_output"); }},
        {"tool-text-diff-views",
         [](MainWindow& w) {
             scene_scrolled(w, "tool-text-diff", "diff_unified_view");
             Toast::dismiss_all();
         }},
        {"tool-word-counter-frequent",
         [](MainWindow& w) { scene_scrolled(w, "tool-word-counter", "wc_frequent_label"); }},
        {"tool-word-counter",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("word_counter"));
             auto* page = w.findChild<WordCounterToolPage*>();
             page->wc_text->setPlainText(QStringLiteral(
                 "گزارش عملکرد واحد اداری در سه ماه نخست سال آماده شد. گزارش شامل فهرست نامه‌ها، قراردادها و "
                 "جلسه‌هاست!\n\nدر این گزارش، نامه‌های ورودی و نامه‌های خروجی جدا شمرده شده‌اند. آیا گزارش "
                 "کامل است؟ بله، گزارش کامل است."));
         }},
        {"tool-pdf-to-image",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_to_image"));
             auto* page = w.findChild<PdfToImageToolPage*>();
             choose_file(page->pi_input, pdf_fixture("ten.pdf"));
             // Pages given with Persian digits, one range and a Persian comma.
             page->pi_pages->edit->setText(QStringLiteral("۲-۴، ۹"));
         }},
        {"tool-pdf-to-image-bad-range",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_to_image"));
             auto* page = w.findChild<PdfToImageToolPage*>();
             choose_file(page->pi_input, pdf_fixture("ten.pdf"));
             page->pi_pages->edit->setText(QStringLiteral("۱۲-۱۵"));
             // Picks the last DPI entry, whatever the list holds.
             page->pi_dpi_combo->setCurrentIndex(page->pi_dpi_combo->count() - 1);
         }},
        {"tool-images-to-pdf",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("images_to_pdf"));
             w.findChild<ImagesToPdfToolPage*>()->ip_list->add_paths(sample_pictures());
         }},
        {"tool-pdf-compress",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_compress"));
             auto* page = w.findChild<PdfCompressToolPage*>();
             choose_file(page->pc_input, pdf_fixture("ten.pdf"));
             // The result label is filled by hand with sample figures and a Desktop path passed
             // through ltr_isolate, then shown; nothing is compressed.
             page->pc_result->setText(QStringLiteral("۲٫۴ مگابایت ← ۸۶۰٫۲ کیلوبایت   (۶۵٪ کاهش حجم)\n") +
                                      ltr_isolate(QDir::home().filePath(QStringLiteral("Desktop/گزارش-فشرده.pdf"))));
             page->pc_result->show();
         }},
        {"tool-word-to-pdf",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("word_to_pdf"));
             w.findChild<WordToPdfToolPage*>()->wp_list->add_paths({pdf_fixture("persian.docx")});
         }},
        {"tool-word-to-pdf-missing",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("word_to_pdf"));
             auto* page = w.findChild<WordToPdfToolPage*>();
             // The program path is cleared and the page is told to sync, so it shows its state for
             // an empty program path.
             page->wp_program.clear();
             page->_sync_word_to_pdf_program();
             page->wp_list->add_paths({pdf_fixture("persian.docx")});
         }},
        {"tool-pdf-merge",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_merge"));
             w.findChild<PdfMergeToolPage*>()->pm_list->add_paths(
                 {pdf_fixture("ten.pdf"), pdf_fixture("persian.pdf"), pdf_fixture("links.pdf")});
         }},
        {"tool-pdf-pages",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_pages"));
             auto* page = w.findChild<PdfPagesToolPage*>();
             choose_file(page->pp_input, pdf_fixture("ten.pdf"));
             // Third action, with a word in the pages field instead of numbers.
             page->pp_action->setCurrentIndex(2);
             page->pp_pages->edit->setText(QStringLiteral("فرد"));
         }},
        {"tool-pdf-text",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_text"));
             auto* page = w.findChild<PdfTextToolPage*>();
             choose_file(page->pt_input, pdf_fixture("persian.pdf"));
             // The text box gets the fixture's real text from pdf_extract_text.
             page->pt_text->setPlainText(pdf_extract_text(pdf_fixture("persian.pdf")));
         }},
        {"tool-ocr", [](MainWindow& w) { w.open_tool(QStringLiteral("ocr")); }},
        {"tool-pdf-password",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_password"));
             auto* page = w.findChild<PdfPasswordToolPage*>();
             choose_file(page->pw_input, pdf_fixture("ten.pdf"));
             page->pw_password->setText(QStringLiteral("kooh-darya-1403"));
             page->pw_repeat->setText(QStringLiteral("kooh-darya-1403"));
         }},
        {"tool-pdf-watermark",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("pdf_watermark"));
             auto* page = w.findChild<PdfWatermarkToolPage*>();
             choose_file(page->wm_input, pdf_fixture("ten.pdf"));
             page->wm_pages->edit->setText(QStringLiteral("۱-۳"));
         }},
        {"letter-composer",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             // Shows the checklist banner when it is visible and the paper otherwise; the casts
             // give both branches a common type.
             show_widget(page->checklist_banner->isVisible() ? static_cast<QWidget*>(page->checklist_banner)
                                                             : static_cast<QWidget*>(page->paper));
         }},
        {"letter-details",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             show_widget(page->number_edit);
         }},
        {"letter-profile-dialog",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             // The dialog edits the profile through the pointer. It is embedded as a widget, fills
             // its own background and gets a fixed 580 by 780 size; it is moved after show() and
             // raised above the page.
             auto* dialog = new LetterProfileDialog(&page->letter_book.profiles[0], &w);
             dialog->setWindowFlags(Qt::Widget);
             dialog->setAutoFillBackground(true);
             dialog->resize(580, 780);
             dialog->show();
             dialog->move((w.width() - dialog->width()) / 2, (w.height() - dialog->height()) / 2);
             dialog->raise();
         }},
        {"letter-profile-letterhead",
         [](MainWindow& w) {
             for (const Scene& scene : scenes())
                 if (qstrcmp(scene.name, "letter-profile-dialog") == 0)
                     scene.prepare(w);
             // Runs the profile dialog scene, then scrolls the dialog's content to its end,
             // starting from the letterhead preview.
             scroll_to_end(w.findChild<LetterProfileDialog*>()->letterhead_preview);
         }},
        {"letter-contacts",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             page->merge_card->set_expanded(true);
             // 300 ms lets the merge card open before it is scrolled near the top.
             page->_set_letter_merge_checks(true);
             test::settle(300);
             show_widget(page->merge_card);
         }},
        {"letter-history",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             // Saving, changing the recipient organisation and the subject, taking a new number
             // and saving again leaves two letters in the history.
             page->save_letter_to_history();
             page->to_org_edit->setText(QStringLiteral("بانک ملت"));
             page->subject_edit->setText(QStringLiteral("درخواست تمدید ضمانت\u200cنامه"));
             page->assign_letter_number();
             page->save_letter_to_history();
             Toast::dismiss_all();
             scroll_to_end(page->history_table);
         }},
        {"tool-image-convert",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
             auto* page = w.findChild<ImageConvertToolPage*>();
             page->aspect_combo->setCurrentIndex(2);
             page->mode_blur->setChecked(true);
             // Only the folder of this picture is used, as the base of the out folder the
             // conversions write to.
             const QString out = QFileInfo(sample_picture(QStringLiteral("x.jpg"))).absolutePath();
             const char* names[] = {"سفر شمال.jpg", "IMG_2041.jpg", "جلسه هفتگی.jpg"};
             int hue = 190;
             for (const char* name : names) {
                 // hue += 40 runs before each call, so the three pictures get hues 230, 270 and
                 // 310 at 900 by 600, unless a name was already drawn earlier in the run.
                 const QString src = sample_picture(QString::fromUtf8(name), 900, 600, hue += 40);
                 // Each picture is converted synchronously with the page's current options, and
                 // the result is handed straight to the page's finish handler.
                 page->_on_conversion_finished(
                     src, convert_to_jpg(src, out + QStringLiteral("/out"), page->current_image_options()));
             }
             // The selection flag is set by hand and the controls are refreshed to match it.
             page->_has_selected_images = true;
             page->_update_image_controls_enabled();
             test::settle(100);
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->image_list, 0, 20);
         }},
        {"dialog-image-crop",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
             // The crop dialog is built as a top-level dialog and then drawn inside the window by
             // show_inside.
             auto* dialog = new CropDialog(sample_picture(QStringLiteral("منظره.jpg")), 1.0);
             dialog->crop_slider->setValue(70);
             show_inside(w, dialog);
         }},
        {"dialog-image-preview-blur",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
             auto* dialog = new SimplePreviewDialog(sample_picture(QStringLiteral("منظره.jpg")), {9, 16},
                                                    QStringLiteral("blur"), 50, 100);
             show_inside(w, dialog);
         }},
        {"dialog-image-preview-pad",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
             auto* dialog = new SimplePreviewDialog(sample_picture(QStringLiteral("منظره.jpg")), {1, 1},
                                                    QStringLiteral("pad"), 50, 90, 0.5, 0.5, Rgb{245, 235, 220});
             show_inside(w, dialog);
         }},
        {"tool-image-format",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_format"));
             auto* page = w.findChild<ImageFormatToolPage*>();
             page->files_row->set_paths(
                 {sample_picture(QStringLiteral("سفر شمال.jpg")), sample_picture(QStringLiteral("IMG_2041.jpg"))});
             // setCurrentText selects WEBP only if the combo has an item with exactly that text.
             page->format_combo->setCurrentText(QStringLiteral("WEBP"));
         }},
        {"tool-qr",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("qr_generator"));
             auto* page = w.findChild<QrGeneratorToolPage*>();
             page->qr_text->setPlainText(QStringLiteral("https://example.ir/نامه/۱۴۰۳"));
             // The code is generated right away, then the save button is scrolled into view.
             page->run_generate_qr();
             test::settle(100);
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->qr_save_btn, 0, 20);
         }},
        {"tool-image-adjust",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_adjust"));
             auto* page = w.findChild<ImageAdjustToolPage*>();
             page->files_row->set_paths({sample_picture(QStringLiteral("سفر شمال.jpg"))});
             page->preset_combo->setCurrentIndex(4);
         }},
        {"dialog-image-adjust",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_adjust"));
             auto* dialog = new ImageAdjustDialog(sample_picture(QStringLiteral("منظره.jpg")));
             dialog->preset_list->setCurrentRow(4);
             show_inside(w, dialog);
             test::settle(200);
             // render_preview is called explicitly once the dialog has been shown and settled.
             dialog->render_preview();
         }},
        {"tool-collage",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("collage"));
             auto* page = w.findChild<CollageToolPage*>();
             // Four pictures, two landscape, one portrait and one square, each in its own hue.
             page->files_row->set_paths({sample_picture(QStringLiteral("c1.jpg"), 900, 600, 200),
                                         sample_picture(QStringLiteral("c2.jpg"), 600, 900, 260),
                                         sample_picture(QStringLiteral("c3.jpg"), 800, 800, 320),
                                         sample_picture(QStringLiteral("c4.jpg"), 900, 600, 20)});
             page->columns_spin->setValue(2);
             page->layout_combo->setCurrentIndex(1);
             page->run_make_collage();
             // Waits up to 30 s for _collage_image to stop being null; the wait's result is not
             // checked, so the picture is taken after a timeout too.
             test::wait_until([&] { return !page->_collage_image.is_null(); }, 30000);
             test::settle(100);
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->info_label, 0, 20);
         }},
        {"main-settings-end",
         [](MainWindow& w) {
             w.nav->set_current(NAV_SETTINGS);
             // Scrolls the settings page to its end through the reset button.
             scroll_to_end(w.settings_page->reset_btn);
         }},
        {"dialog-shortcuts", [](MainWindow& w) { show_dialog_over(w, build_shortcuts_dialog(&w)); }},
        {"dialog-support", [](MainWindow& w) { show_dialog_over(w, build_support_dialog(&w)); }},
        {"dialog-help", [](MainWindow& w) { show_dialog_over(w, build_help_dialog(&w)); }},
        {"tool-batch-image", [](MainWindow& w) { w.open_tool(QStringLiteral("batch_image")); }},
        {"letter-draft-offer",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             LetterDraft draft = page->_current_letter_draft();
             draft.subject = QStringLiteral("درخواست مرخصی استحقاقی");
             // Seconds since the epoch minus 3600, so the draft counts as saved an hour ago.
             draft.saved_at = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 3600;
             // The draft is set as the offered one and the offer is shown, then brought near the
             // top.
             page->offered_draft = draft;
             page->_show_letter_draft_offer();
             show_widget(page->draft_offer);
         }},
        {"letter-history-empty",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             scroll_to_end(page->history_table);
         }},
        {"toolbox-search-words",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
             w.toolbox->tool_search->setText(QStringLiteral("کاهش حجم"));
         }},
        {"tool-batch-image-cancelled",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("batch_image"));
             JobOutcome outcome;
             // A cancelled batch in which 12 of 24 items succeeded.
             outcome.total = 24;
             outcome.succeeded = 12;
             outcome.cancelled = true;
             const QString folder = QDir::home().filePath(QStringLiteral("Desktop/خروجی عکس‌ها"));
             QDir().mkpath(folder);
             // batch_outcome_text forms the message, which is shown in a toast for 60 seconds and
             // set as the status line, next to an open-folder offer, so the picture holds all
             // three.
             const QString text =
                 batch_outcome_text(outcome, QStringLiteral("عکس پردازش و در %1 ذخیره شد").arg(quoted_path(folder)));
             Toast::show_message(&w, text, batch_outcome_tone(outcome), 60000);
             offer_open_folder(&w, folder);
             w.set_status(text);
         }},
        {"tool-image-convert-empty",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
             auto* page = w.findChild<ImageConvertToolPage*>();
             show_widget(page->image_list);
         }},
        {"tool-vault-empty-open",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("password_vault"));
             auto* page = w.findChild<PasswordVaultToolPage*>();
             show_widget(page->vault_table);
         }},
        {"dialog-delete-all",
         [](MainWindow& w) {
             // No button text is given, so the question is grabbed as it first appears and then
             // rejected.
             show_modal_over(w, [&w] {
                 ask(&w,
                     QStringLiteral("تنها فایل خروجی این فهرست، %1، برای همیشه از روی دیسک حذف می‌شود و این کار "
                                    "برگشت‌پذیر نیست. حذف شود؟")
                         .arg(quoted_path(QStringLiteral("01-همایش سالانه.jpg"))),
                     QStringLiteral("حذف فایل از دیسک"));
             });
         }},
        {"tool-logo", [](MainWindow& w) { w.open_tool(QStringLiteral("logo")); }},
        {"crash-dialog",
         [](MainWindow& w) {
             show_modal_over(
                 w,
                 [] {
                     // The crash report is raised with a sample exception type, message and trace;
                     // show_modal_over clicks the button with the given text before the picture is
                     // taken.
                     report_unhandled_error(QStringLiteral("std::runtime_error"),
                                            QStringLiteral("basic_string::_M_create"),
                                            QStringLiteral("  receiver: QPushButton (), event type 2\n"
                                                           "  #0 tavindo::LinePage::run()\n"));
                 },
                 QStringLiteral("نمایش جزئیات"));
         }},
        {"letter-letterhead-pages",
         [](MainWindow& w) {
             LetterPage* page = letter_scene(w);
             // A printed letterhead: a coloured band with the company's name on top, a thin one at the foot.
             static QTemporaryDir dir;
             const QString head = dir.filePath(QStringLiteral("letterhead.png"));
             QImage sheet(1240, 1754, QImage::Format_RGB32);
             sheet.fill(Qt::white);
             QPainter painter(&sheet);
             // A white sheet with a 230-pixel band at the top that holds the name, and a 104-pixel
             // band along the bottom from y 1650 to the last row at 1753.
             painter.fillRect(QRect(0, 0, 1240, 230), QColor("#0d47a1"));
             painter.fillRect(QRect(0, 1650, 1240, 104), QColor("#90caf9"));
             painter.setPen(Qt::white);
             QFont font(APP_FONT_FAMILY);
             font.setPixelSize(64);
             painter.setFont(font);
             painter.drawText(QRect(0, 0, 1240, 230), Qt::AlignCenter,
                              QStringLiteral("شرکت نمایشگاه\u200cهای پارس"));
             painter.end();
             sheet.save(head);
             page->letter_book.profiles[0].letterhead_path = head;
             page->_refresh_letter_profiles();
             // The image layout is chosen after the profiles have been refreshed with the
             // letterhead path.
             page->layout_combo->setCurrentText(LETTER_LAYOUT_IMAGE);
             QStringList own;
             // Nine copies of one paragraph, one per line, lengthen the body text.
             for (int i = 0; i < 9; ++i)
                 own << QStringLiteral("خواهشمند است دستور فرمایید موضوع این نامه بررسی و نتیجه برای هماهنگی\u200cهای "
                                       "بعدی به این مجموعه اعلام شود؛ این بند برای نشان دادن نامه دوصفحه\u200cای "
                                       "تکرار شده است.");
             page->extra_edit->setPlainText(own.join(QLatin1Char('\n')));
             // The letter is rebuilt at once and toasts are cleared before the preview is brought
             // near the top.
             page->rebuild_letter_now();
             Toast::dismiss_all();
             show_widget(page->preview_stack);
         }},
    };
    return list;
}

} // namespace

int main(int argc, char** argv) {
    // Unlike the test main, this forces the offscreen platform even when QT_QPA_PLATFORM is
    // already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // User folders are isolated before the QApplication exists and the application is prepared
    // after it, as gui_support requires.
    test::isolate_user_folders();
    QApplication app(argc, argv);
    test::prepare_application();
    QSize size(1280, 860);
    int first = 1;
    // --size must come first and be followed by WIDTHxHEIGHT, so "1600x900" gives 1600 by 900. A
    // value that does not split into exactly two parts keeps 1280 by 860; a part that is not a
    // number reads as 0, which leaves an empty size that is refused below.
    if (argc > 2 && QByteArray(argv[1]) == "--size") {
        const QList<QByteArray> parts = QByteArray(argv[2]).split('x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
        first = 3;
    }
    // Usage error with exit code 2 when no OUT_DIR follows, the size is empty, or OUT_DIR starts
    // with '-'; a bare --size with no value is taken as OUT_DIR and refused this way.
    if (argc <= first || size.isEmpty() || QByteArray(argv[first]).startsWith('-')) {
        std::fprintf(stderr, "usage: tavindo-screenshots [--size WIDTHxHEIGHT] OUT_DIR [SCENE...]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[first]);
    QStringList wanted;
    for (int i = first + 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    QStringList known;
    for (const Scene& scene : scenes())
        known << QLatin1String(scene.name);
    // Every requested name is checked before any picture is taken; one unknown name stops the run
    // with exit code 2 and prints the known scenes.
    for (const QString& name : wanted) {
        if (!known.contains(name)) {
            std::fprintf(stderr, "unknown scene: %s\nscenes: %s\n", qPrintable(name), qPrintable(known.join(' ')));
            return 2;
        }
    }
    QDir().mkpath(out);
    // Pictures are taken in list order, whatever order the names were given in. Each scene gets a
    // new window that is destroyed at the end of the iteration, but files in the isolated home and
    // in static temporary folders remain for later scenes.
    for (const Scene& scene : scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(scene.name)))
            continue;
        MainWindow window;
        window.resize(size);
        window.show();
        // A short settle lets the new window lay out before the scene changes it.
        test::settle(60);
        scene.prepare(window);
        test::settle(400); // fades and layouts
        const QString path = QDir(out).filePath(QString::fromLatin1(scene.name) + QStringLiteral(".png"));
        // The file type follows the .png suffix. A failed write stops the run with exit code 1 and
        // skips the remaining scenes; each written path is printed on standard output.
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
