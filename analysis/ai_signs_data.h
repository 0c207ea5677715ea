#pragma once
// The constant table behind the sign categories (not part of the public API: use ai_sign_categories()).

#include <vector>

namespace tavindo::detail {

struct AISignRow {
    const char* key;
    const char* label_fa;
    double weight;
    int min_count;
    int per_words;
    const char* advice_fa;
    std::vector<const char*> phrases; // UTF-8; each becomes one pattern, before the kind's hand-written ones
};

// The 28 kinds in row order.
const std::vector<AISignRow>& ai_sign_rows();

} // namespace tavindo::detail
