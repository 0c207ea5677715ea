#pragma once
// The tool page "استخراج متن پی‌دی‌اف": the text of chosen pages, to copy, save or send to the text
// page.

#include <QWidget>

class QPushButton;
class QTextEdit;

namespace tavindo {

class AppServices;
class JobRunner;
class PageRangeField;
class PathRow;
class ProgressPanel;

class PdfTextToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfTextToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_pdf_extract_text();
    void _copy_pdf_text();
    void _send_pdf_text_to_page();
    void _save_pdf_text();
    void _on_pdf_text_selected();

public:
    PathRow* pt_input = nullptr;
    PageRangeField* pt_pages = nullptr;
    QPushButton* pt_run_btn = nullptr;
    ProgressPanel* pt_panel = nullptr;
    JobRunner* pt_runner = nullptr;
    QTextEdit* pt_text = nullptr;
    QPushButton* pt_send_btn = nullptr;
    QPushButton* pt_copy_btn = nullptr;
    QPushButton* pt_save_btn = nullptr;

private:
    AppServices& app_;
};

QWidget* create_pdf_text_tool(AppServices& app);

} // namespace tavindo
