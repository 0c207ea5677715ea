// Renders the window in known states to PNG files: tavindo-screenshots OUT_DIR [SCENE...]
#include "app/main_window.h"
#include "app/toolbox_page.h"
#include "images/image_ops.h"
#include "images/pages/collage_tool_page.h"
#include "images/pages/image_adjust_dialog.h"
#include "images/pages/image_adjust_tool_page.h"
#include "images/pages/image_convert_tool_page.h"
#include "images/pages/image_dialogs.h"
#include "images/pages/image_format_tool_page.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "security/pages/password_generator_tool_page.h"
#include "security/pages/password_vault_tool_page.h"
#include "security/pages/qr_generator_tool_page.h"
#include "security/pages/vault_dialogs.h"
#include "security/pages/vault_session.h"
#include "tests/support/gui_support.h"
#include "tests/support/page_helpers.h"
#include "text/pages/text_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace tavindo;

namespace {

struct Scene {
    const char* name;
    std::function<void(MainWindow&)> prepare;
};

QString sample_text() {
    return QStringLiteral("سلام   دوستان ، امروز  كتاب ها  را از سايت https://example.com/books?id=12 خريدم .\n"
                          "قيمت هر جلد 125000 ريال بود و  ٣ جلد گرفتم ؛ مجموع  375000 ريال شد !\n\n\n"
                          "\"نويسنده\" گفته است که مي خواهد کتاب هاي بيشتري بنويسد ( شايد سال 1404 ) .\n"
                          "عَلاقه مندان مي توانند به www.example.ir سر بزنند.");
}

// A landscape picture (sky, sun, hills) written once per run as name in a temporary folder.
QString sample_picture(const QString& name, int w = 1200, int h = 800, int hue = 200) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 20) % 360, 40, 255));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.11, h * 0.11);
    p.setBrush(QColor(70, 140, 80));
    p.drawEllipse(QPointF(w * 0.25, h * 1.05), w * 0.55, h * 0.45);
    p.setBrush(QColor(40, 110, 70));
    p.drawEllipse(QPointF(w * 0.85, h * 1.1), w * 0.5, h * 0.42);
    p.end();
    save_image(Image::from_qimage(image), path, QStringLiteral("JPG"), 90);
    return path;
}

// A dialog drawn inside the window for the picture.
void show_inside(MainWindow& w, QDialog* dialog) {
    dialog->setParent(&w);
    dialog->setWindowFlags(Qt::Widget);
    dialog->adjustSize();
    dialog->move((w.width() - dialog->width()) / 2, (w.height() - dialog->height()) / 2);
    elevate(dialog, 40, 8, 90);
    dialog->show();
}

const std::vector<Scene>& scenes() {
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
             w.nav->set_current(NAV_TEXT);
             QString big;
             while (big.size() < 70000)
                 big += sample_text() + QStringLiteral("\n\n");
             w.text_page->input_edit->setPlainText(big);
             w.text_page->update_output_live();
         }},
        {"main-letter", [](MainWindow& w) { w.nav->set_current(NAV_LETTER); }},
        {"main-ai", [](MainWindow& w) { w.nav->set_current(NAV_AI); }},
        {"main-toolbox", [](MainWindow& w) { w.nav->set_current(NAV_TOOLBOX); }},
        {"main-settings", [](MainWindow& w) { w.nav->set_current(NAV_SETTINGS); }},
        {"toolbox-category-pdf",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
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
             for (const char* id : {"number_words", "date_converter", "password_generator"})
                 w.toolbox->open_tool(QString::fromLatin1(id));
             w.toolbox->show_catalogue();
         }},
        {"tool-coming",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
             w.toolbox->open_tool(QStringLiteral("collage"));
         }},
        {"tool-date", [](MainWindow& w) { w.open_tool(QStringLiteral("date_converter")); }},
        {"tool-units", [](MainWindow& w) { w.open_tool(QStringLiteral("unit_converter")); }},
        {"tool-units-temperature",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("unit_converter"));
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
             w.findChild<QObject*>("nw_input")->setProperty("text", QStringLiteral("۹۸۷۶۵۴۳۲۱۹۸۷۶۵۴۳۲۱٫۲۵"));
             w.findChild<QObject*>("nw_words_input")
                 ->setProperty("text", QStringLiteral("منفی سیصد و بیست هزار و پانصد و بیست و پنج صدم ریال"));
         }},
        {"tool-number-words-reading",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("number_words"));
             w.findChild<QObject*>("nw_input")->setProperty("text", QStringLiteral("abc"));
             QWidget* words = w.findChild<QWidget*>("nw_words_input");
             words->setProperty("text", QStringLiteral("سیصد و بیست هزار و پانصد و بیست و پنج صدم ریال"));
             test::settle(100);
             for (QWidget* p = words; p; p = p->parentWidget()) {
                 if (auto* area = qobject_cast<QScrollArea*>(p)) {
                     area->ensureWidgetVisible(words, 0, 300);
                     break;
                 }
             }
         }},
        {"tool-date-filled",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("date_converter"));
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
                 QMetaObject::invokeMethod(page->findChild<QPushButton*>("CardHeader"), "click");
                 page->findChild<QObject*>("date_text_spelled")->setProperty("checked", true);
                 page->findChild<QObject*>("date_text_input")
                     ->setProperty("plainText",
                                   QStringLiteral("جلسه بعدی 1404/6/12 برگزار میشود؛ قرارداد در ۱۴۰۳/۱۲/۳۰ "
                                                  "امضا شد و نسخه 12.5.3 تغییری نمیکند."));
                 QMetaObject::invokeMethod(page, "run_convert_dates_in_text");
                 test::settle(300);
                 for (QWidget* p = page; p; p = p->parentWidget()) {
                     if (auto* area = qobject_cast<QScrollArea*>(p)) {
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
             QDir().remove(vault.path());
             vault.create(QStringLiteral("screenshot-master"));
             const char* rows[][4] = {
                 {"ایمیل کاری", "s.ahmadi@example.ir", "Xk9#mP2$vL7qW4!z", "حساب اصلی سازمان"},
                 {"بانک ملت", "0012345678", "Rt5&uY8*", "رمز دوم کارت: در کشو"},
                 {"اینستاگرام", "tavindo.app", "h7Jk2Lm9Qp", ""},
                 {"وای فای خانه", "", "Mo0dem-Tabaghe-2", "مودم طبقه دوم"},
                 {"سامانه مالیاتی", "۱۲۳۴۵۶۷۸۹۰", "N8v@c3Xz!9", "کد اقتصادی"},
             };
             for (const auto& r : rows) {
                 VaultEntry e;
                 e.title = QString::fromUtf8(r[0]);
                 e.username = QString::fromUtf8(r[1]);
                 e.password = QString::fromUtf8(r[2]);
                 e.note = QString::fromUtf8(r[3]);
                 vault.entries.append(e);
             }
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
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->vault_delete_btn, 0, 20);
         }},
        {"tool-vault-shown",
         [](MainWindow& w) {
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
                 QStringLiteral(
                     "یک رمز اصلی انتخاب کنید (حداقل ۸ نویسه). همه رمزهای ذخیرهشده فقط با همین رمز باز میشوند."),
                 &w);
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
             page->pw_generate_btn->click();
         }},
        {"tool-image-convert",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
             auto* page = w.findChild<ImageConvertToolPage*>();
             page->aspect_combo->setCurrentIndex(2);
             page->mode_blur->setChecked(true);
             const QString out = QFileInfo(sample_picture(QStringLiteral("x.jpg"))).absolutePath();
             const char* names[] = {"سفر شمال.jpg", "IMG_2041.jpg", "جلسه هفتگی.jpg"};
             int hue = 190;
             for (const char* name : names) {
                 const QString src = sample_picture(QString::fromUtf8(name), 900, 600, hue += 40);
                 page->_on_conversion_finished(
                     src, convert_to_jpg(src, out + QStringLiteral("/out"), page->current_image_options()));
             }
             page->_has_selected_images = true;
             page->_update_image_controls_enabled();
             test::settle(100);
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->image_list, 0, 20);
         }},
        {"dialog-image-crop",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("image_convert"));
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
             page->format_combo->setCurrentText(QStringLiteral("WEBP"));
         }},
        {"tool-qr",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("qr_generator"));
             auto* page = w.findChild<QrGeneratorToolPage*>();
             page->qr_text->setPlainText(QStringLiteral("https://example.ir/نامه/۱۴۰۳"));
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
             dialog->render_preview();
         }},
        {"tool-collage",
         [](MainWindow& w) {
             w.open_tool(QStringLiteral("collage"));
             auto* page = w.findChild<CollageToolPage*>();
             page->files_row->set_paths({sample_picture(QStringLiteral("c1.jpg"), 900, 600, 200),
                                         sample_picture(QStringLiteral("c2.jpg"), 600, 900, 260),
                                         sample_picture(QStringLiteral("c3.jpg"), 800, 800, 320),
                                         sample_picture(QStringLiteral("c4.jpg"), 900, 600, 20)});
             page->columns_spin->setValue(2);
             page->layout_combo->setCurrentIndex(1);
             page->run_make_collage();
             test::wait_until([&] { return !page->_collage_image.is_null(); }, 30000);
             test::settle(100);
             if (auto* area = qobject_cast<QScrollArea*>(w.toolbox->currentWidget()))
                 area->ensureWidgetVisible(page->info_label, 0, 20);
         }},
    };
    return list;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::isolate_user_folders();
    QApplication app(argc, argv);
    test::prepare_application();
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavindo-screenshots OUT_DIR [SCENE...]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    for (const Scene& scene : scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(scene.name)))
            continue;
        MainWindow window;
        window.resize(1280, 860);
        window.show();
        test::settle(60);
        scene.prepare(window);
        test::settle(400); // fades and layouts
        const QString path = QDir(out).filePath(QString::fromLatin1(scene.name) + QStringLiteral(".png"));
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
