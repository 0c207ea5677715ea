#include "app/main_window.h"
#include "app/toolbox_page.h"
#include "app/widgets/controls.h"
#include <QLabel>
#include "app/widgets/dialogs.h"
#include "security/pages/vault_session.h"
#include "common/locations.h"
#include "tests/support/gui_support.h"

#include <QLineEdit>
#include <QPushButton>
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
    QStringList titles_for(const QString& query) {
        tb->tool_search->setText(query);
        QStringList titles;
        for (int i : tb->_visible_tool_indexes)
            titles << tb->tool_defs[size_t(i)].title;
        return titles;
    }
    std::unique_ptr<MainWindow> window;
    ToolboxPage* tb = nullptr;
};

TEST_F(ToolboxTest, RegistryHasTwentyEightToolsInSixCategories) {
    ASSERT_EQ(tb->tool_defs.size(), 28u);
    EXPECT_EQ(tb->tool_defs[0].title, QStringLiteral("جستوجو و جایگزینی متن"));
    EXPECT_EQ(tb->tool_defs[27].title, QStringLiteral("تولید کد کیوآر"));
    for (const ToolDef& def : tb->tool_defs)
        EXPECT_TRUE(TOOL_CATEGORIES.contains(def.category)) << def.title.toStdString();
    EXPECT_EQ(tb->_visible_tool_indexes.size(), 28);
}

TEST_F(ToolboxTest, SearchNormalisesSpacingLettersAndDigits) {
    const QStringList pdf = titles_for("pdf");
    EXPECT_GE(pdf.size(), 9);
    EXPECT_EQ(titles_for(QStringLiteral("پی دی اف")), titles_for(QStringLiteral("پیدیاف")));
    EXPECT_EQ(titles_for(QStringLiteral("پی\u200cدی\u200cاف")), titles_for(QStringLiteral("پیدیاف")));
    // Arabic kaf and yeh find what the Persian letters find.
    EXPECT_EQ(titles_for(QStringLiteral("كلاژ")), titles_for(QStringLiteral("کلاژ")));
    EXPECT_EQ(titles_for(QStringLiteral("تبديل تاريخ")), titles_for(QStringLiteral("تبدیل تاریخ")));
    EXPECT_EQ(titles_for(QStringLiteral("PDF")), pdf);
    EXPECT_TRUE(titles_for(QStringLiteral("هواپیما")).isEmpty());
    EXPECT_FALSE(tb->tool_empty_label->isHidden());
}

TEST_F(ToolboxTest, FilesChipShowsExactlyTheTwoFileTools) {
    tb->category_chips.at(4)->click(); // "📁 فایلها"
    EXPECT_EQ(tb->category_chips.at(4)->text(), CAT_FILES);
    EXPECT_EQ(tb->_visible_tool_indexes, (QList<int>{20, 21}));
}

TEST_F(ToolboxTest, EnterOpensTheFirstToolOfTheCategory) {
    tb->category_chips.at(5)->click(); // calculation
    emit tb->tool_search->returnPressed();
    EXPECT_EQ(tb->current_tool(), 22);
    tb->show_catalogue();
    tb->tool_search->setText(QStringLiteral("هواپیما"));
    emit tb->tool_search->returnPressed();
    EXPECT_EQ(tb->current_tool(), -1);
}

TEST_F(ToolboxTest, ColumnsFollowTheGridWidth) {
    const std::pair<int, int> cases[] = {{700, 2}, {1500, 6}, {300, 2}, {940, 4}, {3000, 6}};
    for (const auto& [width, columns] : cases) {
        tb->tool_grid_host->resize(width, 400);
        EXPECT_EQ(tb->column_count(), columns) << width;
    }
}

TEST_F(ToolboxTest, RecentToolsNewestFirstAndLimited) {
    for (int i : {22, 23, 24, 25, 26})
        tb->open_tool(i);
    QStringList expected;
    for (int i : {26, 25, 24, 23})
        expected << tb->tool_defs[size_t(i)].title;
    EXPECT_EQ(tb->_recent_tool_titles, expected);
    tb->open_tool(24);
    EXPECT_EQ(tb->_recent_tool_titles.first(), tb->tool_defs[24].title);
    EXPECT_EQ(tb->_recent_tool_titles.size(), 4);
    // Stored as a JSON list of titles with Persian written as is, and read back by a new window.
    const QString stored = QSettings(APP_ORG, APP_NAME).value("recent_tools").toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("[\"عدد به حروف فارسی\"")));
    EXPECT_EQ(ToolboxPage::parse_recent_tools(stored), tb->_recent_tool_titles);
    tb->show_catalogue();
    EXPECT_FALSE(tb->recent_host->isHidden());
}

TEST_F(ToolboxTest, DamagedRecentSettingGivesAnEmptyList) {
    const QVariant cases[] = {QVariant(), QVariant("not json"), QVariant("{\"a\":1}"), QVariant("42")};
    for (const QVariant& v : cases)
        EXPECT_TRUE(ToolboxPage::parse_recent_tools(v).isEmpty());
    EXPECT_EQ(ToolboxPage::parse_recent_tools(QStringLiteral("[\"a\",\"b\",\"c\",\"d\",\"e\"]")).size(), 4);
}

TEST_F(ToolboxTest, ReopeningShowsTheSamePageInstance) {
    tb->open_tool(10);
    QWidget* first = tb->currentWidget();
    tb->show_catalogue();
    EXPECT_EQ(tb->currentIndex(), 0);
    tb->open_tool(10);
    EXPECT_EQ(tb->currentWidget(), first);
    EXPECT_EQ(tb->count(), 2);
}

TEST_F(ToolboxTest, SecurityPagesKnowTheirRegistryIndexes) {
    // The vault locks when the toolbox leaves its page, recognised by this index.
    EXPECT_EQ(tool_index(QStringLiteral("گاوصندوق رمزها")), VAULT_TOOL_INDEX);
    EXPECT_EQ(tool_index(QStringLiteral("تولید رمز عبور")), PASSWORD_GENERATOR_TOOL_INDEX);
}

TEST_F(ToolboxTest, OutOfRangeIndexDoesNothing) {
    tb->open_tool(99);
    tb->open_tool(-1);
    EXPECT_EQ(tb->currentIndex(), 0);
    EXPECT_TRUE(tb->_recent_tool_titles.isEmpty());
}
