#pragma once
// Digit conversion for everything shown to the user and everything typed by the user.

#include <QString>

namespace tavindo {

// ASCII and Arabic-Indic digits to Persian digits; everything else unchanged.
QString persianize_digits(const QString& text);
// Persian digits to ASCII digits; Arabic-Indic digits and everything else unchanged.
QString latinize_digits(const QString& text);

} // namespace tavindo
