#pragma once
// The live light-and-colour dialog: a preset picked from the list or tuned with sliders, previewed on a
// reduced copy of one picture.

#include "images/image_adjust.h"

#include <QDialog>
#include <QMap>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QSlider;
class QTimer;

namespace tavindo {

class ImageAdjustDialog : public QDialog {
    Q_OBJECT
public:
    // Throws UserError for a picture that cannot be read.
    explicit ImageAdjustDialog(const QString& image_path, const std::optional<AdjustPreset>& preset = std::nullopt,
                               QWidget* parent = nullptr);
    AdjustPreset result_preset() const { return preset_; }

    void choose_row(int row);
    void reset();
    void on_controls_changed();
    // Renders the preview now (the timer calls it after a burst of changes).
    void render_preview();

    QLabel* preview_label = nullptr;
    QListWidget* preset_list = nullptr;
    QMap<QString, QSlider*> sliders; // brightness, contrast, saturation, sharpness, temperature, vignette
    QCheckBox* grayscale_check = nullptr;
    QTimer* preview_timer = nullptr;

private:
    void set_controls(const AdjustPreset& preset);

    Image source_;
    AdjustPreset preset_;
    bool syncing_ = false;
};

} // namespace tavindo
