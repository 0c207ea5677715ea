#pragma once
// The tool page "جست‌وجو و جایگزینی": counts or replaces every match of a plain or regular-expression
// search in a pasted text, optionally case-sensitive or whole words only.

#include "text/find_replace.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tavindo {

class AppServices;

class FindReplaceToolPage : public QWidget {
    Q_OBJECT
public:
    explicit FindReplaceToolPage(AppServices& app, QWidget* parent = nullptr);

    FindOptions current_find_options() const;
    // Backtracking budget of one match attempt (tests lower it to reach the engine's limit).
    unsigned fr_match_limit = 10000000;

public slots:
    void count_find_matches();
    void run_find_replace_tool();
    void copy_find_replace_result();
    void paste_find_replace_text();

public:
    QTextEdit* fr_text = nullptr;
    QLineEdit* fr_find = nullptr;
    QLineEdit* fr_replace = nullptr;
    QCheckBox* fr_case = nullptr;
    QCheckBox* fr_regex = nullptr;
    QCheckBox* fr_whole_word = nullptr;
    QLabel* fr_count_label = nullptr;
    QPushButton* fr_replace_btn = nullptr;
    QPushButton* fr_count_btn = nullptr;
    QPushButton* fr_copy_btn = nullptr;

private:
    // The compiled search, or nullptr after a warning (empty find text, invalid pattern).
    std::unique_ptr<TextFinder> _build_finder();
    void _show_count(const QString& text);

    AppServices& app_;
};

QWidget* create_find_replace_tool(AppServices& app);

} // namespace tavindo
