#pragma once
// The tool page "متن از عکس و اسکن": pictures and scanned PDFs in, their Persian text out — shown with the
// doubtful words marked, to copy, send to the text page, or save as text, Word or a searchable PDF.

#include "ocr/ocr.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tavindo {

class AppServices;
class FileList;
class JobRunner;
class ProgressPanel;

class OcrToolPage : public QWidget {
    Q_OBJECT
public:
    explicit OcrToolPage(AppServices& app, QWidget* parent = nullptr);

    // What the last run read (empty before the first run).
    const QList<OcrPage>& pages() const { return pages_; }

public slots:
    void run_ocr();
    void _ocr_add_files();
    void _ocr_copy_text();
    void _ocr_send_text();
    void _ocr_save_text();
    void _ocr_save_docx();
    void _ocr_save_pdf();

public:
    FileList* oc_list = nullptr;
    QPushButton* oc_add_btn = nullptr;
    QPushButton* oc_remove_btn = nullptr;
    QLineEdit* oc_pages = nullptr;
    QComboBox* oc_language = nullptr;
    QCheckBox* oc_latin_digits = nullptr;
    QPushButton* oc_run_btn = nullptr;
    ProgressPanel* oc_panel = nullptr;
    JobRunner* oc_runner = nullptr;
    QTextEdit* oc_text = nullptr;
    QLabel* oc_doubtful = nullptr;
    QPushButton* oc_send_btn = nullptr;
    QPushButton* oc_copy_btn = nullptr;
    QPushButton* oc_txt_btn = nullptr;
    QPushButton* oc_docx_btn = nullptr;
    QPushButton* oc_pdf_btn = nullptr;

private:
    void show_pages(const QList<OcrPage>& pages);
    QString save_path(const QString& title, const QString& filter, const QString& suffix);
    bool has_text();

    AppServices& app_;
    QList<OcrPage> pages_;
};

QWidget* create_ocr_tool(AppServices& app);

} // namespace tavindo
