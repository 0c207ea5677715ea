// The letter page's two arrangements: in a wide window (1280 pixels and more) the form scrolls on its own and
// the live preview stands beside it, always in view; in a narrower one the form takes the page and a toggle at
// its top shows the preview in its place, the form keeping its place to come back to.
#include "letters/pages/letter_page.h"

#include "kit/widgets/cards.h"
#include "kit/widgets/kit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tavindo {

void LetterPage::_arrange_letter_columns(QVBoxLayout* page_layout, QWidget* preview_card) {
    // Everything the constructor put on the page, but the preview card, goes into the scrolling form column.
    auto* form = new QWidget;
    auto* form_layout = new QVBoxLayout(form);
    form_layout->setContentsMargins(page_layout->contentsMargins());
    form_layout->setSpacing(page_layout->spacing());
    while (page_layout->count() > 0) {
        const int stretch = page_layout->stretch(0);
        QLayoutItem* item = page_layout->takeAt(0);
        if (item->widget() == preview_card) {
            delete item;
            continue;
        }
        if (QWidget* w = item->widget()) {
            form_layout->addWidget(w, stretch);
            delete item;
        } else if (QLayout* l = item->layout()) {
            l->setParent(nullptr);
            form_layout->addLayout(l);
            delete item;
        } else {
            form_layout->addItem(item); // stretches and spacings
        }
    }
    letter_form_scroll = wrap_scrollable(form);

    preview_toggle = make_button(QStringLiteral("👁️ پیش‌نمایش نامه"), ButtonKind::Outlined,
                                 QStringLiteral("نامه را همان‌طور که چاپ می‌شود ببینید؛ دوباره بزنید تا به فرم، همان "
                                                "جایی که بودید، برگردید"));
    preview_toggle->setCheckable(true);
    connect(preview_toggle, &QPushButton::toggled, this, [this](bool) { _sync_letter_columns(); });

    // The preview has its column's height: it needs less than under the form.
    preview_stack->setMinimumHeight(300);
    paper->setMinimumHeight(290);
    auto* preview_column = new QWidget;
    auto* preview_layout = new QVBoxLayout(preview_column);
    preview_layout->setContentsMargins(20, 22, 20, 16);
    preview_layout->addWidget(preview_card, 1);
    letter_preview_column = preview_column;

    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->setSpacing(0);
    auto* toggle_row = new QHBoxLayout;
    toggle_row->setContentsMargins(26, 10, 26, 0);
    toggle_row->addStretch(1);
    toggle_row->addWidget(preview_toggle);
    page_layout->addLayout(toggle_row);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(letter_form_scroll, 3);
    columns->addWidget(preview_column, 2);
    page_layout->addLayout(columns, 1);
    _sync_letter_columns();
}

bool LetterPage::letter_columns_side_by_side() const {
    // A 1280-pixel window leaves the page about 1060 pixels beside the navigation rail.
    return width() >= LETTER_SIDE_BY_SIDE_WIDTH;
}

void LetterPage::_sync_letter_columns() {
    if (!letter_form_scroll)
        return;
    const bool wide = letter_columns_side_by_side();
    preview_toggle->setVisible(!wide);
    const bool preview_only = !wide && preview_toggle->isChecked();
    letter_form_scroll->setVisible(wide || !preview_only);
    letter_preview_column->setVisible(wide || preview_only);
    preview_toggle->setText(preview_only ? QStringLiteral("✏️ بازگشت به فرم") : QStringLiteral("👁️ پیش‌نمایش نامه"));
}

void LetterPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _sync_letter_columns();
}

} // namespace tavindo
