#pragma once
// The catalogue of tools: one declarative table in catalogue order. Code and tests name tools by id.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace tavindo {

class AppServices;

using ToolBuilder = std::function<QWidget*(AppServices& app)>;

struct ToolDef {
    QString id; // stable: the builder's stem (create_<id>_tool), the page files (<id>_tool_page.*)
    QString icon;
    QString title;
    QString subtitle;
    QString category;
    ToolBuilder builder; // empty: the tool's page is not part of this build yet
    QString keywords;
};

inline const QString CAT_TEXT = QStringLiteral("📝 متن");
inline const QString CAT_IMAGE = QStringLiteral("🖼️ تصویر");
inline const QString CAT_PDF = QStringLiteral("📄 اسناد و پی‌دی‌اف");
inline const QString CAT_FILES = QStringLiteral("📁 فایل‌ها");
inline const QString CAT_CALC = QStringLiteral("🔢 محاسبه و تبدیل");
inline const QString CAT_SECURITY = QStringLiteral("🔐 امنیت و کد");
extern const QStringList TOOL_CATEGORIES;
constexpr int RECENT_TOOLS_LIMIT = 4;

const std::vector<ToolDef>& _tool_definitions();
// The tool with this id, or null.
const ToolDef* find_tool(const QString& id);
// Registry position of the tool with this id, or -1 (for the toolbox's own bookkeeping only).
int tool_position(const QString& id);
// The id of the tool with this title, or empty (reads recent-tool lists stored by older versions).
QString tool_id_for_title(const QString& title);

// Builders of the tool pages that exist in this build, by id (app/tool_builders.cpp).
const std::vector<std::pair<QString, ToolBuilder>>& tool_builders();
// Ids whose pages are knowingly not built yet (their cards say "به‌زودی").
const QStringList& tools_not_built_yet();

} // namespace tavindo
