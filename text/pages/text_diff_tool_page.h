#pragma once
// The tool page "مقایسه دو متن": two texts compared by words, lines or characters, with the differences marked
// in three views and the similarity and counts in tiles. Large texts are compared off the GUI thread.

#include "text/text_diff.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTextEdit;

namespace tavindo {

class AppServices;
class StatTile;
class TextDiffWorker;

class TextDiffToolPage : public QWidget {
    Q_OBJECT
public:
    explicit TextDiffToolPage(AppServices& app, QWidget* parent = nullptr);

    CompareOptions current_compare_options() const;
    // Texts with more characters than this (both together) are compared in the background.
    int diff_background_chars = DIFF_BACKGROUND_CHARS;
    bool diff_running() const;

public slots:
    void run_text_diff();
    void _swap_diff_texts();
    void cancel_text_diff();

public:
    QTextEdit* diff_first = nullptr;
    QTextEdit* diff_second = nullptr;
    QComboBox* diff_mode_combo = nullptr;
    QCheckBox* diff_ignore_spaces = nullptr;
    QCheckBox* diff_normalize = nullptr;
    QPushButton* diff_run_btn = nullptr;
    QPushButton* diff_swap_btn = nullptr;
    QWidget* diff_busy_row = nullptr;
    QLabel* diff_busy_label = nullptr;
    QPushButton* diff_cancel_btn = nullptr;
    StatTile* diff_similarity_tile = nullptr;
    StatTile* diff_added_tile = nullptr;
    StatTile* diff_removed_tile = nullptr;
    StatTile* diff_same_tile = nullptr;
    QTabWidget* diff_tabs = nullptr;
    QTextBrowser* diff_unified_view = nullptr;
    QTextBrowser* diff_second_view = nullptr;
    QTextBrowser* diff_first_view = nullptr;

private:
    void _show_diff(const TextDiff& diff);
    void _set_busy(bool busy);

    AppServices& app_;
    TextDiffWorker* worker_ = nullptr;
    quint64 request_ = 0;
};

QWidget* create_text_diff_tool(AppServices& app);

} // namespace tavindo
