#pragma once
// Small input helpers shared by the Persian conversions: digits of any script and the white-space set.

#include <QString>

namespace tavindo {

// Persian (U+06F0–U+06F9) and Arabic-Indic (U+0660–U+0669) digits to ASCII digits; all else unchanged.
QString _ascii_digits(const QString& text);

// Whether `c` is a digit in ASCII, Persian or Arabic-Indic.
bool _is_any_digit(QChar c);

// The program's white-space set: QChar::isSpace plus U+001C–U+001F.
bool _is_white_space(QChar c);

// `text` without leading and trailing white space (the set above).
QString _strip_white(const QString& text);

} // namespace tavindo
