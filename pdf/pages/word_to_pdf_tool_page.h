#pragma once
// The tool page "ورد به پی‌دی‌اف": Word documents converted to PDF by LibreOffice, one after another.

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavindo {

class AppServices;
class Banner;
class FileList;
class JobRunner;
class PathRow;
class ProgressPanel;

class WordToPdfToolPage : public QWidget {
    Q_OBJECT
public:
    explicit WordToPdfToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_word_to_pdf();
    void _word_to_pdf_add_files();
    // Looks for LibreOffice again and shows what the page can do.
    void _sync_word_to_pdf_program();

public:
    // The LibreOffice program used (found at build; empty = not installed).
    QString wp_program;
    int wp_timeout_ms = 180000;

    Banner* wp_banner = nullptr;         // how the page works
    Banner* wp_missing_banner = nullptr; // how to install LibreOffice
    FileList* wp_list = nullptr;
    QPushButton* wp_add_btn = nullptr;
    QPushButton* wp_remove_btn = nullptr;
    PathRow* wp_output = nullptr;
    QPushButton* wp_run_btn = nullptr;
    ProgressPanel* wp_panel = nullptr;
    JobRunner* wp_runner = nullptr;
    QLabel* wp_status = nullptr;

private:
    AppServices& app_;
};

QWidget* create_word_to_pdf_tool(AppServices& app);

} // namespace tavindo
