/*
 * Declares the images-to-PDF tool page, with slots for adding pictures, choosing the output path
 * and running the conversion. The widget pointers are public and stay null until the constructor
 * builds them. app_ is a reference, so the AppServices must outlive the page.
 * create_images_to_pdf_tool returns a new page with no parent.
 */
#pragma once
// The tool page "عکس به پی‌دی‌اف": one PDF from pictures, one page each, in the order of the list.

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class FileList;
class JobRunner;
class PathRow;
class ProgressPanel;

class ImagesToPdfToolPage : public QWidget {
    Q_OBJECT
public:
    explicit ImagesToPdfToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_images_to_pdf();
    void _images_to_pdf_add_files();
    void _images_to_pdf_browse_output();

public:
    FileList* ip_list = nullptr;
    QPushButton* ip_add_btn = nullptr;
    QPushButton* ip_up_btn = nullptr;
    QPushButton* ip_down_btn = nullptr;
    QPushButton* ip_remove_btn = nullptr;
    PathRow* ip_output = nullptr;
    QComboBox* ip_page_size = nullptr;
    QComboBox* ip_orientation = nullptr;
    QComboBox* ip_fit = nullptr;
    QSpinBox* ip_dpi = nullptr;
    QDoubleSpinBox* ip_margin = nullptr;
    QSpinBox* ip_quality = nullptr;
    QPushButton* ip_run_btn = nullptr;
    ProgressPanel* ip_panel = nullptr;
    JobRunner* ip_runner = nullptr;
    QLabel* ip_status = nullptr;

private:
    AppServices& app_;
};

QWidget* create_images_to_pdf_tool(AppServices& app);

} // namespace tavindo
