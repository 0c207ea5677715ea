#pragma once
// The tool page "فشرده‌سازی پی‌دی‌اف": a smaller copy of a PDF, images rewritten or pages redrawn
// as pictures.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tavindo {

class AppServices;
class JobRunner;
class PathRow;
class ProgressPanel;

class PdfCompressToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfCompressToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_pdf_compress();
    void _on_compress_pdf_selected();

public:
    PathRow* pc_input = nullptr;
    PathRow* pc_output = nullptr;
    QLabel* pc_info = nullptr;
    QComboBox* pc_level = nullptr;
    QComboBox* pc_mode = nullptr;
    QCheckBox* pc_gray = nullptr;
    QPushButton* pc_run_btn = nullptr;
    ProgressPanel* pc_panel = nullptr;
    JobRunner* pc_runner = nullptr;
    QLabel* pc_result = nullptr;

private:
    AppServices& app_;
};

QWidget* create_pdf_compress_tool(AppServices& app);

} // namespace tavindo
