/*
 * Builds the organize page: a folder picker with target-folder name and options for recursion,
 * copying and unknown files, a grid of one checkbox per FILE_TYPE_GROUPS entry, and a preview card
 * with run button and progress panel. Each option that shapes the plan calls preview_organize,
 * which rebuilds org_plan_ through plan_organize or shows the UserError message. run_organize
 * reuses that plan, asks for confirmation and starts make_organize_job with a copy of it.
 * _organize_finished reads the job's map, reports, and drops the plan so the next run replans.
 */
#include "files/pages/organize_tool_page.h"

#include "common/digits.h"
#include "common/user_error.h"
#include "files/file_groups.h"
#include "files/file_tasks.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariantMap>

namespace tavindo {

namespace {

// Summary text shown whenever the folder field is empty or not a directory.
const QString NO_FOLDER = QStringLiteral("پوشه\u200cای انتخاب نشده است");
// Checkboxes fill the grid row by row, three per row, so the fifth group (index 4) lands in row 1,
// column 1.
constexpr int GROUPS_PER_ROW = 3;
constexpr int RESULT_TOAST_MS = 4500;
constexpr int ERRORS_SHOWN = 10;

} // namespace

OrganizeToolPage::OrganizeToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    layout->addWidget(new Banner(
        QStringLiteral("یک پوشه بدهید تا فایل\u200cهایش بر اساس نوع، داخل زیرپوشه\u200cهای «تصاویر»، «اسناد»، "
                       "«پی\u200cدی\u200cاف»، «ویدئو»، «صوت» و ... مرتب شوند. همه این زیرپوشه\u200cها داخل یک "
                       "پوشه جدید ساخته می\u200cشوند تا پوشه اصلی به\u200cهم نریزد."),
        Tone::Info));

    auto* folder_card = new Card(QStringLiteral("پوشه"));
    org_folder_row = new PathRow(QStringLiteral("پوشه:"), QStringLiteral("dir"));
    org_folder_row->edit->setObjectName(QStringLiteral("org_folder"));
    // The target-folder field starts with DEFAULT_ORGANIZE_FOLDER and is passed on untrimmed.
    org_target_name = new QLineEdit(DEFAULT_ORGANIZE_FOLDER);
    org_target_name->setObjectName(QStringLiteral("org_target_name"));
    org_recursive = new QCheckBox(QStringLiteral("شامل زیرپوشه\u200cها هم بشود"));
    org_recursive->setObjectName(QStringLiteral("org_recursive"));
    org_copy = new QCheckBox(QStringLiteral("کپی کن (فایل\u200cهای اصلی سر جایشان بمانند)"));
    org_copy->setObjectName(QStringLiteral("org_copy"));
    org_include_other = new QCheckBox(QStringLiteral("فایل\u200cهای ناشناخته هم در پوشه «سایر» بروند"));
    org_include_other->setObjectName(QStringLiteral("org_include_other"));
    // Unknown files go to the other group unless the user turns this off.
    org_include_other->setChecked(true);
    folder_card->add({org_folder_row, field_row(QStringLiteral("نام پوشه مقصد:"), {org_target_name}), org_recursive,
                      org_copy, org_include_other});
    layout->addWidget(folder_card);

    org_groups_card = new CollapsibleCard(QStringLiteral("انتخاب دسته\u200cها"), true);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    // Every group starts ticked. The checkbox text is the group name itself, which
    // org_checked_groups reads back as the key passed to plan_organize.
    for (const auto& group : FILE_TYPE_GROUPS) {
        auto* check = new QCheckBox(group.first);
        check->setChecked(true);
        // Taken before the append, so the first check gets index 0.
        const int index = org_group_checks.size();
        grid->addWidget(check, index / GROUPS_PER_ROW, index % GROUPS_PER_ROW);
        org_group_checks.append(check);
    }
    org_groups_card->add(grid);
    layout->addWidget(org_groups_card);

    auto* preview_card = new Card(QStringLiteral("پیش\u200cنمایش"));
    org_summary = make_label(NO_FOLDER, QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    org_summary->setObjectName(QStringLiteral("org_summary"));
    org_run_btn = make_button(QStringLiteral("🗂️ مرتب\u200cسازی"), ButtonKind::Filled);
    org_check_btn = make_button(QStringLiteral("👁️ بررسی پوشه"), ButtonKind::Outlined);
    std::tie(org_panel, org_runner) = app_._new_progress();
    preview_card->add({org_summary, row({org_run_btn, org_check_btn, nullptr}), org_panel});
    layout->addWidget(preview_card);
    // The stretch keeps the cards at the top when the page is taller than its content.
    layout->addStretch(1);

    // org_copy is not connected, since copy or move is read only when the run starts and does not
    // change the plan.
    connect(org_folder_row, &PathRow::changed, this, &OrganizeToolPage::preview_organize);
    connect(org_target_name, &QLineEdit::textChanged, this, &OrganizeToolPage::preview_organize);
    connect(org_recursive, &QCheckBox::toggled, this, &OrganizeToolPage::preview_organize);
    connect(org_include_other, &QCheckBox::toggled, this, &OrganizeToolPage::preview_organize);
    for (QCheckBox* check : qAsConst(org_group_checks))
        connect(check, &QCheckBox::toggled, this, &OrganizeToolPage::preview_organize);
    connect(org_check_btn, &QPushButton::clicked, this, &OrganizeToolPage::preview_organize);
    connect(org_run_btn, &QPushButton::clicked, this, &OrganizeToolPage::run_organize);
}

QStringList OrganizeToolPage::org_checked_groups() const {
    // Returns the texts of ticked checkboxes in grid order.
    QStringList groups;
    for (QCheckBox* check : org_group_checks)
        if (check->isChecked())
            groups << check->text();
    return groups;
}

void OrganizeToolPage::preview_organize() {
    // Reset first, so a bad folder or a planning error leaves no plan for run_organize.
    org_plan_.reset();
    const QString folder = org_folder_row->value();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        org_summary->setText(NO_FOLDER);
        return;
    }
    QStringList groups = org_checked_groups();
    if (groups.isEmpty())
        groups << OTHER_GROUP; // no group ticked: only the unknown files, if those are wanted
    try {
        // Rebuilds the plan from the folder, recursion, groups, unknown-files option and
        // target-folder name.
        org_plan_ = plan_organize(folder, org_recursive->isChecked(), groups, org_include_other->isChecked(),
                                  org_target_name->text());
    } catch (const UserError& e) {
        org_summary->setText(e.message());
        return;
    }
    org_summary->setText(organize_summary_text(*org_plan_));
}

void OrganizeToolPage::run_organize() {
    // A run without a current plan previews first.
    if (!org_plan_)
        preview_organize();
    // A missing plan covers both a bad folder and a planning error; both end in the same
    // nothing-found toast.
    if (!org_plan_ || org_plan_->moves.empty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("فایلی برای مرتب\u200cسازی پیدا نشد"), Tone::Info);
        return;
    }
    const int total = int(org_plan_->moves.size());
    // Files are moved unless the copy box is ticked.
    const bool move = !org_copy->isChecked();
    const QString question = persianize_digits(QStringLiteral("%1 فایل %2 می\u200cشوند. ادامه؟")
                                                   .arg(total)
                                                   .arg(move ? QStringLiteral("جابه\u200cجا") : QStringLiteral("کپی")));
    if (!ask(app_.window_widget(), question, QStringLiteral("تأیید مرتب\u200cسازی")))
        return;
    // Checked only after confirmation, as on the rename page.
    if (org_runner->busy()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("یک کار دیگر در جریان است"), Tone::Warn);
        return;
    }
    // The plan's folder is captured for the open-folder offer, since org_plan_ is reset when the
    // run ends.
    const QString folder = org_plan_->folder;
    // make_organize_job takes the plan by value, so the job keeps its own copy; the progress range
    // is one step per file.
    org_runner->start_job(
        make_organize_job(*org_plan_, move), total,
        [this, folder](const JobOutcome& outcome) { _organize_finished(outcome, folder); },
        [this](const QString& message) {
            warn(app_.window_widget(), QStringLiteral("مرتب\u200cسازی ناموفق بود:\n") + message);
        },
        {}, QStringLiteral("در حال مرتب\u200cسازی فایل\u200cها..."));
}

void OrganizeToolPage::_organize_finished(JobOutcome outcome, const QString& folder) {
    const QVariantMap map = outcome.result.toMap();
    const int done = map.value(QStringLiteral("done")).toInt();
    const QStringList errors = map.value(QStringLiteral("errors")).toStringList();
    outcome.succeeded = done;
    outcome.failed = errors.size();
    outcome.cancelled = outcome.cancelled && outcome.done() < outcome.total; // a stop after the last file is none
    const QString text = outcome.cancelled ? batch_outcome_text(outcome, QStringLiteral("فایل دسته\u200cبندی شد"))
                                           : organize_finished_text(done, errors.size());
    org_summary->setText(text);
    Toast::show_message(app_.window_widget(), text, batch_outcome_tone(outcome), RESULT_TOAST_MS);
    app_.set_status(text);
    // The plan is dropped because moved files make it stale; the next run replans.
    org_plan_.reset();
    if (!errors.isEmpty())
        warn(app_.window_widget(), QStringLiteral("خطاها:\n") + errors.mid(0, ERRORS_SHOWN).join(QLatin1Char('\n')),
             QStringLiteral("گزارش خطا"));
    if (done > 0)
        app_._offer_open_folder(folder);
}

// Returns a page with no parent for the caller to place.
QWidget* create_organize_tool(AppServices& app) {
    return new OrganizeToolPage(app);
}

} // namespace tavindo
