/*
 * Makes a QSpinBox whose shown text goes through persianize_digits, while parsing, validation and
 * fixup run on the _ascii_digits form of the input. Each override converts the input, lets the
 * base class do the work, and converts the result back for display.
 */
#include "kit/widgets/digit_spin_box.h"

#include "kit/widgets/kit.h"
#include "common/digits.h"

namespace tavindo {


DigitSpinBox::DigitSpinBox(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent) {
    // The base class parses the ASCII form; keep it away from the process locale.
    setLocale(QLocale::c());
    // The range is set before the value because setValue clamps to the current range. In the other
    // order, a value of 500 would first be clamped to the default 0..99.
    setRange(minimum, maximum);
    setValue(value);
    setAlignment(Qt::AlignCenter);
    setup_spinbox(this);
}

QString DigitSpinBox::textFromValue(int value) const {
    return persianize_digits(QString::number(value));
}

int DigitSpinBox::valueFromText(const QString& text) const {
    return QSpinBox::valueFromText(_ascii_digits(text));
}

QValidator::State DigitSpinBox::validate(QString& input, int& pos) const {
    QString ascii = _ascii_digits(input);
    const QValidator::State state = QSpinBox::validate(ascii, pos);
    input = persianize_digits(ascii);
    return state;
}

void DigitSpinBox::fixup(QString& input) const {
    QString ascii = _ascii_digits(input);
    QSpinBox::fixup(ascii);
    input = persianize_digits(ascii);
}

} // namespace tavindo
