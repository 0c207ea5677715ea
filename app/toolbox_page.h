#pragma once
// The toolbox: the catalogue of tool cards with search, category chips and recent tools,
// and the tool pages, each built the first time it is opened.

#include "app/tool_registry.h"

#include <QHash>
#include <QStackedWidget>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavindo {

class AppServices;

class ToolboxPage : public QStackedWidget {
    Q_OBJECT
public:
    ToolboxPage(AppServices& app, QWidget* parent = nullptr);

    void open_tool(const QString& id);
    void show_catalogue();
    void _refresh_tool_grid();
    void _open_first_tool_result();
    QStringList _matching_tool_ids() const;
    int column_count() const;
    bool needs_relayout() const { return column_count() != _tool_grid_columns; }
    bool showing_tool() const { return currentIndex() != 0; }
    QWidget* tool_page(const QString& id) const;
    // Id of the tool whose page is shown, or empty on the catalogue.
    QString current_tool() const;

    // True while the tool has no page in this build: its card is muted and marked "به‌زودی".
    static bool tool_is_coming(const ToolDef& def);
    static constexpr int TOOL_CARD_MIN_HEIGHT = 104;
    static constexpr int MAX_TOOL_COLUMNS = 6;

    // Restores the recent list (tool ids) from its stored JSON text (damaged values give an empty list).
    static QStringList parse_recent_tools(const QString& stored);

    const std::vector<ToolDef>& tool_defs;
    QLineEdit* tool_search = nullptr;
    QList<QPushButton*> category_chips;
    QWidget* recent_host = nullptr;
    QGridLayout* recent_grid = nullptr;
    QWidget* tool_grid_host = nullptr;
    QGridLayout* tool_grid = nullptr;
    QLabel* tool_empty_label = nullptr;
    QHash<QString, int> _tool_pages; // tool id -> stack position
    QHash<QString, QPushButton*> _tool_cards;
    QStringList _recent_tool_ids;
    QStringList _visible_tool_ids;
    int _tool_grid_columns = 3;

signals:
    void page_changed(const QString& tool_id); // empty: the catalogue

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* make_tool_card(const ToolDef& def);
    QWidget* _wrap_tool_page(const ToolDef& def);
    void _record_tool_use(const QString& id);
    void _rebuild_recent();

    AppServices& app_;
    QButtonGroup* chip_group_ = nullptr;
    bool relayout_queued_ = false;
};

// Placeholder content for a tool whose page is not part of this build yet.
QWidget* coming_soon_content(const QString& what);

} // namespace tavindo
