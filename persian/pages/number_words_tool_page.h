#pragma once
// The tool page "عدد به حروف فارسی": a typed number in Persian words and grouped by thousands, and Persian
// number words back to a number. Everything updates as the user types.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavindo {

class AppServices;

class NumberWordsToolPage : public QWidget {
    Q_OBJECT
public:
    explicit NumberWordsToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_number_to_words();
    void run_words_to_number();
    void copy_words();
    void copy_grouped();
    void copy_number();

public:
    // Number to words.
    QLineEdit* nw_input = nullptr;
    QComboBox* nw_unit = nullptr;
    QLabel* nw_words_label = nullptr;
    QLabel* nw_grouped_label = nullptr;
    QPushButton* nw_copy_words_btn = nullptr;
    QPushButton* nw_copy_grouped_btn = nullptr;
    // Words to number.
    QLineEdit* nw_words_input = nullptr;
    QLabel* nw_number_label = nullptr;
    QPushButton* nw_copy_number_btn = nullptr;

private:
    // The copy buttons act only on a result that is a number or its words, never on a placeholder or an error.
    void _sync_copy_buttons();
    AppServices& app_;
    bool _words_shown_valid = true;  // the words label holds words, not an error
    bool _number_shown_valid = true; // the number label holds a number, not a reading error
};

QWidget* create_number_words_tool(AppServices& app);

} // namespace tavindo
