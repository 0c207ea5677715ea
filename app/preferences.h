#pragma once
// Reading the settings store defensively: a damaged value never stops the program.

#include <QString>

class QSettings;

namespace tavindo {

// The stored integer, or `fallback` when missing, empty or not a number.
int read_int_setting(QSettings& settings, const QString& key, int fallback = 0);

} // namespace tavindo
