/*
 * Declares the merge tool page: a widget whose public members are the controls built in its
 * constructor, with slots for adding, moving, removing and merging, plus a factory that returns it
 * as a plain QWidget.
 */
#pragma once
// The tool page "ادغام پی‌دی‌اف": several PDFs joined into one, in the order of the list.

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tavindo {

class AppServices;
class FileList;
class JobRunner;
class PathRow;
class ProgressPanel;

class PdfMergeToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfMergeToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_pdf_merge();
    void _pdf_merge_add_files();
    void _pdf_merge_move(int step);
    void _pdf_merge_remove();

public:
    FileList* pm_list = nullptr;
    QPushButton* pm_add_btn = nullptr;
    QPushButton* pm_up_btn = nullptr;
    QPushButton* pm_down_btn = nullptr;
    QPushButton* pm_remove_btn = nullptr;
    PathRow* pm_output = nullptr;
    QLineEdit* pm_name = nullptr;
    QPushButton* pm_run_btn = nullptr;
    ProgressPanel* pm_panel = nullptr;
    JobRunner* pm_runner = nullptr;

private:
    // A reference, so the AppServices passed in must outlive the page.
    AppServices& app_;
};

QWidget* create_pdf_merge_tool(AppServices& app);

} // namespace tavindo
