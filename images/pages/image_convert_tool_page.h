#pragma once
// The tool page "تبدیل و کراپ تصویر": pictures brought to an aspect ratio by cropping, solid margins or blurred
// margins, each optionally checked in a live preview dialog, then saved as JPEG in one background batch.
// Converted files are listed with thumbnails and can be deleted from disk here.

#include "images/image_ops.h"

#include <QColor>
#include <QHash>
#include <QListWidget>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace tavindo {

class AppServices;
class JobRunner;
class ProgressPanel;

inline constexpr int THUMBNAIL_SIZE = 48;

class ImageListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ImageListWidget(QWidget* parent = nullptr);

signals:
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class ImageConvertToolPage : public QWidget {
    Q_OBJECT
public:
    explicit ImageConvertToolPage(AppServices& app, QWidget* parent = nullptr);

    void handle_imported_images(const QStringList& paths);
    void _start_image_conversion(const QStringList& paths, const QString& output_dir,
                                 const ImageConvertOptions& options,
                                 const QHash<QString, ImageConvertOptions>& per_image, int skipped = 0);
    std::optional<QPair<int, int>> current_aspect_ratio() const;
    ImageConvertOptions current_image_options() const;

public slots:
    void choose_output_dir();
    void open_file_dialog();
    void delete_selected_images();
    void delete_all_images();
    void _sync_delete_buttons();
    void on_aspect_preset_changed(int index);
    void _update_preview_availability();
    void _update_mode_rows_visibility();
    void _update_image_controls_enabled();
    void _update_pad_color_swatch();
    void _pick_pad_bg_color();
    void _on_conversion_finished(const QString& input_path, const QString& out_path);

public:
    QStringList converted_paths;
    bool _has_selected_images = false;
    QStringList _conversion_errors;
    QColor pad_bg_color{255, 255, 255};
    JobRunner* image_runner = nullptr;
    ProgressPanel* image_progress = nullptr;

    QLineEdit* output_edit = nullptr;
    QPushButton* output_button = nullptr;
    QComboBox* aspect_combo = nullptr;
    QSpinBox* custom_w_spin = nullptr;
    QSpinBox* custom_h_spin = nullptr;
    QLabel* custom_colon = nullptr;
    QRadioButton* mode_crop = nullptr;
    QRadioButton* mode_pad = nullptr;
    QRadioButton* mode_blur = nullptr;
    QWidget* pad_row = nullptr;
    QPushButton* pad_swatch = nullptr;
    QLabel* pad_code_label = nullptr;
    QWidget* blur_row = nullptr;
    QSlider* blur_slider = nullptr;
    QSpinBox* blur_spin = nullptr;
    QWidget* zoom_row = nullptr;
    QSlider* zoom_slider = nullptr;
    QSpinBox* zoom_spin = nullptr;
    QSpinBox* quality_spin = nullptr;
    QCheckBox* preview_check = nullptr;
    QPushButton* choose_button = nullptr;
    QPushButton* delete_selected_button = nullptr;
    QPushButton* delete_all_button = nullptr;
    ImageListWidget* image_list = nullptr;

    // Runs one preview or crop dialog modally and returns its result (tests replace it).
    std::function<int(QDialog*)> run_dialog;

private:
    AppServices& app_;
};

QWidget* create_image_convert_tool(AppServices& app);

} // namespace tavindo
