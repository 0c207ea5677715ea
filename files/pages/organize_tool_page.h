#pragma once
// The tool page "مرتب‌سازی فایل‌ها": the files of a folder sorted into sub-folders by type inside one
// new folder. The plan is shown first (files per group); moving or copying runs in the background with progress and
// cancellation between files, and never replaces a file.

#include "common/jobs.h"
#include "files/file_organize.h"

#include <QList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavindo {

class AppServices;
class CollapsibleCard;
class JobRunner;
class PathRow;
class ProgressPanel;

class OrganizeToolPage : public QWidget {
    Q_OBJECT
public:
    explicit OrganizeToolPage(AppServices& app, QWidget* parent = nullptr);

    // The plan the summary shows, if any.
    const std::optional<OrganizePlan>& org_plan() const { return org_plan_; }
    // The groups whose check boxes are ticked, in table order.
    QStringList org_checked_groups() const;

public slots:
    void preview_organize();
    void run_organize();

public:
    PathRow* org_folder_row = nullptr;
    QLineEdit* org_target_name = nullptr;
    QCheckBox* org_recursive = nullptr;
    QCheckBox* org_copy = nullptr;
    QCheckBox* org_include_other = nullptr;
    CollapsibleCard* org_groups_card = nullptr;
    QList<QCheckBox*> org_group_checks; // one per group of FILE_TYPE_GROUPS, in order
    QLabel* org_summary = nullptr;
    QPushButton* org_run_btn = nullptr;
    QPushButton* org_check_btn = nullptr;
    ProgressPanel* org_panel = nullptr;
    JobRunner* org_runner = nullptr;

private:
    void _organize_finished(JobOutcome outcome, const QString& folder);

    AppServices& app_;
    std::optional<OrganizePlan> org_plan_;
};

QWidget* create_organize_tool(AppServices& app);

} // namespace tavindo
