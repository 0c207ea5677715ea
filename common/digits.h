#pragma once
// Digit conversion for everything shown to the user and everything typed by the user.

#include <QString>

namespace tavindo {

// ASCII and Arabic-Indic digits to Persian digits; everything else unchanged.
QString persianize_digits(const QString& text);
// Persian digits to ASCII digits; Arabic-Indic digits and everything else unchanged.
QString latinize_digits(const QString& text);
// Persian and Arabic-Indic digits to ASCII digits (for reading numbers typed in any script); all else unchanged.
QString _ascii_digits(const QString& text);

} // namespace tavindo
