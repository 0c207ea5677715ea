#pragma once
// The tool page "مرتب‌سازی و شماره‌گذاری خطوط": a pasted or opened list, one item per line, with
// numbering stripped, lines trimmed, empty and repeated lines dropped, sorted, reversed or numbered.

#include "text/line_tool.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace tavindo {

class AppServices;
class PresetRow;
class TextDropEdit;

class LineToolPage : public QWidget {
    Q_OBJECT
public:
    explicit LineToolPage(AppServices& app, QWidget* parent = nullptr);

    LineToolOptions current_line_options() const;

public slots:
    void run_line_tool();
    void paste_line_input();
    void open_line_file();
    void copy_line_result();
    void move_line_result_to_input();

public:
    TextDropEdit* line_input = nullptr;
    PresetRow* line_preset_row = nullptr;
    QComboBox* line_sort_combo = nullptr;
    QCheckBox* line_unique = nullptr;
    QCheckBox* line_ignore_case = nullptr;
    QCheckBox* line_trim = nullptr;
    QCheckBox* line_drop_empty = nullptr;
    QCheckBox* line_remove_numbers = nullptr;
    QCheckBox* line_number_lines = nullptr;
    QSpinBox* line_number_start = nullptr;
    QComboBox* line_separator_combo = nullptr;
    QCheckBox* line_persian_numbers = nullptr;
    QPushButton* line_run_btn = nullptr;
    QLabel* line_stats_label = nullptr;
    QTextEdit* line_output = nullptr;
    QPushButton* line_copy_btn = nullptr;
    QPushButton* line_to_input_btn = nullptr;

private:
    AppServices& app_;
};

QWidget* create_line_tool(AppServices& app);

} // namespace tavindo
