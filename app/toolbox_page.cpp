#include "app/toolbox_page.h"

#include "app/services.h"
#include "app/widgets/cards.h"
#include "app/widgets/feedback.h"
#include "app/widgets/kit.h"
#include "common/json.h"
#include "text/text_helpers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace tavindo {

ToolboxPage::ToolboxPage(AppServices& app, QWidget* parent)
    : QStackedWidget(parent), tool_defs(_tool_definitions()), app_(app) {
    _recent_tool_titles = parse_recent_tools(app.settings().value(QStringLiteral("recent_tools")));

    auto* page = new QWidget;
    QVBoxLayout* layout =
        _page_shell(page, QStringLiteral("🧰 جعبهابزار"),
                    QStringLiteral("ابزارها بر اساس کاربرد دستهبندی شدهاند؛ میتوانید جستوجو هم بکنید."));

    tool_search = new QLineEdit;
    tool_search->setObjectName(QStringLiteral("Search"));
    tool_search->setPlaceholderText(QStringLiteral("جستوجوی ابزار... (مثلاً: کلاژ، پیدیاف، رمز)"));
    tool_search->setClearButtonEnabled(true);
    connect(tool_search, &QLineEdit::textChanged, this, &ToolboxPage::_refresh_tool_grid);
    connect(tool_search, &QLineEdit::returnPressed, this, &ToolboxPage::_open_first_tool_result);
    layout->addWidget(tool_search);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    chip_group_ = new QButtonGroup(this);
    chip_group_->setExclusive(true);
    QStringList chip_texts = {QStringLiteral("همه")};
    chip_texts += TOOL_CATEGORIES;
    for (const QString& text : chip_texts) {
        QPushButton* chip = make_chip(text, true, category_chips.isEmpty());
        chip_group_->addButton(chip);
        category_chips.append(chip);
        chips->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, &ToolboxPage::_refresh_tool_grid);
    }
    chips->addStretch(1);
    layout->addLayout(chips);

    recent_host = new QWidget;
    auto* recent_layout = new QVBoxLayout(recent_host);
    recent_layout->setContentsMargins(0, 0, 0, 0);
    recent_layout->addWidget(make_label(QStringLiteral("⭐ اخیراً استفادهشده"), QStringLiteral("FieldLabel")));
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

    tool_empty_label = make_label(QStringLiteral("ابزاری با این نام پیدا نشد."), QStringLiteral("Muted"), Qt::AlignCenter);
    tool_empty_label->hide();
    layout->addWidget(tool_empty_label);
    layout->addStretch(1);

    for (int i = 0; i < int(tool_defs.size()); ++i) {
        const ToolDef& def = tool_defs[size_t(i)];
        auto* card = new QPushButton(def.icon + QLatin1Char('\n') + def.title);
        card->setObjectName(QStringLiteral("ToolCard"));
        card->setCursor(Qt::PointingHandCursor);
        card->setMinimumHeight(104);
        card->setToolTip(def.subtitle + QLatin1Char('\n') + def.category);
        card->hide();
        connect(card, &QPushButton::clicked, this, [this, i] { open_tool(i); });
        _tool_cards.insert(i, card);
    }

    addWidget(wrap_scrollable(page));
    connect(this, &QStackedWidget::currentChanged, this, [this] { emit page_changed(current_tool()); });
    _refresh_tool_grid();
}

QStringList ToolboxPage::parse_recent_tools(const QVariant& stored) {
    QStringList titles;
    if (!stored.isValid())
        return titles;
    const ordered_json list = ordered_json::parse(stored.toString().toStdString(), nullptr, false);
    if (!list.is_array())
        return titles;
    for (const auto& item : list) {
        if (titles.size() >= RECENT_TOOLS_LIMIT)
            break;
        titles.append(item.is_string() ? QString::fromStdString(item.get<std::string>())
                                       : QString::fromStdString(item.dump()));
    }
    return titles;
}

QList<int> ToolboxPage::_matching_tool_indexes() const {
    QAbstractButton* checked = chip_group_->checkedButton();
    const QString category = checked ? checked->text() : QStringLiteral("همه");
    const QString query = _search_key(tool_search->text());
    QList<int> matches;
    for (int i = 0; i < int(tool_defs.size()); ++i) {
        const ToolDef& def = tool_defs[size_t(i)];
        if (category != QStringLiteral("همه") && category != def.category)
            continue;
        if (!query.isEmpty()) {
            const QString haystack = _search_key(def.title + QLatin1Char(' ') + def.subtitle + QLatin1Char(' ') +
                                                 def.keywords + QLatin1Char(' ') + def.category);
            if (!haystack.contains(query))
                continue;
        }
        matches.append(i);
    }
    return matches;
}

int ToolboxPage::column_count() const {
    int width = tool_grid_host->width();
    if (width <= 0 || !tool_grid_host->isVisible())
        width = std::max(320, window()->width() - 300);
    return std::clamp(width / 235, 2, 6);
}

void ToolboxPage::_refresh_tool_grid() {
    while (tool_grid->count() > 0)
        delete tool_grid->takeAt(0);
    for (QPushButton* card : qAsConst(_tool_cards))
        card->hide();
    _visible_tool_indexes = _matching_tool_indexes();
    _tool_grid_columns = column_count();
    for (int p = 0; p < _visible_tool_indexes.size(); ++p) {
        QPushButton* card = _tool_cards.value(_visible_tool_indexes[p]);
        tool_grid->addWidget(card, p / _tool_grid_columns, p % _tool_grid_columns);
        card->show();
    }
    for (int c = 0; c < _tool_grid_columns; ++c)
        tool_grid->setColumnStretch(c, 1);
    tool_empty_label->setVisible(_visible_tool_indexes.isEmpty());
    _rebuild_recent();
}

void ToolboxPage::_rebuild_recent() {
    while (QLayoutItem* item = recent_grid->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    int column = 0;
    for (const QString& title : qAsConst(_recent_tool_titles)) {
        for (int i = 0; i < int(tool_defs.size()); ++i) {
            const ToolDef& def = tool_defs[size_t(i)];
            if (def.title != title)
                continue;
            QPushButton* chip = make_chip(def.icon + QStringLiteral("  ") + def.title, false);
            chip->setToolTip(def.subtitle);
            connect(chip, &QPushButton::clicked, this, [this, i] { open_tool(i); });
            recent_grid->addWidget(chip, 0, column++);
            break;
        }
    }
    recent_host->setVisible(column > 0);
}

void ToolboxPage::_open_first_tool_result() {
    if (_visible_tool_indexes.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابزاری با این نام پیدا نشد"), QStringLiteral("warn"));
        return;
    }
    open_tool(_visible_tool_indexes.first());
}

void ToolboxPage::_record_tool_use(int index) {
    const QString& title = tool_defs[size_t(index)].title;
    _recent_tool_titles.removeAll(title);
    _recent_tool_titles.prepend(title);
    while (_recent_tool_titles.size() > RECENT_TOOLS_LIMIT)
        _recent_tool_titles.removeLast();
    ordered_json list = ordered_json::array();
    for (const QString& t : qAsConst(_recent_tool_titles))
        list.push_back(t.toStdString());
    app_.settings().setValue(QStringLiteral("recent_tools"), QString::fromUtf8(json_dump(list)));
    if (currentIndex() == 0)
        _refresh_tool_grid();
}

void ToolboxPage::open_tool(int index) {
    if (index < 0 || index >= int(tool_defs.size()))
        return;
    _record_tool_use(index);
    if (!_tool_pages.contains(index))
        _tool_pages.insert(index, addWidget(_wrap_tool_page(tool_defs[size_t(index)])));
    setCurrentIndex(_tool_pages.value(index));
    fade_in(currentWidget());
}

void ToolboxPage::show_catalogue() {
    setCurrentIndex(0);
    _refresh_tool_grid();
    fade_in(currentWidget());
}

QWidget* ToolboxPage::tool_page(int index) const {
    return _tool_pages.contains(index) ? widget(_tool_pages.value(index)) : nullptr;
}

int ToolboxPage::current_tool() const {
    for (auto it = _tool_pages.constBegin(); it != _tool_pages.constEnd(); ++it) {
        if (it.value() == currentIndex())
            return it.key();
    }
    return -1;
}

QWidget* ToolboxPage::_wrap_tool_page(const ToolDef& def) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(26, 20, 26, 20);
    layout->setSpacing(14);
    QPushButton* back = make_button(QStringLiteral("🔙 فهرست ابزارها"), QStringLiteral("text"));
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
    QWidget* content = def.builder ? def.builder(app_) : coming_soon_content(def.title);
    layout->addWidget(content, 1);
    return wrap_scrollable(frame);
}

QWidget* coming_soon_content(const QString& what) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Banner(QStringLiteral("«%1» در نسخه‌های بعدی تاویندو به این بخش اضافه می‌شود.").arg(what),
                                 QStringLiteral("info")));
    layout->addStretch(1);
    return box;
}

} // namespace tavindo
