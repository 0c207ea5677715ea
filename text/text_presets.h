#pragma once
// The ready-made option sets of the text page ("حالت آماده") under stable ASCII keys.

#include "text/text_clean.h"

#include <QString>
#include <array>

namespace tavindo {

struct TextCleanPreset {
    const char* key;        // stable ASCII key (command line, saved state)
    const char* title_utf8; // chip title
    TextCleanOptions options;

    QString title() const { return QString::fromUtf8(title_utf8); }
};

// In the order of the chips: standard, full, hyperlinks, persian_digits, none.
extern const std::array<TextCleanPreset, 5> TEXT_CLEAN_PRESETS;

// The preset with this key, or nullptr.
const TextCleanPreset* find_text_clean_preset(const QString& key);

} // namespace tavindo
