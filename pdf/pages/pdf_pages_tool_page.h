#pragma once
// The tool page "صفحه‌های پی‌دی‌اف": extract, remove or rotate chosen pages, or split a PDF into
// files.

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class JobRunner;
class PageRangeField;
class PathRow;
class ProgressPanel;

class PdfPagesToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfPagesToolPage(AppServices& app, QWidget* parent = nullptr);

    // Shows or hides every widget directly inside a row layout.
    static void _set_layout_visible(QLayout* layout, bool visible);

public slots:
    void run_pdf_pages_action();
    void _on_pdf_pages_mode_changed();
    void _on_pdf_pages_selected();

public:
    PathRow* pp_input = nullptr;
    PathRow* pp_output = nullptr;
    QLabel* pp_info = nullptr;
    QComboBox* pp_action = nullptr;
    PageRangeField* pp_pages = nullptr;
    QComboBox* pp_angle = nullptr;
    QSpinBox* pp_every = nullptr;
    QHBoxLayout* pp_pages_row = nullptr;
    QHBoxLayout* pp_angle_row = nullptr;
    QHBoxLayout* pp_every_row = nullptr;
    QPushButton* pp_run_btn = nullptr;
    ProgressPanel* pp_panel = nullptr;
    JobRunner* pp_runner = nullptr;

private:
    AppServices& app_;
};

QWidget* create_pdf_pages_tool(AppServices& app);

} // namespace tavindo
