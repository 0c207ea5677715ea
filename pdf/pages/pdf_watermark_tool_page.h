/*
 * Declares the PDF watermark page with its widgets as public members. wm_color is its only
 * non-widget state, read by the swatch styling and by each run.
 */
#pragma once
// The tool page "واترمارک پی‌دی‌اف": a text stamped over chosen pages of a PDF.

#include <QColor>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class JobRunner;
class PageRangeField;
class PathRow;
class ProgressPanel;

class PdfWatermarkToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfWatermarkToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_pdf_watermark();
    void _sync_pdf_watermark_color();
    void _pick_pdf_watermark_color();
    void _on_pdf_watermark_selected();

public:
    PathRow* wm_input = nullptr;
    PathRow* wm_output = nullptr;
    PageRangeField* wm_pages = nullptr;
    QLineEdit* wm_text = nullptr;
    QComboBox* wm_position = nullptr;
    QSpinBox* wm_size = nullptr;
    QSpinBox* wm_angle = nullptr;
    QSpinBox* wm_opacity = nullptr;
    QPushButton* wm_color_btn = nullptr;
    // Starts as mid grey; changed only through a valid choice in the colour dialog.
    QColor wm_color{130, 130, 130};
    QPushButton* wm_run_btn = nullptr;
    ProgressPanel* wm_panel = nullptr;
    JobRunner* wm_runner = nullptr;

private:
    AppServices& app_;
};

QWidget* create_pdf_watermark_tool(AppServices& app);

} // namespace tavindo
