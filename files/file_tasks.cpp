/*
 * Builds the background jobs that apply an organize or rename plan, and formats the Persian status
 * texts shown before and after those runs. Each job lambda owns its plan, sends progress through
 * job.report and returns a QVariantMap. Both maps use the "done" and "errors" keys that the pages
 * read. The two finished texts share one helper, and every text goes through persianize_digits
 * after all of its numbers are filled in.
 */
#include "files/file_tasks.h"

#include "common/digits.h"

#include <QVariantMap>

namespace tavindo {

std::shared_ptr<SingleJob> make_organize_job(OrganizePlan plan, bool move) {
    // Cancellation reaches apply_file_plan through job.should_stop, so a stop takes effect between
    // files.
    return std::make_shared<SingleJob>([plan = std::move(plan), move](SingleJob& job) {
        const FilePlanResult result = apply_file_plan(
            plan, move, [&job](int done, int total, const QString& name) { job.report(done, total, name); },
            [&job] { return job.should_stop(); });
        // Only the destination path of each placed file leaves the job.
        QStringList placed;
        for (const FileMove& m : result.placed)
            placed << m.destination;
        return QVariant(QVariantMap{{QStringLiteral("done"), result.done},
                                    {QStringLiteral("errors"), result.errors},
                                    {QStringLiteral("placed"), placed}});
    });
}

std::shared_ptr<SingleJob> make_rename_job(RenamePlan plan) {
    return std::make_shared<SingleJob>([plan = std::move(plan)](SingleJob& job) {
        // Only the progress hook is set here and no stop check is passed, so a started rename runs
        // to its end.
        RenameHooks hooks;
        hooks.progress = [&job](int done, int total, const QString& name) { job.report(done, total, name); };
        const RenameResult result = apply_rename(plan, hooks);
        // result.renamed goes under "done", the same key the organize job uses.
        return QVariant(QVariantMap{{QStringLiteral("done"), result.renamed},
                                    {QStringLiteral("errors"), result.errors},
                                    {QStringLiteral("left_temporaries"), result.left_temporaries}});
    });
}

QString organize_summary_text(const OrganizePlan& plan) {
    // An empty plan gets fixed text with no counts.
    if (plan.moves.empty())
        return QStringLiteral("فایل قابل دسته\u200cبندی\u200cای در این پوشه پیدا نشد");
    QStringList groups;
    for (const auto& group : plan.group_counts())
        groups << QStringLiteral("%1: %2").arg(group.first).arg(group.second);
    // Digits are converted after substitution, so the total and every group count change together.
    // For example, 12 files in two groups give one line with 12 and a second line of "group:
    // count" pairs.
    return persianize_digits(QStringLiteral("%1 فایل آماده جابه\u200cجایی است\n").arg(plan.moves.size()) +
                             groups.join(QStringLiteral("   •   ")));
}

QString rename_status_text(const RenamePlan& plan) {
    int changing = 0;
    // Only entries whose changes() is true are counted, while plan.size() counts every selected
    // file.
    for (const RenameEntry& e : plan)
        changing += e.changes() ? 1 : 0;
    return persianize_digits(
        QStringLiteral("%1 فایل — %2 مورد تغییر نام پیدا می\u200cکند").arg(plan.size()).arg(changing));
}

namespace {

QString finished(const QString& text, int errors) {
    // With zero or negative errors the text is returned unchanged apart from its digits. For
    // example, done 5 and errors 2 give the base text, then the error suffix with 2, both numbers
    // in Persian digits.
    return persianize_digits(errors > 0 ? text + QStringLiteral(" — %1 مورد خطا داشت").arg(errors) : text);
}

} // namespace

QString organize_finished_text(int done, int errors) {
    return finished(QStringLiteral("%1 فایل دسته\u200cبندی شد").arg(done), errors);
}

QString rename_finished_text(int done, int errors) {
    return finished(QStringLiteral("%1 فایل تغییر نام یافت").arg(done), errors);
}

} // namespace tavindo
