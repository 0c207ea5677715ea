#pragma once
// The tool page "فینگلیش به فارسی": Finglish converted to Persian script as the user types, a user dictionary
// of the user's own words (which beat the built-in tables), and the hand-off of the result to the text page.

#include "persian/finglish_user_dict.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace tavindo {

class AppServices;
class CollapsibleCard;
class TextDropEdit;

// <data folder>/user_finglish_dict.json
QString finglish_dict_path(AppServices& app);

class FinglishToolPage : public QWidget {
    Q_OBJECT
public:
    explicit FinglishToolPage(AppServices& app, QWidget* parent = nullptr);

    UserFinglishDict& fg_dict() { return fg_dict_; }

public slots:
    void run_finglish();
    void _add_finglish_word();
    void _delete_finglish_word();
    void _send_finglish_to_text_page();
    void _paste_finglish_from_clipboard();
    void _copy_finglish_output();
    void _refresh_finglish_dict_table();

public:
    TextDropEdit* fg_input = nullptr;
    QPushButton* fg_paste_btn = nullptr;
    QTextEdit* fg_output = nullptr;
    QPushButton* fg_copy_btn = nullptr;
    QPushButton* fg_send_btn = nullptr;
    CollapsibleCard* fg_dict_card = nullptr;
    QLabel* fg_dict_note = nullptr;
    QLineEdit* fg_word_edit = nullptr;
    QLineEdit* fg_persian_edit = nullptr;
    QPushButton* fg_add_btn = nullptr;
    QPushButton* fg_delete_btn = nullptr;
    QTableWidget* fg_dict_table = nullptr;

private:
    // Tells the user what a save did beyond the change itself: an unreadable file set aside, a failed write.
    // Returns whether the dictionary was written.
    bool _report_finglish_save(const FinglishDictSave& saved, const QString& word);

    AppServices& app_;
    UserFinglishDict fg_dict_;
};

QWidget* create_finglish_tool(AppServices& app);

} // namespace tavindo
