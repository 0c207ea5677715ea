// Renders the window in known states to PNG files: tavindo-screenshots OUT_DIR [SCENE...]
#include "app/main_window.h"
#include "app/toolbox_page.h"
#include "app/widgets/cards.h"
#include "app/widgets/controls.h"
#include "text/pages/text_page.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <functional>

using namespace tavindo;

namespace {

struct Scene {
    const char* name;
    std::function<void(MainWindow&)> prepare;
};

int tool_index(const QString& title) {
    const auto& defs = _tool_definitions();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].title == title)
            return int(i);
    }
    return -1;
}

QString sample_text() {
    return QStringLiteral(
        "سلام   دوستان ، امروز  كتاب ها  را از سايت https://example.com/books?id=12 خريدم .\n"
        "قيمت هر جلد 125000 ريال بود و  ٣ جلد گرفتم ؛ مجموع  375000 ريال شد !\n\n\n"
        "\"نويسنده\" گفته است که مي خواهد کتاب هاي بيشتري بنويسد ( شايد سال 1404 ) .\n"
        "عَلاقه مندان مي توانند به www.example.ir سر بزنند.");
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
             for (int i : {24, 22, 25})
                 w.toolbox->open_tool(i);
             w.toolbox->show_catalogue();
         }},
        {"tool-coming",
         [](MainWindow& w) {
             w.nav->set_current(NAV_TOOLBOX);
             w.toolbox->open_tool(tool_index(QStringLiteral("ساخت کلاژ")));
         }},
        {"tool-date", [](MainWindow& w) { w.open_tool(tool_index(QStringLiteral("تبدیل تاریخ"))); }},
        {"tool-units", [](MainWindow& w) { w.open_tool(tool_index(QStringLiteral("مبدل واحدها"))); }},
        {"tool-number-words", [](MainWindow& w) { w.open_tool(tool_index(QStringLiteral("عدد به حروف فارسی"))); }},
        {"tool-password", [](MainWindow& w) { w.open_tool(tool_index(QStringLiteral("تولید رمز عبور"))); }},
        {"tool-vault", [](MainWindow& w) { w.open_tool(tool_index(QStringLiteral("گاوصندوق رمزها"))); }},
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
