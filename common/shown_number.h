#pragma once
// Numbers as shown inside Persian text.

#include <QString>

namespace tavindo {

// A leading minus becomes the minus sign U+2212 and the number is held between left-to-right marks, so it reads
// "−۴۰" and never "۴۰-". Only for display: copied values stay plain numbers.
QString shown_number(const QString& number);

} // namespace tavindo
