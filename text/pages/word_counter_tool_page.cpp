/*
 * Builds a page with a text box, a grid of eight figure tiles and a label of frequent words, and
 * refreshes all of them from word_counter_stats each time the box's text changes. The tiles sit in
 * wc_tiles under the keys of TILES, and update_word_counter uses the same keys to route each
 * figure to its tile. The paste button fills the box through the shared clipboard helper, and that
 * edit fires the same refresh.
 */
#include "text/pages/word_counter_tool_page.h"

#include "common/digits.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/kit.h"
#include "text/pages/text_tool_helpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavindo {

namespace {

struct TileDef {
    const char* key;
    const char* caption;
};

// Key and caption of each tile in grid order; the keys must match the ones update_word_counter
// looks up, or its wc_tiles.value call finds no tile.
const TileDef TILES[] = {
    {"words", "کلمات"},
    {"chars", "نویسه با فاصله"},
    {"chars_no_spaces", "نویسه بدون فاصله"},
    {"sentences", "جمله‌ها"},
    {"paragraphs", "پاراگراف‌ها"},
    {"lines", "خطوط"},
    {"unique_words", "کلمات یکتا"},
    {"reading_minutes", "زمان خواندن (دقیقه)"},
};

} // namespace

WordCounterToolPage::WordCounterToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* text_card = new Card(QStringLiteral("متن"));
    wc_text = _make_tool_text_edit(QStringLiteral("متن خود را اینجا بنویسید یا پیست کنید..."), 250);
    wc_text->setObjectName(QStringLiteral("wc_text"));
    auto* paste_btn = make_button(QStringLiteral("📋 ورود از کلیپ‌بورد"), ButtonKind::Outlined);
    text_card->add_action(paste_btn);
    text_card->add(wc_text);
    // Stretch 1 gives the text card the page's spare height; the two other cards keep their
    // natural size.
    layout->addWidget(text_card, 1);

    auto* stats_card = new Card(QStringLiteral("آمار متن"));
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    int index = 0;
    for (const TileDef& def : TILES) {
        auto* tile = new StatTile(QString::fromUtf8(def.caption));
        wc_tiles.insert(QString::fromLatin1(def.key), tile);
        // Four columns: index 3 (sentences) lands at row 0, column 3, and index 4 (paragraphs) at
        // row 1, column 0, so the eight tiles fill two rows.
        grid->addWidget(tile, index / 4, index % 4);
        ++index;
    }
    stats_card->add(grid);
    layout->addWidget(stats_card);

    auto* frequent_card =
        new Card(QStringLiteral("پرتکرارترین کلمات"),
                 QStringLiteral("کلمات کوتاه و حروف ربط شمرده نمی‌شوند."));
    wc_frequent_label =
        make_label(QStringLiteral("—"), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    wc_frequent_label->setObjectName(QStringLiteral("wc_frequent_label"));
    wc_frequent_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    frequent_card->add(wc_frequent_label);
    layout->addWidget(frequent_card);

    connect(wc_text, &QTextEdit::textChanged, this, &WordCounterToolPage::update_word_counter);
    connect(paste_btn, &QPushButton::clicked, this, &WordCounterToolPage::paste_word_counter_text);
    // Fills the tiles and the label once for the empty box, since textChanged has not fired yet.
    update_word_counter();
}

void WordCounterToolPage::update_word_counter() {
    const WordCounterStats stats = word_counter_stats(wc_text->toPlainText());
    const std::pair<const char*, int> values[] = {
        {"words", stats.words},
        {"chars", stats.chars},
        {"chars_no_spaces", stats.chars_no_spaces},
        {"sentences", stats.sentences},
        {"paragraphs", stats.paragraphs},
        {"lines", stats.lines},
        {"unique_words", stats.unique_words},
        {"reading_minutes", stats.reading_minutes},
    };
    for (const auto& [key, value] : values)
        wc_tiles.value(QString::fromLatin1(key))->set_value(persianize_digits(QString::number(value)));
    wc_frequent_label->setText(frequent_words_text(stats.frequent));
}

void WordCounterToolPage::paste_word_counter_text() {
    // The returned bool is not needed here: an empty clipboard already shows a warning, and a
    // successful paste raises textChanged, which recomputes everything.
    _paste_clipboard_into(app_, wc_text);
}

QWidget* create_word_counter_tool(AppServices& app) {
    return new WordCounterToolPage(app);
}

} // namespace tavindo
