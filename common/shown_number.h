#pragma once
// Numbers as shown inside Persian text.

#include <QString>

namespace tavindo {

// A leading minus becomes the minus sign U+2212 and the number is held between left-to-right marks (after a right-to-left mark, so a label starting with it stays right to left), so it reads
// "−۴۰" and never "۴۰-". Only for display: copied values stay plain numbers.
QString shown_number(const QString& number);

} // namespace tavindo
