#pragma once
// Small helpers shared by the writing-signs tests.

#include "analysis/ai_signs.h"
#include "tests/support/qstring_printer.h"

#include <QString>
#include <QStringList>

namespace tavindo::testing {

inline QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// `count` words "w1 w2 …" that match no sign (numbered words would add digits, so letters are used).
inline QString filler(int count, const char* word = "سیب") {
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QString::fromUtf8(word);
    return words.join(QLatin1Char(' '));
}

inline const AISignResult& result_of(const AIAnalysis& analysis, const char* key) {
    for (const AISignResult& r : analysis.results) {
        if (r.category && r.category->key == QLatin1String(key))
            return r;
    }
    static const AISignResult none;
    return none;
}

} // namespace tavindo::testing
