#pragma once
// The tool page "تغییر نام گروهی": new names for a selection of files from a pattern (base name, prefix,
// suffix, running number, date), previewed live in a table, then carried out in the background through
// temporary names so that nothing is ever replaced.

#include "common/jobs.h"
#include "files/file_rename.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavindo {

class AppServices;
class CollapsibleCard;
class DigitSpinBox;
class JobRunner;
class PathRow;
class PresetRow;
class ProgressPanel;

class BatchRenameToolPage : public QWidget {
    Q_OBJECT
public:
    explicit BatchRenameToolPage(AppServices& app, QWidget* parent = nullptr);

    // The options as the controls hold them (base name, prefix, suffix and new extension trimmed).
    RenameOptions rename_options() const;
    const std::optional<RenamePlan>& rn_plan() const { return rn_plan_; }

public slots:
    void preview_rename();
    void run_batch_rename();
    // Shows the recovery card while a run cut off earlier (the program closed or killed mid-run) has left its
    // journal; hides it otherwise.
    void refresh_unfinished_runs();
    // Ends every such run: files go back to their old names or take their new ones; nothing is replaced.
    void recover_unfinished_runs();

public:
    QWidget* rn_recover_card = nullptr;
    QPushButton* rn_recover_btn = nullptr;
    PathRow* rn_files_row = nullptr;
    PresetRow* rn_preset_row = nullptr;
    // Naming.
    QLineEdit* rn_base_name = nullptr;
    QCheckBox* rn_keep_original = nullptr;
    QLineEdit* rn_prefix = nullptr;
    QLineEdit* rn_suffix = nullptr;
    QLineEdit* rn_separator = nullptr;
    // Numbering and date.
    QCheckBox* rn_numbering = nullptr;
    DigitSpinBox* rn_start = nullptr;
    DigitSpinBox* rn_step = nullptr;
    DigitSpinBox* rn_digits = nullptr;
    QComboBox* rn_date_source = nullptr;
    QComboBox* rn_date_position = nullptr;
    QComboBox* rn_sort_by = nullptr;
    // Advanced.
    CollapsibleCard* rn_advanced_card = nullptr;
    QComboBox* rn_case = nullptr;
    QLineEdit* rn_space_replacement = nullptr;
    QLineEdit* rn_new_extension = nullptr;
    QCheckBox* rn_sanitize = nullptr;
    QCheckBox* rn_lower_ext = nullptr;
    // Preview and run.
    QTableWidget* rn_table = nullptr;
    QPushButton* rn_run_btn = nullptr;
    QPushButton* rn_preview_btn = nullptr;
    ProgressPanel* rn_panel = nullptr;
    JobRunner* rn_runner = nullptr;
    QLabel* rn_status = nullptr;

private:
    void _fill_rename_table(const RenamePlan& plan);
    void _rename_finished(JobOutcome outcome, const QString& folder);

    AppServices& app_;
    std::optional<RenamePlan> rn_plan_;
    QString rn_error_; // why the options give no plan
};

QWidget* create_batch_rename_tool(AppServices& app);

} // namespace tavindo
