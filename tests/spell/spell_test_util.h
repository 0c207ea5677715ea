#pragma once
// One checker for a whole test program (loading the word list takes most of a second).

#include "spell/spell_checker.h"

#include <gtest/gtest.h>

namespace tavindo::test {

inline SpellChecker& shared_spell_checker() {
    static SpellChecker checker;
    return checker;
}

// Skips the test when Debian's myspell-fa is not installed.
#define REQUIRE_SPELL_DICTIONARY()                                                                                     \
    do {                                                                                                               \
        if (!tavindo::test::shared_spell_checker().available())                                                        \
            GTEST_SKIP() << "myspell-fa is not installed";                                                             \
    } while (false)

// Test texts are written with \u200c for the ZWNJ.
inline QString u16(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace tavindo::test
