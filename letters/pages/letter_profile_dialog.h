#pragma once
// The sender-profile dialog of the letter page: the profile's texts, counter, logo, letterhead image and its
// text area, with a live preview of the letterhead and the area the letter is written in.

#include "letters/letter_book.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tavindo {

class PathRow;

// The sender-profile editor with a preview of the letterhead image and its text area.
class LetterProfileDialog : public QDialog {
    Q_OBJECT
public:
    LetterProfileDialog(const LetterProfile* profile, QWidget* parent = nullptr);

    // The profile the fields describe (texts trimmed, margins to one decimal).
    LetterProfile result_profile() const;
    void refresh_letterhead_preview();

    QLineEdit* name_edit = nullptr;
    QLineEdit* org_edit = nullptr;
    QLineEdit* person_edit = nullptr;
    QLineEdit* title_edit = nullptr;
    QLineEdit* phone_edit = nullptr;
    QLineEdit* email_edit = nullptr;
    QLineEdit* website_edit = nullptr;
    QLineEdit* address_edit = nullptr;
    QLineEdit* prefix_edit = nullptr;
    QSpinBox* counter_spin = nullptr;
    PathRow* logo_row = nullptr;
    PathRow* letterhead_row = nullptr;
    QDoubleSpinBox* margin_top = nullptr;
    QDoubleSpinBox* margin_bottom = nullptr;
    QDoubleSpinBox* margin_left = nullptr;
    QDoubleSpinBox* margin_right = nullptr;
    QLabel* letterhead_preview = nullptr;

private:
    qint64 counter_ = 1; // the profile's counter when the dialog opened; never given back lower
};

} // namespace tavindo
