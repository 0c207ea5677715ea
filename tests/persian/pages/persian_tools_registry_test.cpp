// The three tools open from the toolbox of the real window.
#include "app/main_window.h"
#include "app/tool_registry.h"
#include "app/toolbox_page.h"
#include "persian/pages/date_tool_page.h"
#include "persian/pages/number_words_page.h"
#include "persian/pages/unit_converter_page.h"
#include "tests/persian/qstring_printer.h"
#include "tests/support/gui_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace tavindo;

// Builds the real main window and finds each tool by its Persian title in the toolbox; a negative
// index means the title isn't registered.
TEST(PersianToolsRegistry, ToolboxBuildsThePages) {
    MainWindow window;
    window.show();
    const int date = tool_index(QStringLiteral("تبدیل تاریخ"));
    const int units = tool_index(QStringLiteral("مبدل واحدها"));
    const int words = tool_index(QStringLiteral("عدد به حروف فارسی"));
    ASSERT_GE(date, 0);
    ASSERT_GE(units, 0);
    ASSERT_GE(words, 0);
    // Each of the three tool definitions must carry a builder.
    for (int index : {date, units, words})
        EXPECT_TRUE(bool(_tool_definitions()[size_t(index)].builder)) << index;

    window.open_tool(date);
    window.open_tool(units);
    window.open_tool(words);
    // The pages are searched for only after test::settle, as children anywhere under the window.
    test::settle(20);
    EXPECT_NE(window.findChild<DateToolPage*>(), nullptr);
    EXPECT_NE(window.findChild<UnitConverterToolPage*>(), nullptr);
    auto* page = window.findChild<NumberWordsToolPage*>();
    ASSERT_NE(page, nullptr);
    // 115 must read "صد و پانزده", which shows the built page really converts.
    page->nw_input->setText(QStringLiteral("115"));
    EXPECT_EQ(page->nw_words_label->text(), QStringLiteral("صد و پانزده"));
}
