/*
 * Tests the toolbox page inside a shown main window: the tool registry, search with Persian and
 * Arabic letter, spacing and digit normalisation, category chips, Enter opening the first result,
 * responsive grid columns, the recent-tools list and its stored JSON, page reuse, coming-soon
 * marking, and that every section and tool page fits a 1024-pixel window without sideways
 * scrolling. The fixture clears saved settings, shows a 1200×800 window and switches to the
 * toolbox before reading tb, which the window owns. Search results are read from
 * _visible_tool_ids, which setText on the search field updates at once.
 */
#include "app/main_window.h"
#include "app/toolbox_page.h"
#include "common/locations.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/preset_row.h"
#include "tests/support/gui_support.h"
#include "tests/support/qstring_printer.h"

#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <algorithm>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <gtest/gtest.h>

using namespace tavindo;

class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings(APP_ORG, APP_NAME).clear();
        window = std::make_unique<MainWindow>();
        window->resize(1200, 800);
        window->show();
        window->nav->set_current(NAV_TOOLBOX);
        tb = window->toolbox;
    }
    // Types the query into the search field and maps the visible ids to their titles in display
    // order, so two queries can be compared by their results.
    QStringList titles_for(const QString& query) {
        tb->tool_search->setText(query);
        QStringList titles;
        for (const QString& id : tb->_visible_tool_ids)
            titles << find_tool(id)->title;
        return titles;
    }
    std::unique_ptr<MainWindow> window;
    ToolboxPage* tb = nullptr;
};

// All 29 tools have a known category and are all visible while the search is empty.
TEST_F(ToolboxTest, RegistryHasTwentyNineToolsInSixCategories) {
    ASSERT_EQ(tb->tool_defs.size(), 29u);
    EXPECT_EQ(tb->tool_defs[0].title, QStringLiteral("جست‌وجو و جایگزینی متن"));
    EXPECT_EQ(tb->tool_defs.back().title, QStringLiteral("تولید کد کیوآر"));
    for (const ToolDef& def : tb->tool_defs)
        EXPECT_TRUE(TOOL_CATEGORIES.contains(def.category)) << def.title.toStdString();
    EXPECT_EQ(tb->_visible_tool_ids.size(), 29);
}

TEST_F(ToolboxTest, SearchNormalisesSpacingLettersAndDigits) {
    // pdf matches at least nine tools; typed apart, joined with a non-joiner or written as an
    // escape, the same word must give identical lists, and upper-case Latin matches lower case.
    const QStringList pdf = titles_for("pdf");
    EXPECT_GE(pdf.size(), 9);
    EXPECT_EQ(titles_for(QStringLiteral("پی دی اف")), titles_for(QStringLiteral("پی‌دی‌اف")));
    EXPECT_EQ(titles_for(QStringLiteral("پی\u200cدی\u200cاف")), titles_for(QStringLiteral("پی‌دی‌اف")));
    // Arabic kaf and yeh find what the Persian letters find.
    EXPECT_EQ(titles_for(QStringLiteral("كلاژ")), titles_for(QStringLiteral("کلاژ")));
    EXPECT_EQ(titles_for(QStringLiteral("تبديل تاريخ")), titles_for(QStringLiteral("تبدیل تاریخ")));
    EXPECT_EQ(titles_for(QStringLiteral("PDF")), pdf);
    // A query that matches nothing also shows the empty-state label.
    EXPECT_TRUE(titles_for(QStringLiteral("هواپیما")).isEmpty());
    EXPECT_FALSE(tb->tool_empty_label->isHidden());
}

TEST_F(ToolboxTest, EveryWordOfTheQueryInAnyOrderWithSynonyms) {
    // query, a tool it must find, the first tool Enter opens (catalogue order)
    const struct {
        const char* query;
        const char* finds;
        const char* first;
    } cases[] = {
        {"تقسیم پی‌دی‌اف", "pdf_pages", "pdf_pages"},
        {"پی‌دی‌اف تقسیم", "pdf_pages", "pdf_pages"},              // any order
        {"صفحه پی دی اف", "pdf_pages", "pdf_to_image"},             // words typed apart, ZWNJ left out
        {"صفحه‌ پی‌دی‌اف", "pdf_pages", "pdf_to_image"},
        {"استخراج صفحه", "pdf_pages", "pdf_pages"},
        {"کاهش حجم", "pdf_compress", "batch_image"},                // حجم stands for فشرده
        {"کاهش حجم پی‌دی‌اف", "pdf_compress", "pdf_compress"},
        {"پسورد", "password_vault", "pdf_password"},               // پسورد stands for رمز
        {"پسورد پی دی اف", "pdf_password", "pdf_password"},
        {"عکس به pdf", "images_to_pdf", "pdf_to_image"},           // عکس, PDF in either script
        {"تصویر پی‌دی‌اف", "images_to_pdf", "pdf_to_image"},
        {"رمز PDF", "pdf_password", "pdf_password"},
        {"ادغام  فايل", "pdf_merge", "pdf_merge"},                  // Arabic yeh, double space
    };
    // Each case checks that the target tool is among the results and that the first visible id,
    // the one Enter opens, is the expected one in catalogue order.
    for (const auto& c : cases) {
        tb->tool_search->setText(QString::fromUtf8(c.query));
        EXPECT_TRUE(tb->_visible_tool_ids.contains(QString::fromLatin1(c.finds)))
            << c.query << " → " << tb->_visible_tool_ids.join(' ').toStdString();
        ASSERT_FALSE(tb->_visible_tool_ids.isEmpty()) << c.query;
        EXPECT_EQ(tb->_visible_tool_ids.first(), QString::fromLatin1(c.first)) << c.query;
    }
    // Every word must be found: a word no tool has leaves nothing.
    EXPECT_TRUE(titles_for(QStringLiteral("تقسیم هواپیما")).isEmpty());
    // Enter opens the first result in catalogue order.
    tb->tool_search->setText(QStringLiteral("کاهش حجم پی‌دی‌اف"));
    emit tb->tool_search->returnPressed();
    EXPECT_EQ(tb->current_tool(), QStringLiteral("pdf_compress"));
}

// Chip index 4 is the files category, and exactly the two file tools show in catalogue order.
TEST_F(ToolboxTest, FilesChipShowsExactlyTheTwoFileTools) {
    tb->category_chips.at(4)->click(); // "📁 فایل‌ها"
    EXPECT_EQ(tb->category_chips.at(4)->text(), CAT_FILES);
    EXPECT_EQ(tb->_visible_tool_ids, (QStringList{"batch_rename", "organize"}));
}

// With a category chip selected, Enter opens that category's first tool; with no result it opens
// nothing, leaving current_tool empty.
TEST_F(ToolboxTest, EnterOpensTheFirstToolOfTheCategory) {
    tb->category_chips.at(5)->click(); // calculation
    emit tb->tool_search->returnPressed();
    EXPECT_EQ(tb->current_tool(), QStringLiteral("date_converter"));
    // show_catalogue returns to the grid before the search that finds nothing.
    tb->show_catalogue();
    tb->tool_search->setText(QStringLiteral("هواپیما"));
    emit tb->tool_search->returnPressed();
    EXPECT_EQ(tb->current_tool(), QString());
}

// The column count follows the grid host's width within 2..6: 300 and 700 give 2, 940 gives 4, and
// 1500 and 3000 give 6.
TEST_F(ToolboxTest, ColumnsFollowTheGridWidth) {
    const std::pair<int, int> cases[] = {{700, 2}, {1500, 6}, {300, 2}, {940, 4}, {3000, 6}};
    for (const auto& [width, columns] : cases) {
        tb->tool_grid_host->resize(width, 400);
        EXPECT_EQ(tb->column_count(), columns) << width;
    }
}

// Five opens keep the four newest, newest first; reopening one moves it to the front without a
// duplicate, and the list is saved as JSON that parse_recent_tools reads back the same.
TEST_F(ToolboxTest, RecentToolsNewestFirstAndLimited) {
    for (const char* id : {"date_converter", "unit_converter", "number_words", "password_generator", "collage"})
        tb->open_tool(QString::fromLatin1(id));
    EXPECT_EQ(tb->_recent_tool_ids, (QStringList{"collage", "password_generator", "number_words", "unit_converter"}));
    tb->open_tool(QStringLiteral("number_words"));
    EXPECT_EQ(tb->_recent_tool_ids.first(), QStringLiteral("number_words"));
    EXPECT_EQ(tb->_recent_tool_ids.size(), 4);
    // Stored as a JSON list of ids and read back by a new window.
    const QString stored = QSettings(APP_ORG, APP_NAME).value("recent_tools").toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("[\"number_words\"")));
    EXPECT_EQ(ToolboxPage::parse_recent_tools(stored), tb->_recent_tool_ids);
    tb->show_catalogue();
    EXPECT_FALSE(tb->recent_host->isHidden());
}

// Empty text, non-JSON, an object, a number, and an array holding an unknown id and a non-string
// all give an empty list; the five-id list comes back with four entries, and older title-based
// entries map to ids, matched with or without their non-joiners.
TEST_F(ToolboxTest, DamagedRecentSettingGivesAnEmptyList) {
    for (const char* v : {"", "not json", "{\"a\":1}", "42", "[\"no_such_tool\", 7]"})
        EXPECT_TRUE(ToolboxPage::parse_recent_tools(QString::fromLatin1(v)).isEmpty()) << v;
    EXPECT_EQ(
        ToolboxPage::parse_recent_tools(QStringLiteral("[\"line\",\"logo\",\"collage\",\"organize\",\"finglish\"]"))
            .size(),
        4);
    // Lists stored by older versions hold titles, also without their non-joiners.
    EXPECT_EQ(ToolboxPage::parse_recent_tools(
                  QStringLiteral("[\"مبدل واحدها\",\"جست‌وجو و جایگزینی متن\"]")),
              (QStringList{"unit_converter", "find_replace"}));
}

// Opening a tool twice reuses the page built the first time; the stack holds the catalogue at
// index 0 plus that one page.
TEST_F(ToolboxTest, ReopeningShowsTheSamePageInstance) {
    tb->open_tool(QStringLiteral("collage"));
    QWidget* first = tb->currentWidget();
    tb->show_catalogue();
    EXPECT_EQ(tb->currentIndex(), 0);
    tb->open_tool(QStringLiteral("collage"));
    EXPECT_EQ(tb->currentWidget(), first);
    EXPECT_EQ(tb->count(), 2);
}

// Unknown or empty ids, whether given to the toolbox or to the window, leave the catalogue shown
// and record nothing as recent.
TEST_F(ToolboxTest, UnknownIdDoesNothing) {
    tb->open_tool(QStringLiteral("no_such_tool"));
    tb->open_tool(QString());
    window->open_tool(QStringLiteral("no_such_tool"));
    EXPECT_EQ(tb->currentIndex(), 0);
    EXPECT_TRUE(tb->_recent_tool_ids.isEmpty());
}

// Returning to the catalogue is announced as an empty id.
TEST_F(ToolboxTest, ToolPageChangesAreAnnouncedById) {
    QStringList announced;
    QObject::connect(&window->events(), &AppEvents::tool_page_changed, [&](const QString& id) { announced << id; });
    tb->open_tool(QStringLiteral("unit_converter"));
    tb->show_catalogue();
    EXPECT_EQ(announced, (QStringList{"unit_converter", QString()}));
}

// Shrinking or growing the window gives the grid as many equal columns as fit, none left empty, every card
// at its full height.
TEST_F(ToolboxTest, GridReflowsAfterEveryResize) {
    // Each pair resizes from the first size to the second with settling in between, so the grid is
    // checked after reflowing from a different width.
    const std::pair<QSize, QSize> resizes[] = {
        {QSize(1920, 1080), QSize(1024, 700)},
        {QSize(1230, 800), QSize(1024, 700)},
        {QSize(1024, 700), QSize(1920, 1080)},
    };
    for (const auto& [from, to] : resizes) {
        for (const QSize& size : {from, to}) {
            window->resize(size);
            test::settle(60);
        }
        const int columns = tb->_tool_grid_columns;
        EXPECT_EQ(columns, tb->column_count()) << to.width();
        EXPECT_LE(tb->tool_grid_host->width(), tb->tool_grid_host->parentWidget()->width()) << to.width();
        QSet<int> used_columns, widths;
        // Cards fill row by row, so a visible index modulo the column count gives its column;
        // every column must be used, card widths must be within 2 px of each other, and each card
        // at least 180 px wide and TOOL_CARD_MIN_HEIGHT tall.
        for (int i = 0; i < tb->_visible_tool_ids.size(); ++i) {
            QPushButton* card = tb->_tool_cards.value(tb->_visible_tool_ids[i]);
            used_columns.insert(i % columns);
            widths.insert(card->width());
            EXPECT_GE(card->height(), ToolboxPage::TOOL_CARD_MIN_HEIGHT) << tb->_visible_tool_ids[i].toStdString();
            EXPECT_GE(card->width(), 180) << to.width();
        }
        EXPECT_EQ(used_columns.size(), columns) << to.width();
        const auto [low, high] = std::minmax_element(widths.begin(), widths.end());
        EXPECT_LE(*high - *low, 2) << "unequal columns at " << to.width();
        // The span from the first cell's left to the last column's right must be within 40 px of
        // the host width; a shorter span means a column is left empty at the end.
        EXPECT_NEAR(tb->tool_grid->cellRect(0, columns - 1).right() - tb->tool_grid->cellRect(0, 0).left(),
                    tb->tool_grid_host->width(), 40)
            << "a column left empty at " << to.width();
    }
}

TEST_F(ToolboxTest, ToolsWithoutAPageAreMarkedComingSoon) {
    for (const ToolDef& def : tb->tool_defs) {
        QPushButton* card = tb->_tool_cards.value(def.id);
        const bool coming = ToolboxPage::tool_is_coming(def);
        // A tool is coming soon when it has no builder or is listed in tools_not_built_yet, and
        // its card shows this both through the coming property and through a badge label beside
        // its title.
        EXPECT_EQ(coming, !def.builder || tools_not_built_yet().contains(def.id)) << def.id.toStdString();
        EXPECT_EQ(card->property("coming").toBool(), coming) << def.id.toStdString();
        QStringList texts;
        for (QLabel* label : card->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(def.title)) << def.id.toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("به\u200cزودی")), coming) << def.id.toStdString();
    }
    EXPECT_FALSE(ToolboxPage::tool_is_coming(*find_tool(QStringLiteral("date_converter"))));
}

// The smallest window people use (a 1024-pixel screen): every section and every tool fits its width, nothing
// scrolls sideways.
TEST_F(ToolboxTest, EverySectionAndToolFitsA1024PixelWindow) {
    window->resize(1024, 700);
    test::settle(20);
    ASSERT_EQ(window->width(), 1024);
    // With every folding card of the page opened.
    auto sideways_room = [](QWidget* page) {
        auto* area = qobject_cast<QScrollArea*>(page);
        if (!area)
            return -1;
        for (CollapsibleCard* card : area->findChildren<CollapsibleCard*>())
            card->set_expanded(true);
        test::settle(10);
        return area->horizontalScrollBar()->maximum();
    };
    // On failure: the widest pieces of the page, to find the one that asks for too much.
    auto wide_parts = [](QWidget* page) {
        std::string parts;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->isVisible() && w->minimumSizeHint().width() > 560)
                parts += std::string(" ") + w->metaObject()->className() + "/" + w->objectName().toStdString() + "=" +
                         std::to_string(w->minimumSizeHint().width());
        }
        return parts;
    };
    for (int section : {NAV_TEXT, NAV_LETTER, NAV_AI, NAV_TOOLBOX, NAV_SETTINGS}) {
        window->nav->set_current(section);
        test::settle(10);
        QWidget* page = window->pages->currentWidget();
        // The toolbox is itself a stack, so its current widget is the one measured.
        if (section == NAV_TOOLBOX)
            page = tb->currentWidget();
        EXPECT_EQ(sideways_room(page), 0) << "section " << section << wide_parts(page);
    }
    for (const ToolDef& def : _tool_definitions()) {
        window->open_tool(def.id);
        test::settle(10);
        // A preset saved under a long name widens its list: the row still fits (its buttons wrap).
        for (PresetRow* presets : tb->tool_page(def.id)->findChildren<PresetRow*>()) {
            PresetStore& store = PresetStore::of(*window);
            store.book().put(presets->group(), QStringLiteral("پریست عکس‌های همایش سالانهٔ شرکت برای وب‌سایت"),
                             ordered_json::object());
            emit store.group_changed(presets->group());
        }
        test::settle(10);
        EXPECT_EQ(sideways_room(tb->tool_page(def.id)), 0) << def.id.toStdString() << wide_parts(tb->tool_page(def.id));
    }
}
