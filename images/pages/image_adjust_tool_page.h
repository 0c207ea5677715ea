#pragma once
// The tool page "ویرایش نور و رنگ": one light-and-colour preset (from the table or tuned in the live dialog)
// applied to many pictures in one background batch.

#include "images/image_adjust.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;
class ImageAdjustDialog;
class JobRunner;
class PathRow;
class ProgressPanel;

class ImageAdjustToolPage : public QWidget {
    Q_OBJECT
public:
    explicit ImageAdjustToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_image_adjust();
    void _on_adjust_preset_changed(int index);
    void _update_adjust_summary();
    void open_adjust_dialog();

public:
    AdjustPreset _adjust_preset;
    PathRow* files_row = nullptr;
    PathRow* output_row = nullptr;
    QComboBox* preset_combo = nullptr;
    QPushButton* tune_button = nullptr;
    QLabel* summary_label = nullptr;
    QComboBox* format_combo = nullptr;
    QSpinBox* quality_spin = nullptr;
    QLineEdit* suffix_edit = nullptr;
    QPushButton* run_button = nullptr;
    ProgressPanel* progress = nullptr;
    JobRunner* runner = nullptr;
    QLabel* status_label = nullptr;

    // Runs the dialog modally and returns its result (tests replace it).
    std::function<int(ImageAdjustDialog*)> run_dialog;

private:
    AppServices& app_;
};

QWidget* create_image_adjust_tool(AppServices& app);

} // namespace tavindo
