// The tool table and the builders agree: every tool either has a page or is knowingly not built yet, and
// every built page opens from the real window.
#include "app/main_window.h"
#include "app/tool_registry.h"
#include "app/toolbox_page.h"
#include "tests/support/gui_support.h"
#include "tests/support/qstring_printer.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tavindo;

// Checks the table in both directions. Each id may appear only once, and exactly one of "has a
// builder" and "is on the not-built list" must hold. EXPECT_NE on the two bools therefore acts as
// an exclusive or: a tool with a builder that is also listed fails with the first message, and a
// tool with neither fails with the second.
TEST(ToolRegistry, IdsAreUniqueAndEachHasABuilderOrIsKnowinglyNotBuilt) {
    QSet<QString> ids;
    for (const ToolDef& def : _tool_definitions()) {
        EXPECT_FALSE(ids.contains(def.id)) << def.id.toStdString();
        ids.insert(def.id);
        const bool built = bool(def.builder);
        const bool not_yet = tools_not_built_yet().contains(def.id);
        EXPECT_NE(built, not_yet) << def.id.toStdString() << (built ? " is built and also listed as not built"
                                                      : " has no builder and is not listed as not built");
    }
    // The reverse checks: the first loop only walks the table, so a builder or not-built entry
    // whose id the table lacks would go unnoticed without these two loops.
    for (const auto& [id, builder] : tool_builders())
        EXPECT_TRUE(ids.contains(id)) << "builder for an id the table does not have: " << id.toStdString();
    for (const QString& id : tools_not_built_yet())
        EXPECT_TRUE(ids.contains(id)) << "not-built id the table does not have: " << id.toStdString();
}

// Opens each built tool on a shown window in turn. After each open, the toolbox must report that
// id as current and return a non-null page for it. ASSERT_NE stops the test at the first missing
// page.
TEST(ToolRegistry, EveryBuiltPageOpensFromTheToolbox) {
    MainWindow window;
    window.show();
    for (const auto& [id, builder] : tool_builders()) {
        window.open_tool(id);
        EXPECT_EQ(window.toolbox->current_tool(), id);
        QWidget* frame = window.toolbox->tool_page(id);
        ASSERT_NE(frame, nullptr) << id.toStdString();
    }
}
