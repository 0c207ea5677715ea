#pragma once
// The tool page "افزودن لوگو و واترمارک": a logo picture and/or a caption placed on many pictures, previewed
// on the first one; its settings can be kept as named presets.

#include "images/stamping.h"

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

class LogoToolPage : public QWidget {
    Q_OBJECT
public:
    explicit LogoToolPage(AppServices& app, QWidget* parent = nullptr);

    LogoOptions _current_logo_options() const;

public slots:
    void preview_logo();
    void run_logo_batch();
    void pick_custom_font();
    // Adds (once) and selects the custom font file at `path`.
    void use_custom_font(const QString& path);
    void pick_text_color();

public:
    PathRow* files_row = nullptr;
    PathRow* logo_row = nullptr;
    PathRow* output_row = nullptr;
    PresetRow* preset_row = nullptr;
    QComboBox* logo_position = nullptr;
    QWidget* logo_free_box = nullptr;
    QSpinBox* logo_custom_x = nullptr;
    QSpinBox* logo_custom_y = nullptr;
    QSpinBox* logo_size = nullptr;
    QSpinBox* logo_opacity = nullptr;
    QSpinBox* logo_margin = nullptr;
    QComboBox* logo_format_combo = nullptr;
    QSpinBox* logo_quality = nullptr;
    QLineEdit* logo_suffix = nullptr;
    QLineEdit* logo_text = nullptr;
    QComboBox* logo_text_position = nullptr;
    QWidget* logo_text_free_box = nullptr;
    QSpinBox* logo_text_custom_x = nullptr;
    QSpinBox* logo_text_custom_y = nullptr;
    QComboBox* logo_text_font = nullptr;
    QPushButton* custom_font_button = nullptr;
    QSpinBox* logo_text_size = nullptr;
    QSpinBox* logo_text_opacity = nullptr;
    QPushButton* text_color_button = nullptr;
    QCheckBox* logo_text_shadow = nullptr;
    QPushButton* run_button = nullptr;
    QPushButton* preview_button = nullptr;
    QLabel* preview_label = nullptr;
    ProgressPanel* progress = nullptr;
    JobRunner* runner = nullptr;
    QLabel* status_label = nullptr;

    QColor logo_text_color{255, 255, 255};
    QString _logo_custom_font_path;

private:
    AppServices& app_;
};

QWidget* create_logo_tool(AppServices& app);

} // namespace tavindo
