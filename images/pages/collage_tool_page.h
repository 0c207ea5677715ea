#pragma once
// The tool page "ساخت کلاژ": pictures laid out in a grid, a row or a column as a background job, previewed,
// and saved on request.

#include "images/image.h"

#include <QColor>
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

class CollageToolPage : public QWidget {
    Q_OBJECT
public:
    explicit CollageToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_make_collage();
    void save_collage();
    void _sync_collage_bg_button();
    void _pick_collage_bg();

public:
    PathRow* files_row = nullptr;
    QComboBox* layout_combo = nullptr;
    QSpinBox* columns_spin = nullptr;
    QSpinBox* cell_w_spin = nullptr;
    QSpinBox* cell_h_spin = nullptr;
    QComboBox* fit_combo = nullptr;
    QSpinBox* spacing_spin = nullptr;
    QSpinBox* margin_spin = nullptr;
    QSpinBox* radius_spin = nullptr;
    QPushButton* bg_button = nullptr;
    QCheckBox* rtl_check = nullptr;
    QPushButton* build_button = nullptr;
    QPushButton* save_button = nullptr;
    ProgressPanel* progress = nullptr;
    JobRunner* runner = nullptr;
    QLabel* preview_label = nullptr;
    QLabel* info_label = nullptr;

    QColor collage_bg_color{255, 255, 255};
    Image _collage_image;

private:
    AppServices& app_;
};

QWidget* create_collage_tool(AppServices& app);

} // namespace tavindo
