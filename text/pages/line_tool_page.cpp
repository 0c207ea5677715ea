/*
 * Page widget around process_lines, built from three cards. The first is an input box that also
 * takes dropped or opened text files. The second is a card of options mirroring LineToolOptions,
 * and the third is a result box. Running reads the widgets into a LineToolOptions at that moment,
 * processes the input, and shows the text and the statistics line. The result can be copied or
 * moved back into the input for another pass. A preset row is given the field names of
 * LINE_PRESET_FIELDS.
 */
#include "text/pages/line_tool_page.h"

#include "common/preset_book.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/preset_row.h"
#include "text/pages/text_file_loading.h"
#include "text/pages/text_tool_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavindo {

namespace {

// Creates a check box whose object name is the Latin-1 string name, set to the given initial
// state.
QCheckBox* named_check(const QString& text, const char* name, bool checked) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

} // namespace

LineToolPage::LineToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // The list.
    auto* input_card = new Card(QStringLiteral("فهرست ورودی"), QStringLiteral("هر خط یک عضو فهرست است."));
    line_input = new TextDropEdit;
    line_input->setObjectName(QStringLiteral("line_input"));
    line_input->setAcceptRichText(false);
    line_input->setLayoutDirection(Qt::RightToLeft);
    line_input->setFont(app_font(12));
    line_input->setMinimumHeight(180);
    line_input->setPlaceholderText(QStringLiteral("فهرست خود را اینجا بچسبانید یا فایل متنی را روی این کادر بکشید..."));
    auto* paste_btn = make_button(QStringLiteral("📋 ورود از کلیپ‌بورد"), ButtonKind::Outlined);
    auto* open_btn = make_button(QStringLiteral("📂 باز کردن فایل"), ButtonKind::Outlined);
    input_card->add_action(paste_btn);
    input_card->add_action(open_btn);
    input_card->add(line_input);
    layout->addWidget(input_card, 1);

    // What to do.
    auto* jobs_card = new Card(QStringLiteral("کارها"));
    line_sort_combo = new QComboBox;
    line_sort_combo->setObjectName(QStringLiteral("line_sort_combo"));
    // The items are the titles in LINE_SORT_MODES order. current_line_options passes the current
    // title as sort_mode, and find_line_sort_mode matches it by title.
    for (const LineSortMode& mode : LINE_SORT_MODES)
        line_sort_combo->addItem(mode.title());
    line_sort_combo->setMinimumWidth(220);
    // The initial states here equal the LineToolOptions defaults: unique off, ignore case on, trim
    // on, drop empty on, number removal and numbering off, Persian numbers on.
    line_unique = named_check(QStringLiteral("حذف خطوط تکراری"), "line_unique", false);
    line_ignore_case = named_check(QStringLiteral("تکراری‌ها را بدون توجه به نیم‌فاصله، ی/ک عربی و بزرگی حروف "
                                                  "بسنج"),
                                   "line_ignore_case", true);
    line_trim = named_check(QStringLiteral("حذف فاصله ابتدا و انتهای خطوط"), "line_trim", true);
    line_drop_empty = named_check(QStringLiteral("حذف خطوط خالی"), "line_drop_empty", true);
    line_remove_numbers =
        named_check(QStringLiteral("حذف شماره یا بولت ابتدای خطوط (۱. ، ۱) ، • ، -)"), "line_remove_numbers", false);
    line_number_lines = named_check(QStringLiteral("شماره‌گذاری خطوط"), "line_number_lines", false);
    line_number_start = new DigitSpinBox(0, 100000, 1);
    line_number_start->setObjectName(QStringLiteral("line_number_start"));
    setup_spinbox(line_number_start);
    line_separator_combo = new QComboBox;
    line_separator_combo->setObjectName(QStringLiteral("line_separator_combo"));
    // Editable, so any separator can be typed. NoInsert keeps typed text out of the item list,
    // while currentText still returns it. The last item starts with U+200F, the right-to-left
    // mark.
    line_separator_combo->setEditable(true);
    line_separator_combo->setInsertPolicy(QComboBox::NoInsert);
    line_separator_combo->addItems({QStringLiteral(". "), QStringLiteral(") "), QStringLiteral("- "),
                                    QStringLiteral(" — "), QStringLiteral("\u200f. ")});
    line_separator_combo->setMinimumWidth(90);
    line_persian_numbers =
        named_check(QStringLiteral("شماره‌ها فارسی باشند"), "line_persian_numbers", true);
    line_run_btn = make_button(QStringLiteral("🔤 اجرا"), ButtonKind::Filled);
    line_stats_label = make_label(QString(), QStringLiteral("ResultSmall"), Qt::AlignCenter, true);
    line_stats_label->setObjectName(QStringLiteral("line_stats_label"));

    // The immediately invoked lambda turns the Latin-1 names of LINE_PRESET_FIELDS into a
    // QStringList. persian_less is passed with them, the same collation the alphabetical sort
    // uses.
    line_preset_row = new PresetRow(
        app, QString::fromLatin1(PRESET_GROUP_LINES),
        [] {
            QStringList names;
            for (const char* name : LINE_PRESET_FIELDS)
                names << QString::fromLatin1(name);
            return names;
        }(),
        this, persian_less);
    jobs_card->add({line_preset_row, hairline(),
                    field_row(QStringLiteral("مرتب‌سازی:"), {line_sort_combo, nullptr}), line_unique,
                    line_ignore_case, line_trim, line_drop_empty, line_remove_numbers, hairline(), line_number_lines,
                    field_row(QStringLiteral("شروع از:"),
                              {line_number_start, make_label(QStringLiteral("جداکننده:"), QStringLiteral("FieldLabel")),
                               line_separator_combo, nullptr}),
                    line_persian_numbers, row({line_run_btn, nullptr}), line_stats_label});
    layout->addWidget(jobs_card);

    // The result.
    auto* result_card = new Card(QStringLiteral("نتیجه"));
    line_output = _make_tool_text_edit(QString(), 160, true);
    line_output->setObjectName(QStringLiteral("line_output"));
    line_copy_btn = make_button(QStringLiteral("📋 کپی نتیجه"), ButtonKind::Success);
    line_to_input_btn = make_button(QStringLiteral("⟲ نتیجه ← ورودی"), ButtonKind::Outlined);
    result_card->add({line_output, row({line_copy_btn, line_to_input_btn, nullptr})});
    layout->addWidget(result_card, 1);

    connect(paste_btn, &QPushButton::clicked, this, &LineToolPage::paste_line_input);
    connect(open_btn, &QPushButton::clicked, this, &LineToolPage::open_line_file);
    // A file dropped on the input box is loaded into it through _load_text_file_into.
    connect(line_input, &TextDropEdit::fileDropped, this,
            [this](const QString& path) { _load_text_file_into(line_input, path); });
    connect(line_run_btn, &QPushButton::clicked, this, &LineToolPage::run_line_tool);
    connect(line_copy_btn, &QPushButton::clicked, this, &LineToolPage::copy_line_result);
    connect(line_to_input_btn, &QPushButton::clicked, this, &LineToolPage::move_line_result_to_input);
}

// Every value is read from the widgets at call time. The separator is the combo's text, whether
// typed or chosen.
LineToolOptions LineToolPage::current_line_options() const {
    LineToolOptions options;
    options.sort_mode = line_sort_combo->currentText();
    options.unique = line_unique->isChecked();
    options.ignore_case = line_ignore_case->isChecked();
    options.trim = line_trim->isChecked();
    options.drop_empty = line_drop_empty->isChecked();
    options.remove_numbers = line_remove_numbers->isChecked();
    options.number_lines = line_number_lines->isChecked();
    options.number_start = line_number_start->value();
    options.number_separator = line_separator_combo->currentText();
    options.persian_numbers = line_persian_numbers->isChecked();
    return options;
}

// Input of only whitespace is refused with a warning toast, leaving the output and the statistics
// as they were. Otherwise the output box is replaced wholesale, never appended to.
void LineToolPage::run_line_tool() {
    const QString text = line_input->toPlainText();
    if (text.trimmed().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا فهرستی وارد کنید"), Tone::Warn);
        return;
    }
    const LineResult result = process_lines(text, current_line_options());
    line_output->setPlainText(result.text);
    line_stats_label->setText(line_stats_text(result.stats));
}

void LineToolPage::paste_line_input() {
    _paste_clipboard_into(app_, line_input);
}

void LineToolPage::open_line_file() {
    _open_text_file_into(line_input);
}

// An empty result is ignored without a toast.
void LineToolPage::copy_line_result() {
    const QString text = line_output->toPlainText();
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    Toast::show_message(app_.window_widget(), QStringLiteral("نتیجه کپی شد"));
}

// Does nothing for an empty result, so the input is never wiped. Otherwise the output replaces the
// input for another run.
void LineToolPage::move_line_result_to_input() {
    const QString text = line_output->toPlainText();
    if (text.isEmpty())
        return;
    _replace_all_text(line_input, text);
}

// Created without a parent, like create_find_replace_tool.
QWidget* create_line_tool(AppServices& app) {
    return new LineToolPage(app);
}

} // namespace tavindo
