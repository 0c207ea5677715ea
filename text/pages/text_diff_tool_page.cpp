/*
 * Builds the two-text comparison page and turns its settings into a comparison whose result fills
 * three HTML views and four figure tiles. A run decides by combined length whether to compare on
 * the GUI thread or hand the texts to TextDiffWorker. Replies are matched through the request_
 * counter, so a reply is shown only if no later run or cancel has changed it. The busy row's
 * visibility is the only record of a running background comparison: _set_busy toggles it and
 * diff_running reads it. Swapping exchanges the texts and starts no comparison.
 */
#include "text/pages/text_diff_tool_page.h"

#include "common/digits.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "text/pages/text_tool_helpers.h"
#include "text/text_diff_worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavindo {

namespace {

// Makes one read-only result view. Link following is off, so clicking an anchor inside the diff
// HTML cannot navigate away and replace the shown comparison.
QTextBrowser* diff_view(const char* name) {
    auto* view = new QTextBrowser;
    view->setObjectName(QString::fromLatin1(name));
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setLayoutDirection(Qt::RightToLeft);
    view->setMinimumHeight(240);
    return view;
}

// Gathers the theme's error and success container colours, each followed by its on-colour, in the
// field order DiffColours declares. It is called on every render, not cached.
DiffColours palette_colours() {
    return {THEME.p.error_container, THEME.p.on_error_container, THEME.p.success_container,
            THEME.p.on_success_container};
}

} // namespace

TextDiffToolPage::TextDiffToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // The two texts, side by side.
    auto* first_card = new Card(QStringLiteral("متن اول"));
    diff_first = _make_tool_text_edit(QStringLiteral("متن اول (نسخه قدیمی)..."), 190);
    diff_first->setObjectName(QStringLiteral("diff_first"));
    first_card->add(diff_first);
    auto* second_card = new Card(QStringLiteral("متن دوم"));
    diff_second = _make_tool_text_edit(QStringLiteral("متن دوم (نسخه جدید)..."), 190);
    diff_second->setObjectName(QStringLiteral("diff_second"));
    second_card->add(diff_second);
    auto* texts = new QHBoxLayout;
    texts->setSpacing(12);
    texts->addWidget(first_card, 1);
    texts->addWidget(second_card, 1);
    layout->addLayout(texts, 1);

    // Settings and figures.
    auto* settings_card = new Card(QStringLiteral("تنظیمات مقایسه"));
    diff_mode_combo = new QComboBox;
    diff_mode_combo->setObjectName(QStringLiteral("diff_mode_combo"));
    for (const DiffModeInfo& mode : DIFF_MODES)
        diff_mode_combo->addItem(mode.title());
    diff_mode_combo->setMinimumWidth(160);
    diff_ignore_spaces = new QCheckBox(QStringLiteral("نادیده گرفتن تفاوت فاصله‌ها"));
    diff_ignore_spaces->setObjectName(QStringLiteral("diff_ignore_spaces"));
    diff_ignore_spaces->setChecked(true);
    diff_normalize =
        new QCheckBox(QStringLiteral("یکدست‌سازی ی/ک و اعداد قبل از مقایسه"));
    diff_normalize->setObjectName(QStringLiteral("diff_normalize"));
    diff_normalize->setChecked(true);
    diff_run_btn = make_button(QStringLiteral("🆚 مقایسه کن"), ButtonKind::Filled);
    diff_swap_btn = make_button(QStringLiteral("⇄ جابه‌جایی دو متن"), ButtonKind::Outlined);

    // The busy row stays hidden until a background comparison starts, and its visibility doubles
    // as the running flag read by diff_running.
    diff_busy_row = new QWidget;
    diff_busy_label = make_label(QStringLiteral("در حال مقایسه..."), QStringLiteral("Muted"));
    diff_cancel_btn = make_button(QStringLiteral("لغو"), ButtonKind::Danger);
    auto* busy_layout = row({diff_busy_label, diff_cancel_btn, nullptr});
    busy_layout->setContentsMargins(0, 0, 0, 0);
    diff_busy_row->setLayout(busy_layout);
    diff_busy_row->hide();

    diff_similarity_tile = new StatTile(QStringLiteral("شباهت"));
    diff_added_tile = new StatTile(QStringLiteral("اضافه‌شده"));
    diff_removed_tile = new StatTile(QStringLiteral("حذف‌شده"));
    diff_same_tile = new StatTile(QStringLiteral("بی‌تغییر"));
    settings_card->add({field_row(QStringLiteral("نوع مقایسه:"), {diff_mode_combo, nullptr}),
                        row({diff_ignore_spaces, diff_normalize, nullptr}, 18),
                        row({diff_run_btn, diff_swap_btn, nullptr}), diff_busy_row,
                        row({diff_similarity_tile, diff_added_tile, diff_removed_tile, diff_same_tile})});
    layout->addWidget(settings_card);

    // The differences.
    auto* views_card =
        new Card(QStringLiteral("تفاوت‌ها"),
                 QStringLiteral("قرمز و خط‌خورده = حذف‌شده، سبز = اضافه‌شده"));
    // Tab order is the unified view, then the second text with additions, then the first text with
    // removals.
    diff_tabs = new QTabWidget;
    diff_tabs->setObjectName(QStringLiteral("diff_tabs"));
    diff_unified_view = diff_view("diff_unified_view");
    diff_second_view = diff_view("diff_second_view");
    diff_first_view = diff_view("diff_first_view");
    diff_tabs->addTab(diff_unified_view, QStringLiteral("نمای یکپارچه"));
    diff_tabs->addTab(diff_second_view, QStringLiteral("متن دوم (اضافه‌ها)"));
    diff_tabs->addTab(diff_first_view, QStringLiteral("متن اول (حذف‌ها)"));
    views_card->add(diff_tabs);
    layout->addWidget(views_card, 2);

    worker_ = new TextDiffWorker(this);
    // Only the reply to the latest request is shown. A cancel or a newer synchronous run changes
    // request_, so a stale reply fails this check and leaves the busy row and the views untouched.
    connect(worker_, &TextDiffWorker::compared, this, [this](quint64 request, const TextDiff& diff) {
        if (request != request_)
            return;
        _set_busy(false);
        _show_diff(diff);
    });
    connect(diff_run_btn, &QPushButton::clicked, this, &TextDiffToolPage::run_text_diff);
    connect(diff_swap_btn, &QPushButton::clicked, this, &TextDiffToolPage::_swap_diff_texts);
    connect(diff_cancel_btn, &QPushButton::clicked, this, &TextDiffToolPage::cancel_text_diff);
}

CompareOptions TextDiffToolPage::current_compare_options() const {
    CompareOptions options;
    // The mode is looked up by the combo's displayed title. If no entry matches, word comparison
    // is the fallback.
    const DiffModeInfo* mode = find_diff_mode(diff_mode_combo->currentText());
    options.mode = mode ? mode->mode : DiffMode::Word;
    options.ignore_spaces = diff_ignore_spaces->isChecked();
    options.normalize = diff_normalize->isChecked();
    return options;
}

bool TextDiffToolPage::diff_running() const {
    return !diff_busy_row->isHidden();
}

// Refuses when both boxes hold only whitespace, then picks the path by size. With a limit of 1000
// and texts of 600 and 500 characters, 1100 exceeds it, so the worker takes the job and request_
// becomes the id it returns. With 300 and 200 characters the comparison runs at once.
void TextDiffToolPage::run_text_diff() {
    const QString first = diff_first->toPlainText();
    const QString second = diff_second->toPlainText();
    if (first.trimmed().isEmpty() && second.trimmed().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("هر دو متن خالی است"), Tone::Warn);
        return;
    }
    const CompareOptions options = current_compare_options();
    if (first.size() + second.size() > diff_background_chars) {
        request_ = worker_->request(first, second, options);
        _set_busy(true);
        return;
    }
    if (worker_->pending()) { // a small comparison replaces a large one still running
        worker_->cancel();
        _set_busy(false);
    }
    // Bumping the counter makes any reply still on its way from the worker fail the check in the
    // compared handler.
    ++request_;
    // compare_texts may yield nothing, and then the previous views and tiles stay as they were.
    if (const auto diff = compare_texts(first, second, options))
        _show_diff(*diff);
}

// The counter is bumped as well as the worker being cancelled, so even a reply that was already
// queued is discarded.
void TextDiffToolPage::cancel_text_diff() {
    worker_->cancel();
    ++request_;
    _set_busy(false);
    app_.set_status(QStringLiteral("مقایسه لغو شد"));
}

void TextDiffToolPage::_set_busy(bool busy) {
    diff_busy_row->setVisible(busy);
}

void TextDiffToolPage::_show_diff(const TextDiff& diff) {
    const DiffColours colours = palette_colours();
    diff_unified_view->setHtml(diff_document(diff_fragment_html(diff.unified, colours)));
    diff_second_view->setHtml(diff_document(diff_fragment_html(diff.second, colours)));
    diff_first_view->setHtml(diff_document(diff_fragment_html(diff.first, colours)));
    // Similarity is followed by the Arabic percent sign, U+066A, after its Persian digits; the
    // three counts are shown as bare numbers.
    diff_similarity_tile->set_value(persianize_digits(QString::number(diff.stats.similarity)) + QChar(0x066A));
    diff_added_tile->set_value(persianize_digits(QString::number(diff.stats.added)));
    diff_removed_tile->set_value(persianize_digits(QString::number(diff.stats.removed)));
    diff_same_tile->set_value(persianize_digits(QString::number(diff.stats.same)));
    // When nothing was added or removed, a notice also reports that the texts have no differences.
    if (diff.stats.added == 0 && diff.stats.removed == 0)
        Toast::show_message(app_.window_widget(), QStringLiteral("دو متن هیچ تفاوتی ندارند"), Tone::Info);
}

// Both texts are read before either box is written, since writing the first box first would lose
// its old content. No comparison runs afterwards.
void TextDiffToolPage::_swap_diff_texts() {
    const QString first = diff_first->toPlainText();
    const QString second = diff_second->toPlainText();
    _replace_all_text(diff_first, second);
    _replace_all_text(diff_second, first);
}

QWidget* create_text_diff_tool(AppServices& app) {
    return new TextDiffToolPage(app);
}

} // namespace tavindo
