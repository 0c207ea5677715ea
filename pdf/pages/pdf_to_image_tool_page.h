/*
 * Declares the page that renders PDF pages to images, with its widgets as public members.
 * _pdf_page_count is the one piece of cached state: it is set when a file is chosen and read again
 * by run_pdf_to_image.
 */
#pragma once
// The tool page "پی‌دی‌اف به عکس": chosen pages of a PDF rendered to pictures at a chosen resolution.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class JobRunner;
class PageRangeField;
class PathRow;
class ProgressPanel;

class PdfToImageToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfToImageToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_pdf_to_image();
    void _on_pdf_selected();
    void _on_pdf_dpi_changed();

public:
    int _current_pdf_dpi() const;

    PathRow* pi_input = nullptr;
    PathRow* pi_output = nullptr;
    QLabel* pi_info = nullptr;
    PageRangeField* pi_pages = nullptr;
    QList<QPushButton*> pi_chips;
    QComboBox* pi_dpi_combo = nullptr;
    QSpinBox* pi_dpi_spin = nullptr;
    QComboBox* pi_format = nullptr;
    QSpinBox* pi_quality = nullptr;
    QCheckBox* pi_gray = nullptr;
    QPushButton* pi_run_btn = nullptr;
    ProgressPanel* pi_panel = nullptr;
    JobRunner* pi_runner = nullptr;
    QLabel* pi_status = nullptr;
    // 0 means no file was read or reading failed; run_pdf_to_image re-reads the file only in that
    // case.
    int _pdf_page_count = 0;

private:
    AppServices& app_;
};

QWidget* create_pdf_to_image_tool(AppServices& app);

} // namespace tavindo
