#pragma once
// The catalogue of tools: one declarative table in catalogue order.

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tavindo {

class AppServices;

using ToolBuilder = std::function<QWidget*(AppServices& app)>;

struct ToolDef {
    QString icon;
    QString title;
    QString subtitle;
    QString category;
    ToolBuilder builder; // empty: the tool's page is not part of this build yet
    QString keywords;
};

inline const QString CAT_TEXT = QStringLiteral("📝 متن");
inline const QString CAT_IMAGE = QStringLiteral("🖼️ تصویر");
inline const QString CAT_PDF = QStringLiteral("📄 اسناد و پیدیاف");
inline const QString CAT_FILES = QStringLiteral("📁 فایلها");
inline const QString CAT_CALC = QStringLiteral("🔢 محاسبه و تبدیل");
inline const QString CAT_SECURITY = QStringLiteral("🔐 امنیت و کد");
extern const QStringList TOOL_CATEGORIES;
constexpr int RECENT_TOOLS_LIMIT = 4;

const std::vector<ToolDef>& _tool_definitions();
// Registry index of the tool with this title, or -1.
int tool_index(const QString& title);

} // namespace tavindo
