#pragma once
// The tool page "پردازش گروهی تصاویر": resize, light and colour, text watermark, format and naming in one
// pass over many pictures, as one background batch; its settings can be kept as named presets.

#include <QColor>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class JobRunner;
class PathRow;
class PresetRow;
class ProgressPanel;

class BatchImageToolPage : public QWidget {
    Q_OBJECT
public:
    explicit BatchImageToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_batch_images();
    void _sync_watermark_color_button();
    void _pick_watermark_color();

public:
    PathRow* files_row = nullptr;
    PathRow* output_row = nullptr;
    PresetRow* preset_row = nullptr;
    QComboBox* batch_resize_combo = nullptr;
    QSpinBox* batch_width_spin = nullptr;
    QSpinBox* batch_height_spin = nullptr;
    QSpinBox* batch_percent_spin = nullptr;
    QComboBox* batch_adjust_combo = nullptr;
    QLineEdit* batch_wm_text = nullptr;
    QComboBox* batch_wm_position = nullptr;
    QSpinBox* batch_wm_size = nullptr;
    QSpinBox* batch_wm_opacity = nullptr;
    QPushButton* batch_wm_color_btn = nullptr;
    QCheckBox* batch_wm_tiled = nullptr;
    QComboBox* batch_format_combo = nullptr;
    QSpinBox* batch_quality_spin = nullptr;
    QSpinBox* batch_target_kb = nullptr;
    QLineEdit* batch_name_pattern = nullptr;
    QSpinBox* batch_start_number = nullptr;
    QSpinBox* batch_digits = nullptr;
    QPushButton* run_button = nullptr;
    ProgressPanel* progress = nullptr;
    JobRunner* runner = nullptr;
    QLabel* status_label = nullptr;
    QColor watermark_color{255, 255, 255};

private:
    AppServices& app_;
};

QWidget* create_batch_image_tool(AppServices& app);

} // namespace tavindo
