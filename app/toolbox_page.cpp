/*
 * Shows the tool catalogue and opens tool pages in one QStackedWidget, whose index 0 is the
 * scrollable catalogue. One card per tool is made once, in the constructor. _refresh_tool_grid
 * hides all cards and lays out only those that pass the category chip and the search box, with a
 * column count taken from the grid's width. Opening a tool records it in the recent list, which is
 * saved to settings and drawn as chips above the grid. It then builds the tool's page on first use
 * and keeps its stack index in _tool_pages.
 */
#include "app/toolbox_page.h"

#include "app/tool_search.h"

#include "common/json.h"
#include "kit/services.h"
#include "kit/settings.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/flow_layout.h"
#include "kit/widgets/kit.h"
#include "text/text_helpers.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace tavindo {

ToolboxPage::ToolboxPage(AppServices& app, QWidget* parent)
    : QStackedWidget(parent), tool_defs(_tool_definitions()), app_(app) {
    // Loaded before the grid is built, so the first refresh already shows the recent chips.
    _recent_tool_ids = parse_recent_tools(read_setting_json(app.settings(), settings_keys::RECENT_TOOLS));

    auto* page = new QWidget;
    QVBoxLayout* layout = _page_shell(page, QStringLiteral("🧰 جعبه‌ابزار"),
                                      QStringLiteral("ابزارها بر اساس کاربرد دسته‌بندی شده‌اند؛ می‌توانید "
                                                     "جست‌وجو هم بکنید."));

    tool_search = new QLineEdit;
    tool_search->setObjectName(QStringLiteral("Search"));
    tool_search->setPlaceholderText(
        QStringLiteral("جست‌وجوی ابزار... (مثلاً: کلاژ، پی‌دی‌اف، رمز)"));
    tool_search->setClearButtonEnabled(true);
    // Each keystroke refilters the grid, and Return opens the first result of the latest refresh.
    connect(tool_search, &QLineEdit::textChanged, this, &ToolboxPage::_refresh_tool_grid);
    connect(tool_search, &QLineEdit::returnPressed, this, &ToolboxPage::_open_first_tool_result);
    layout->addWidget(tool_search);

    // The chips wrap to a second row in a narrow window.
    auto* chips = new FlowLayout(nullptr, 8, 8);
    chip_group_ = new QButtonGroup(this);
    chip_group_->setExclusive(true);
    QStringList chip_texts = {QStringLiteral("همه")};
    chip_texts += TOOL_CATEGORIES;
    for (const QString& text : chip_texts) {
        // Only the first chip, the all-tools one, starts checked, because category_chips is empty
        // only when it is made. The exclusive group keeps exactly one chip checked from then on.
        QPushButton* chip = make_chip(text, true, category_chips.isEmpty());
        chip_group_->addButton(chip);
        category_chips.append(chip);
        chips->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, &ToolboxPage::_refresh_tool_grid);
    }
    layout->addLayout(chips);

    recent_host = new QWidget;
    auto* recent_layout = new QVBoxLayout(recent_host);
    recent_layout->setContentsMargins(0, 0, 0, 0);
    recent_layout->addWidget(
        make_label(QStringLiteral("⭐ اخیراً استفاده‌شده"), QStringLiteral("FieldLabel")));
    recent_grid = new QGridLayout;
    recent_grid->setSpacing(8);
    recent_grid->setAlignment(Qt::AlignLeading);
    recent_layout->addLayout(recent_grid);
    recent_host->hide();
    layout->addWidget(recent_host);

    tool_grid_host = new QWidget;
    tool_grid = new QGridLayout(tool_grid_host);
    tool_grid->setSpacing(12);
    tool_grid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tool_grid_host);

    tool_empty_label =
        make_label(QStringLiteral("ابزاری با این نام پیدا نشد."), QStringLiteral("Muted"), Qt::AlignCenter);
    tool_empty_label->hide();
    layout->addWidget(tool_empty_label);
    layout->addStretch(1);

    // Cards are made once and reused. The grid only rearranges, shows and hides them, so their
    // click connections persist.
    for (const ToolDef& def : tool_defs) {
        _tool_cards.insert(def.id, make_tool_card(def));
        // The id is captured by value, so the lambda does not depend on def after the loop ends.
        connect(_tool_cards.value(def.id), &QPushButton::clicked, this, [this, id = def.id] { open_tool(id); });
    }
    // The grid follows its own width: a window that shrinks or grows gets as many equal columns as fit.
    tool_grid_host->installEventFilter(this);

    // The catalogue is added first, which makes it index 0; _record_tool_use and show_catalogue
    // rely on that.
    addWidget(wrap_scrollable(page));
    connect(this, &QStackedWidget::currentChanged, this, [this] { emit page_changed(current_tool()); });
    // The initial layout. The grid may be laid out again once the widget has a real width.
    _refresh_tool_grid();
}

bool ToolboxPage::tool_is_coming(const ToolDef& def) {
    // A tool with no builder, or one listed as not built yet, gets the coming-soon look.
    return !def.builder || tools_not_built_yet().contains(def.id);
}

QPushButton* ToolboxPage::make_tool_card(const ToolDef& def) {
    const bool coming = tool_is_coming(def);
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("ToolCard"));
    card->setProperty("coming", coming);
    card->setCursor(Qt::PointingHandCursor);
    card->setAccessibleName(def.title);
    card->setToolTip(
        def.subtitle + QLatin1Char('\n') + def.category +
        (coming ? QStringLiteral("\nاین ابزار به‌زودی به تاویندو اضافه می‌شود.")
                : QString()));
    // Equal columns: the grid shares its width, the cards' texts never widen a column.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(4);
    QLabel* icon = make_label(def.icon, QStringLiteral("ToolIcon"), Qt::AlignCenter);
    QLabel* title = make_label(def.title, QStringLiteral("ToolCardTitle"), Qt::AlignCenter, true);
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(title);
    if (coming)
        layout->addWidget(make_label(QStringLiteral("به‌زودی"), QStringLiteral("ComingBadge"), Qt::AlignCenter),
                          0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The labels let mouse events pass through, so a click anywhere on the card reaches the
    // button.
    for (QLabel* label : card->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setMinimumHeight(TOOL_CARD_MIN_HEIGHT);
    // The card stays hidden until a refresh places it in the grid.
    card->hide();
    return card;
}

bool ToolboxPage::eventFilter(QObject* watched, QEvent* event) {
    // Resize events can arrive in bursts. The flag allows only one relayout to wait at a time; it
    // runs after control returns to the event loop and checks again whether it is still needed.
    if (watched == tool_grid_host && event->type() == QEvent::Resize && !relayout_queued_ && needs_relayout()) {
        relayout_queued_ = true;
        QTimer::singleShot(0, this, [this] {
            relayout_queued_ = false;
            if (needs_relayout())
                _refresh_tool_grid();
        });
    }
    return QStackedWidget::eventFilter(watched, event);
}

QStringList ToolboxPage::parse_recent_tools(const QString& stored) {
    QStringList ids;
    // Parsing without exceptions gives a discarded value on bad input. That value is not an array,
    // so corrupt settings give an empty list.
    const ordered_json list = ordered_json::parse(stored.toStdString(), nullptr, false);
    if (!list.is_array())
        return ids;
    for (const auto& item : list) {
        // Keeps at most RECENT_TOOLS_LIMIT (4) ids. Items that are not strings, or that name no
        // tool, are skipped.
        if (ids.size() >= RECENT_TOOLS_LIMIT)
            break;
        if (!item.is_string())
            continue;
        const QString value = QString::fromStdString(item.get<std::string>());
        // Ids; lists stored by older versions hold titles.
        const QString id = find_tool(value) ? value : tool_id_for_title(value);
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QStringList ToolboxPage::_matching_tool_ids() const {
    QAbstractButton* checked = chip_group_->checkedButton();
    // With no chip checked, every category is shown. Filtering compares the chip's text with the
    // tool's category string.
    const QString category = checked ? checked->text() : QStringLiteral("همه");
    const QString query = tool_search->text();
    QStringList matches;
    for (const ToolDef& def : tool_defs) {
        if (category != QStringLiteral("همه") && category != def.category)
            continue;
        if (tool_matches_query(def, query))
            matches.append(def.id);
    }
    return matches;
}

int ToolboxPage::column_count() const {
    // A hidden or not yet sized host has no usable width, so the window width minus 300, but at
    // least 320, stands in for it.
    int width = tool_grid_host->width();
    if (width <= 0 || !tool_grid_host->isVisible())
        width = std::max(320, window()->width() - 300);
    // Allows about 235 pixels per column. For example, 1000 pixels give 4 columns, while 400 give
    // 1, which is raised to the minimum of 2.
    return std::clamp(width / 235, 2, MAX_TOOL_COLUMNS);
}

void ToolboxPage::_refresh_tool_grid() {
    // Deleting the layout items frees only the items themselves. The cards survive and are hidden
    // next.
    while (tool_grid->count() > 0)
        delete tool_grid->takeAt(0);
    for (QPushButton* card : qAsConst(_tool_cards))
        card->hide();
    _visible_tool_ids = _matching_tool_ids();
    _tool_grid_columns = column_count();
    for (int p = 0; p < _visible_tool_ids.size(); ++p) {
        QPushButton* card = _tool_cards.value(_visible_tool_ids[p]);
        // Cards fill the rows in catalogue order. With 4 columns, the sixth card (p = 5) lands in
        // row 1, column 1.
        tool_grid->addWidget(card, p / _tool_grid_columns, p % _tool_grid_columns);
        card->show();
    }
    for (int c = 0; c < MAX_TOOL_COLUMNS; ++c) // columns left over from a wider grid take no room
        tool_grid->setColumnStretch(c, c < _tool_grid_columns ? 1 : 0);
    // The empty notice appears only when no tool passes the filter.
    tool_empty_label->setVisible(_visible_tool_ids.isEmpty());
    // The recent row is rebuilt on every refresh.
    _rebuild_recent();
}

void ToolboxPage::_rebuild_recent() {
    while (QLayoutItem* item = recent_grid->takeAt(0)) {
        // deleteLater is used because the chip being removed may be the one whose click is still
        // being handled: opening a tool from a recent chip records its use and refreshes this row.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    int column = 0;
    for (const QString& id : qAsConst(_recent_tool_ids)) {
        const ToolDef* def = find_tool(id);
        if (!def)
            continue;
        QPushButton* chip = make_chip(def->icon + QStringLiteral("  ") + def->title, false);
        chip->setToolTip(def->subtitle);
        connect(chip, &QPushButton::clicked, this, [this, id] { open_tool(id); });
        // All recent chips sit in one row. Ids that no longer name a tool are skipped and take no
        // column.
        recent_grid->addWidget(chip, 0, column++);
    }
    recent_host->setVisible(column > 0);
}

void ToolboxPage::_open_first_tool_result() {
    // Uses the ids from the last refresh, which textChanged keeps in step with the search box.
    if (_visible_tool_ids.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابزاری با این نام پیدا نشد"), Tone::Warn);
        return;
    }
    open_tool(_visible_tool_ids.first());
}

void ToolboxPage::_record_tool_use(const QString& id) {
    // Moves the id to the front without duplicates, then trims the list to the limit. For example,
    // using b when a,b,c,d is stored gives b,a,c,d.
    _recent_tool_ids.removeAll(id);
    _recent_tool_ids.prepend(id);
    while (_recent_tool_ids.size() > RECENT_TOOLS_LIMIT)
        _recent_tool_ids.removeLast();
    // Saved as a JSON array of ids, the form that parse_recent_tools reads back.
    ordered_json list = ordered_json::array();
    for (const QString& t : qAsConst(_recent_tool_ids))
        list.push_back(t.toStdString());
    write_setting(app_.settings(), settings_keys::RECENT_TOOLS, QString::fromUtf8(json_dump(list)));
    // The grid is refreshed only while the catalogue is showing; show_catalogue refreshes it on
    // return.
    if (currentIndex() == 0)
        _refresh_tool_grid();
}

void ToolboxPage::open_tool(const QString& tool_id) {
    const QString id = tool_id; // a copy: the caller's string may live in a list that the refresh below replaces
    const ToolDef* def = find_tool(id);
    if (!def)
        return;
    _record_tool_use(id);
    // A page is built the first time its tool opens and reused afterwards, with its stack index
    // remembered.
    if (!_tool_pages.contains(id))
        _tool_pages.insert(id, addWidget(_wrap_tool_page(*def)));
    // When the index actually changes, currentChanged reports the tool's id through page_changed.
    setCurrentIndex(_tool_pages.value(id));
    fade_in(currentWidget());
}

void ToolboxPage::show_catalogue() {
    setCurrentIndex(0);
    // Refreshes the grid, because the width may have changed while a tool page was showing.
    _refresh_tool_grid();
    fade_in(currentWidget());
}

QWidget* ToolboxPage::tool_page(const QString& id) const {
    // Returns null for a tool that has not been opened yet.
    return _tool_pages.contains(id) ? widget(_tool_pages.value(id)) : nullptr;
}

QString ToolboxPage::current_tool() const {
    // A linear search of the opened pages. The catalogue's index 0 is never in the map, so it
    // gives an empty id.
    for (auto it = _tool_pages.constBegin(); it != _tool_pages.constEnd(); ++it) {
        if (it.value() == currentIndex())
            return it.key();
    }
    return QString();
}

QWidget* ToolboxPage::_wrap_tool_page(const ToolDef& def) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(26, 20, 26, 20);
    layout->setSpacing(14);
    QPushButton* back = make_button(QStringLiteral("🔙 فهرست ابزارها"), ButtonKind::Text);
    connect(back, &QPushButton::clicked, this, &ToolboxPage::show_catalogue);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(make_label(def.icon + QStringLiteral("  ") + def.title, QStringLiteral("PageTitle")));
    titles->addWidget(make_label(def.subtitle, QStringLiteral("PageSubtitle")));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(back, 0, Qt::AlignTop);
    header->addStretch(1);
    header->addLayout(titles);
    layout->addLayout(header);
    layout->addWidget(hairline());
    // A tool without a builder gets the coming-soon notice instead. The content takes the stretch,
    // so it fills the remaining height.
    QWidget* content = def.builder ? def.builder(app_) : coming_soon_content(def.title);
    layout->addWidget(content, 1);
    return wrap_scrollable(frame);
}

// The notice names the tool, and the stretch keeps the banner at the top.
QWidget* coming_soon_content(const QString& what) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Banner(
        QStringLiteral(
            "«%1» در نسخه‌های بعدی تاویندو به این بخش اضافه می‌شود.")
            .arg(what),
        Tone::Info));
    layout->addStretch(1);
    return box;
}

} // namespace tavindo
