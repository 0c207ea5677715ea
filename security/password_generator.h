#pragma once
// Random passwords with every chosen kind of character, and an entropy-based strength estimate.

#include <QString>

namespace tavindo {

inline const QString PASSWORD_SYMBOLS = QStringLiteral("!@#$%^&*()-_=+[]{}<>?/");
inline const QString AMBIGUOUS_CHARS = QStringLiteral("Il1O0oB8S5Z2");
constexpr int PASSWORD_MIN_LENGTH = 4;
constexpr int PASSWORD_MAX_LENGTH = 128;

// A password of `length` characters (clamped to 4..128) holding at least one character of each chosen
// group (A-Z, a-z, 0-9, PASSWORD_SYMBOLS; with `avoid_ambiguous` without AMBIGUOUS_CHARS), the rest drawn
// uniformly from the union, then shuffled (Fisher-Yates). Every draw comes from libsodium's CSPRNG.
// Throws UserError "حداقل یک نوع نویسه را انتخاب کنید" when no group is left.
QString generate_password(int length = 16, bool use_upper = true, bool use_lower = true, bool use_digits = true,
                          bool use_symbols = true, bool avoid_ambiguous = false);

struct PasswordStrength {
    int score = 0;      // 0 to 4
    QString label;      // Persian
    double entropy = 0; // bits
};

// Entropy = code points × log2(pool): 26 for an ASCII lowercase letter, 26 for uppercase, 10 for a decimal
// digit of any script, 22 for any character that is not a letter, digit or underscore. Scores by entropy:
// <28 "خیلی ضعیف", <45 "ضعیف", <65 "متوسط", <90 "قوی", else "خیلی قوی"; the empty password is (0, "خالی").
PasswordStrength password_strength(const QString& password);

} // namespace tavindo
