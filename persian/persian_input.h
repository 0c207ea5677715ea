#pragma once
// Small input helpers shared by the Persian conversions: digits of any script and the white-space set.

#include "common/digits.h" // _ascii_digits

#include <QString>

namespace tavindo {

// Whether `c` is a digit in ASCII, Persian or Arabic-Indic.
bool _is_any_digit(QChar c);

// The program's white-space set: QChar::isSpace plus U+001C–U+001F.
bool _is_white_space(QChar c);

// `text` without leading and trailing white space (the set above).
QString _strip_white(const QString& text);

} // namespace tavindo
