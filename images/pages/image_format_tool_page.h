#pragma once
// The tool page "تبدیل فرمت عکس": many pictures written upright in another format and quality, in one
// background batch.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class JobRunner;
class PathRow;
class ProgressPanel;

class ImageFormatToolPage : public QWidget {
    Q_OBJECT
public:
    explicit ImageFormatToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_image_format_convert();

public:
    PathRow* files_row = nullptr;
    PathRow* output_row = nullptr;
    QComboBox* format_combo = nullptr;
    QSpinBox* quality_spin = nullptr;
    QCheckBox* keep_exif_check = nullptr;
    QPushButton* run_button = nullptr;
    ProgressPanel* progress = nullptr;
    JobRunner* runner = nullptr;
    QLabel* status_label = nullptr;

private:
    AppServices& app_;
};

QWidget* create_image_format_tool(AppServices& app);

} // namespace tavindo
