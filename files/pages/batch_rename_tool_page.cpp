/*
 * Builds the batch-rename page: a recovery card for cut-off runs, a file picker, naming, numbering
 * and advanced controls, a preset row, and a preview table with run button and progress panel.
 * Every control change calls preview_rename, which rebuilds rn_plan_ from rename_options() or
 * stores the UserError message in rn_error_. run_batch_rename reuses that plan, keeps only the
 * changing entries, asks for confirmation and hands them to make_rename_job. _rename_finished
 * reads the job's map, clears the selection and plan and reports. While rn_runner is busy, no new
 * run starts and recovery does nothing.
 */
#include "files/pages/batch_rename_tool_page.h"

#include "common/digits.h"
#include "common/preset_book.h"
#include "common/user_error.h"
#include "files/file_tasks.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/preset_row.h"
#include "text/line_tool.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariantMap>

namespace tavindo {

namespace {

// How long, in milliseconds, the result toasts of a run or a recovery stay up.
constexpr int RESULT_TOAST_MS = 4500;
// Caps the lines of errors and of leftover temporary names put in the report box; the rest are
// left out of the box only, not out of the result.
constexpr int ERRORS_SHOWN = 10;
// Tooltip set on both cells of a row whose date came from the modification time.
const QString DATE_FROM_MODIFICATION_TIP =
    QStringLiteral("تاریخ ساخت این فایل در دسترس نبود؛ تاریخ آخرین تغییرش به کار رفت.");

// The object name given here is how the preset row refers to each control, so renaming it changes
// what presets save and load.
QLineEdit* line_edit(const QString& name, const QString& placeholder = QString()) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QCheckBox* check_box(const QString& name, const QString& text, bool checked) {
    auto* check = new QCheckBox(text);
    check->setObjectName(name);
    check->setChecked(checked);
    return check;
}

QComboBox* combo(const QString& name, const QStringList& items) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// Besides the range and start value, the spin box gets a fixed minimum width of 96.
DigitSpinBox* spin(const QString& name, int minimum, int maximum, int value) {
    auto* box = new DigitSpinBox(minimum, maximum, value);
    box->setObjectName(name);
    box->setMinimumWidth(96);
    return box;
}

QLabel* field_label(const QString& text) {
    return make_label(text, QStringLiteral("FieldLabel"));
}

// The first errors of a run, and the files it left under temporary names, in one report box.
void show_rename_errors(QWidget* parent, const QStringList& errors, const QStringList& left) {
    // The error list is cut to ERRORS_SHOWN lines, so 14 errors show the first 10. The leftover
    // section is added only when some files kept temporary names.
    QString report = QStringLiteral("خطاها:\n") + errors.mid(0, ERRORS_SHOWN).join(QLatin1Char('\n'));
    if (!left.isEmpty())
        report += QStringLiteral("\n\nاین فایل\u200cها با نام موقت مانده\u200cاند:\n") +
                  left.mid(0, ERRORS_SHOWN).join(QLatin1Char('\n'));
    warn(parent, report, QStringLiteral("گزارش خطا"));
}

} // namespace

BatchRenameToolPage::BatchRenameToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    layout->addWidget(
        new Banner(QStringLiteral("اول «پیش\u200cنمایش» بگیرید تا نام\u200cهای جدید را ببینید، بعد اجرا کنید. تغییر "
                                  "نام روی خود فایل\u200cهای اصلی انجام می\u200cشود و برگرداندنش خودکار نیست."),
                   Tone::Warn));

    auto* recover_card = new Card(QStringLiteral("کار نیمه\u200cتمام"));
    rn_recover_btn = make_button(QStringLiteral("🩹 تکمیل کار نیمه\u200cتمام"), ButtonKind::Filled);
    recover_card->add({new Banner(QStringLiteral("یک تغییر نام گروهی پیش از پایان قطع شده است (مثلاً برنامه وسط کار "
                                                 "بسته شد) و چند فایل هنوز نام موقت دارند. با «تکمیل کار "
                                                 "نیمه\u200cتمام» هر فایل به نام قبلی یا نام تازه\u200cاش می\u200cرسد؛ "
                                                 "هیچ فایلی جایگزین نمی\u200cشود."),
                                  Tone::Warn),
                       row({rn_recover_btn, nullptr})});
    rn_recover_card = recover_card;
    layout->addWidget(recover_card);
    connect(rn_recover_btn, &QPushButton::clicked, this, &BatchRenameToolPage::recover_unfinished_runs);
    // Must come after rn_recover_card is assigned above, since refresh_unfinished_runs sets its
    // visibility; the card shows at start only if unfinished runs exist.
    refresh_unfinished_runs();

    auto* files_card = new Card(QStringLiteral("فایل\u200cها"));
    rn_files_row =
        new PathRow(QStringLiteral("فایل\u200cها:"), QStringLiteral("files"), QStringLiteral("همه فایل\u200cها (*)"),
                    QString(), QStringLiteral("📂 انتخاب فایل\u200cها"));
    rn_files_row->edit->setObjectName(QStringLiteral("rn_files"));
    files_card->add(rn_files_row);
    layout->addWidget(files_card);

    // Presets: every naming, numbering and advanced control below, by its object name.
    auto* preset_card = new Card(QStringLiteral("پریست تنظیمات"));
    // Added to the layout now to keep its place above the naming card; its PresetRow is built
    // further down, once every control it covers exists.
    layout->addWidget(preset_card);

    // Naming.
    auto* naming_card = new Card(QStringLiteral("نام\u200cگذاری"));
    rn_base_name = line_edit(QStringLiteral("rn_base_name"), QStringLiteral("مثال: نمایشگاه متالکس"));
    rn_keep_original = check_box(QStringLiteral("rn_keep_original"), QStringLiteral("نام اصلی فایل حفظ شود"), false);
    rn_prefix = line_edit(QStringLiteral("rn_prefix"));
    rn_suffix = line_edit(QStringLiteral("rn_suffix"));
    rn_separator = line_edit(QStringLiteral("rn_separator"));
    // The separator starts as "-" and is not trimmed when read, so a space typed here is kept.
    rn_separator->setText(QStringLiteral("-"));
    rn_separator->setMaximumWidth(70);
    naming_card->add(
        {field_row(QStringLiteral("نام پایه:"), {rn_base_name}), rn_keep_original,
         field_row(QStringLiteral("پیشوند:"), {rn_prefix, 8, field_label(QStringLiteral("پسوند:")), rn_suffix, 8,
                                               field_label(QStringLiteral("جداکننده:")), rn_separator})});
    layout->addWidget(naming_card);

    // Numbering and date.
    auto* number_card = new Card(QStringLiteral("شماره\u200cگذاری و تاریخ"));
    rn_numbering = check_box(QStringLiteral("rn_numbering"), QStringLiteral("شماره\u200cگذاری خودکار"), true);
    // Start runs 0 to 1000000 from 1, step 1 to 1000, and digits 1 to 8 with 2 as default.
    rn_start = spin(QStringLiteral("rn_start"), 0, 1000000, 1);
    rn_step = spin(QStringLiteral("rn_step"), 1, 1000, 1);
    rn_digits = spin(QStringLiteral("rn_digits"), 1, 8, 2);
    rn_date_source = combo(QStringLiteral("rn_date_source"), RENAME_DATE_SOURCES);
    rn_date_position = combo(QStringLiteral("rn_date_position"), RENAME_DATE_POSITIONS);
    rn_sort_by = combo(QStringLiteral("rn_sort_by"), RENAME_SORTS);
    number_card->add(
        {rn_numbering,
         field_row(QStringLiteral("شماره از:"), {rn_start, 8, field_label(QStringLiteral("گام:")), rn_step, 8,
                                                 field_label(QStringLiteral("تعداد رقم:")), rn_digits, nullptr}),
         field_row(QStringLiteral("تاریخ:"), {rn_date_source, rn_date_position, nullptr}),
         field_row(QStringLiteral("ترتیب:"), {rn_sort_by, nullptr})});
    layout->addWidget(number_card);

    // Advanced.
    rn_advanced_card = new CollapsibleCard(QStringLiteral("گزینه\u200cهای پیشرفته"));
    rn_case = combo(QStringLiteral("rn_case"), RENAME_CASES);
    rn_space_replacement = line_edit(QStringLiteral("rn_space_replacement"),
                                     QStringLiteral("خالی = فاصله\u200cها دست\u200cنخورده بمانند"));
    rn_new_extension = line_edit(QStringLiteral("rn_new_extension"), QStringLiteral("خالی = پسوند اصلی حفظ شود"));
    rn_sanitize = check_box(QStringLiteral("rn_sanitize"), QStringLiteral("حذف نویسه‌هایی که در نام فایل مجاز نیستند"), true);
    rn_lower_ext = check_box(QStringLiteral("rn_lower_ext"), QStringLiteral("پسوند با حروف کوچک"), true);
    rn_advanced_card->add({field_row(QStringLiteral("بزرگی حروف:"), {rn_case, nullptr}),
                           field_row(QStringLiteral("جایگزین فاصله:"), {rn_space_replacement}),
                           field_row(QStringLiteral("پسوند جدید:"), {rn_new_extension}), rn_sanitize, rn_lower_ext});
    layout->addWidget(rn_advanced_card);

    QStringList preset_names;
    for (const char* name : RENAME_PRESET_FIELDS)
        preset_names << QString::fromLatin1(name);
    // The names come from RENAME_PRESET_FIELDS and must match the object names set above;
    // persian_less is handed over as the ordering function.
    rn_preset_row = new PresetRow(app_, QString::fromLatin1(PRESET_GROUP_RENAME), preset_names, this, persian_less);
    preset_card->add(rn_preset_row);

    // Preview and run.
    auto* preview_card = new Card(QStringLiteral("پیش\u200cنمایش نام\u200cهای جدید"));
    rn_table = new QTableWidget(0, 2);
    show_items_as_paths(rn_table);
    rn_table->setObjectName(QStringLiteral("rn_table"));
    rn_table->setHorizontalHeaderLabels({QStringLiteral("نام فعلی"), QStringLiteral("نام جدید")});
    rn_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    rn_table->verticalHeader()->hide();
    rn_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rn_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    rn_table->setMinimumHeight(230);
    rn_run_btn = make_button(QStringLiteral("✏️ اجرای تغییر نام"), ButtonKind::Filled);
    rn_preview_btn = make_button(QStringLiteral("👁️ پیش\u200cنمایش"), ButtonKind::Outlined);
    // The page keeps both the panel shown in the card and the runner that start_job and busy() are
    // called on.
    std::tie(rn_panel, rn_runner) = app_._new_progress();
    rn_panel->cancel_btn->hide(); // a rename run is never stopped half-way
    rn_status = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    rn_status->setObjectName(QStringLiteral("rn_status"));
    // Stretch 1 lets the table take the card's spare height.
    preview_card->body()->addWidget(rn_table, 1);
    preview_card->add({row({rn_run_btn, rn_preview_btn, nullptr}), rn_panel, rn_status});
    layout->addWidget(preview_card, 1);

    // One lambda serves every signal, so each keystroke or toggle replans the whole selection.
    const auto preview = [this] { preview_rename(); };
    connect(rn_files_row, &PathRow::changed, this, preview);
    for (QLineEdit* edit : {rn_base_name, rn_prefix, rn_suffix, rn_separator, rn_space_replacement, rn_new_extension})
        connect(edit, &QLineEdit::textChanged, this, preview);
    for (QCheckBox* check : {rn_keep_original, rn_numbering, rn_sanitize, rn_lower_ext})
        connect(check, &QCheckBox::toggled, this, preview);
    for (DigitSpinBox* box : {rn_start, rn_step, rn_digits})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, preview);
    for (QComboBox* box : {rn_date_source, rn_date_position, rn_sort_by, rn_case})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, preview);
    connect(rn_preview_btn, &QPushButton::clicked, this, preview);
    // Runs without a preview are allowed; run_batch_rename plans first when no plan exists.
    connect(rn_run_btn, &QPushButton::clicked, this, &BatchRenameToolPage::run_batch_rename);
}

// Combo values are passed by their displayed text, not by index. Separator and space replacement
// keep their spaces.
RenameOptions BatchRenameToolPage::rename_options() const {
    RenameOptions o;
    o.base_name = rn_base_name->text().trimmed();
    o.keep_original_name = rn_keep_original->isChecked();
    o.prefix = rn_prefix->text().trimmed();
    o.suffix = rn_suffix->text().trimmed();
    o.numbering = rn_numbering->isChecked();
    o.start_number = rn_start->value();
    o.step = rn_step->value();
    o.digits = rn_digits->value();
    o.separator = rn_separator->text();
    o.date_source = rn_date_source->currentText();
    o.date_position = rn_date_position->currentText();
    o.case_mode = rn_case->currentText();
    o.sanitize = rn_sanitize->isChecked();
    o.space_replacement = rn_space_replacement->text();
    o.sort_by = rn_sort_by->currentText();
    o.new_extension = rn_new_extension->text().trimmed();
    o.lowercase_extension = rn_lower_ext->isChecked();
    return o;
}

// One row is made per plan entry, unchanged ones included, showing file names only. Entries dated
// by modification time get the theme's warning color on the new name and the tooltip on both
// cells.
void BatchRenameToolPage::_fill_rename_table(const RenamePlan& plan) {
    rn_table->setRowCount(int(plan.size()));
    const QColor marked(THEME.p.warning);
    for (int i = 0; i < int(plan.size()); ++i) {
        const RenameEntry& entry = plan[size_t(i)];
        auto* current = new QTableWidgetItem(QFileInfo(entry.source).fileName());
        auto* next = new QTableWidgetItem(QFileInfo(entry.target).fileName());
        if (entry.date_from_modification) {
            next->setForeground(marked);
            current->setToolTip(DATE_FROM_MODIFICATION_TIP);
            next->setToolTip(DATE_FROM_MODIFICATION_TIP);
        }
        rn_table->setItem(i, 0, current);
        rn_table->setItem(i, 1, next);
    }
}

void BatchRenameToolPage::preview_rename() {
    // Table, plan and error are cleared first, so an empty or failing selection never leaves an
    // older plan to be run.
    rn_table->setRowCount(0);
    rn_plan_.reset();
    rn_error_.clear();
    const QStringList paths = rn_files_row->paths;
    // With no files selected, rn_plan_ and rn_error_ both stay empty and the status is blank.
    if (paths.isEmpty()) {
        rn_status->clear();
        return;
    }
    try {
        rn_plan_ = plan_rename(paths, rename_options());
    } catch (const UserError& e) {
        // The message is kept in rn_error_ so run_batch_rename shows it as a warning toast instead
        // of running.
        rn_error_ = e.message();
        rn_status->setText(rn_error_);
        return;
    }
    _fill_rename_table(*rn_plan_);
    QString text = rename_status_text(*rn_plan_);
    // Counts the entries dated by modification time. For example, 3 adds a second line with 3 in
    // Persian digits.
    int from_modification = 0;
    for (const RenameEntry& entry : *rn_plan_)
        from_modification += entry.date_from_modification ? 1 : 0;
    if (from_modification > 0)
        text += persianize_digits(QStringLiteral("\nتاریخ ساخت %1 فایل در دسترس نبود؛ برای آن\u200cها تاریخ آخرین "
                                                 "تغییر به کار رفت (نام\u200cهای رنگی).")
                                      .arg(from_modification));
    rn_status->setText(text);
}

void BatchRenameToolPage::run_batch_rename() {
    // After this, exactly one of three states holds: a plan, an error message, or neither (no
    // files selected).
    if (!rn_plan_)
        preview_rename();
    if (!rn_error_.isEmpty()) {
        Toast::show_message(app_.window_widget(), rn_error_, Tone::Warn);
        return;
    }
    RenamePlan changing;
    // The rn_plan_ check covers the no-files case, which then falls to the nothing-changes toast
    // below.
    if (rn_plan_)
        for (const RenameEntry& entry : *rn_plan_)
            if (entry.changes())
                changing.push_back(entry);
    if (changing.empty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("هیچ فایلی تغییر نام پیدا نمی\u200cکند"), Tone::Info);
        return;
    }
    const int n = int(changing.size());
    const QString question =
        persianize_digits(QStringLiteral("نام %1 فایل تغییر می\u200cکند. این کار روی خود فایل\u200cهای اصلی انجام "
                                         "می\u200cشود و برگرداندنش خودکار نیست. ادامه؟")
                              .arg(n));
    if (!ask(app_.window_widget(), question, QStringLiteral("تأیید تغییر نام")))
        return;
    // Checked only after confirmation, so the user may answer the question and still be turned
    // away.
    if (rn_runner->busy()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("یک کار دیگر در جریان است"), Tone::Warn);
        return;
    }
    // The folder of the first changing file is the one offered for opening after the run.
    const QString folder = QFileInfo(changing.front().source).absolutePath();
    // The entries move into the job. The progress range is two steps per file, so 5 files give 10,
    // matching the temporary-name pass and the final-name pass.
    rn_runner->start_job(
        make_rename_job(std::move(changing)), 2 * n,
        [this, folder, n](JobOutcome outcome) {
            outcome.total = n; // two steps a file: the outcome counts files
            _rename_finished(outcome, folder);
        },
        [this](const QString& message) {
            warn(app_.window_widget(), QStringLiteral("تغییر نام ناموفق بود:\n") + message);
        },
        {}, QStringLiteral("در حال تغییر نام..."));
}

void BatchRenameToolPage::_rename_finished(JobOutcome outcome, const QString& folder) {
    // Reads counts from the job's map; a missing key reads as 0 or an empty list.
    const QVariantMap map = outcome.result.toMap();
    const int done = map.value(QStringLiteral("done")).toInt();
    const QStringList errors = map.value(QStringLiteral("errors")).toStringList();
    const QStringList left = map.value(QStringLiteral("left_temporaries")).toStringList();
    outcome.succeeded = done;
    outcome.failed = errors.size();
    // A cancel flag is kept only while the outcome's done() count is below total, so a stop that
    // arrives after the last file reports a normal finish.
    outcome.cancelled = outcome.cancelled && outcome.done() < outcome.total;
    const QString text = outcome.cancelled ? batch_outcome_text(outcome, QStringLiteral("فایل تغییر نام یافت"))
                                           : rename_finished_text(done, errors.size());
    refresh_unfinished_runs(); // a run that left files under temporary names keeps its journal
    // The selection names files that may no longer exist under those names.
    rn_files_row->paths.clear();
    rn_files_row->edit->clear();
    rn_table->setRowCount(0);
    // Dropping the plan forces the next run to replan against the new names.
    rn_plan_.reset();
    rn_status->setText(text);
    Toast::show_message(app_.window_widget(), text, batch_outcome_tone(outcome), RESULT_TOAST_MS);
    app_.set_status(text);
    if (!errors.isEmpty())
        show_rename_errors(app_.window_widget(), errors, left);
    // Opening the folder is offered only when at least one file was renamed.
    if (done > 0)
        app_._offer_open_folder(folder);
}

void BatchRenameToolPage::refresh_unfinished_runs() {
    // Visibility follows whether unfinished_rename_runs returns any token.
    rn_recover_card->setVisible(!unfinished_rename_runs().isEmpty());
}

void BatchRenameToolPage::recover_unfinished_runs() {
    // Returns silently while a job runs, with no message to the user.
    if (rn_runner->busy())
        return;
    int done = 0;
    QStringList errors, left;
    // Each run is recovered on its own; one that throws a UserError adds its message and the loop
    // goes on to the rest, summing renamed files.
    for (const QString& token : unfinished_rename_runs()) {
        try {
            const RenameResult result = recover_rename(token);
            done += result.renamed;
            errors << result.errors;
            left << result.left_temporaries;
        } catch (const UserError& e) {
            errors << e.message(); // e.g. that run is still going in another window
        }
    }
    // Called after the loop so the card hides once no journal is left.
    refresh_unfinished_runs();
    // The error suffix appears only when some error occurred, and the toast tone is Success only
    // when there were none.
    const QString text =
        persianize_digits(QStringLiteral("کار نیمه\u200cتمام به پایان رسید: %1 فایل نام خود را گرفت").arg(done)) +
        (errors.isEmpty() ? QString() : persianize_digits(QStringLiteral(" — %1 خطا").arg(errors.size())));
    rn_status->setText(text);
    Toast::show_message(app_.window_widget(), text, errors.isEmpty() ? Tone::Success : Tone::Warn, RESULT_TOAST_MS);
    if (!errors.isEmpty())
        show_rename_errors(app_.window_widget(), errors, left);
}

// Returns a page with no parent; whoever adds it to the window takes ownership.
QWidget* create_batch_rename_tool(AppServices& app) {
    return new BatchRenameToolPage(app);
}

} // namespace tavindo
