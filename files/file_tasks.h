#pragma once
// What the two file pages hand to the background and show: jobs that carry out a plan with progress, and the
// Persian texts of previews and results (numbers in Persian digits).

#include "common/jobs.h"
#include "files/file_organize.h"
#include "files/file_rename.h"

#include <memory>

namespace tavindo {

// Carries out the plan (its own copy) with progress per file and cancellation between files. The job's result
// is a QVariantMap: "done" (int), "errors" (QStringList), "placed" (QStringList of final paths).
std::shared_ptr<SingleJob> make_organize_job(OrganizePlan plan, bool move);

// Renames the changing entries of the plan (its own copy); progress over twice their number. A rename is not
// stopped half-way by cancellation. Result: "done", "errors", "left_temporaries" (QStringList).
std::shared_ptr<SingleJob> make_rename_job(RenamePlan plan);

// "{n} فایل آماده جابه‌جایی است" and, on a second line, "{group}: {count}" per group in code-point
// order, joined by "   •   "; the empty-plan text when there is nothing to sort.
QString organize_summary_text(const OrganizePlan& plan);
// "{n} فایل — {m} مورد تغییر نام پیدا می‌کند".
QString rename_status_text(const RenamePlan& plan);
// "{done} فایل دسته‌بندی شد" / "{done} فایل تغییر نام یافت", then " — {k} مورد خطا داشت" when there were
// errors.
QString organize_finished_text(int done, int errors);
QString rename_finished_text(int done, int errors);

} // namespace tavindo
