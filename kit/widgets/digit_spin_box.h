#pragma once
// An integer spin box that shows Persian digits and accepts Persian, Arabic-Indic or ASCII digits.

#include <QSpinBox>

namespace tavindo {

class DigitSpinBox : public QSpinBox {
    Q_OBJECT
public:
    DigitSpinBox(int minimum, int maximum, int value, QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

} // namespace tavindo
