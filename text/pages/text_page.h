#pragma once
// The text page: live cleaning of pasted, typed, dropped or opened text, with counters and actions.

#include "text/text_clean.h"
#include "text/text_stats.h"

#include <QMap>
#include <QWidget>
#include <utility>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QSettings;
class QTextEdit;
class QTimer;

namespace tavindo {

class AppServices;
class Banner;
class CollapsibleCard;
class StatTile;
class TextDropEdit;

class TextPage : public QWidget {
    Q_OBJECT
public:
    explicit TextPage(AppServices& app, QWidget* parent = nullptr);

    TextCleanOptions current_text_options() const;
    void restore_options(QSettings& settings);
    void _save_text_options(QSettings& settings) const;
    // Hand-off from other pages: replace the input and show the result now.
    void set_input_and_update(const QString& text);

public slots:
    void schedule_output_update();
    void update_output_live();
    void paste_from_clipboard();
    void copy_output();
    void copy_output_and_clear();
    void move_output_to_input();
    void save_output_to_file();
    void remove_input_hyperlinks();
    void _apply_text_preset(int preset_index);

public:
    CollapsibleCard* text_options_card = nullptr;
    std::vector<std::pair<QString, QCheckBox*>> text_checks; // in the order of the option fields
    TextDropEdit* input_edit = nullptr;
    Banner* text_big_banner = nullptr;
    QTextEdit* output_edit = nullptr;
    QMap<QString, StatTile*> text_stat_tiles; // words, chars, lines, changed
    QHBoxLayout* text_stats_row = nullptr;
    QTimer* _debounce_timer = nullptr;
    QList<QWidget*> preset_chips;

private:
    QCheckBox* check(const QString& key) const;
    void _on_option_toggled(const QString& key, bool on);
    void _update_badge();
    void _show_changed(const ChangedCount& count);
    bool _output_missing();

    AppServices& app_;
    ChangedCountWorker* changed_worker_ = nullptr;
};

} // namespace tavindo
