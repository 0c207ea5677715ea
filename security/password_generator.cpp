/*
 * Generates random passwords and estimates password strength. generate_password gathers the
 * enabled character groups, draws one character from each and fills the rest from their union. It
 * then shuffles the result, taking every random number from randombytes_uniform after
 * ensure_sodium. password_strength works independently: it sorts code points into classes to size
 * a pool and computes entropy from it.
 */
#include "security/password_generator.h"

#include "common/unicode.h"
#include "common/user_error.h"
#include "security/secure_memory.h"

#include <QVector>
#include <cmath>
#include <sodium.h>

namespace tavindo {

// randombytes_uniform returns an unbiased value in [0, n). `from` must not be empty, which
// generate_password ensures by dropping empty groups.
static QChar draw(const QString& from) {
    return from.at(int(randombytes_uniform(uint32_t(from.size()))));
}

QString generate_password(int length, bool use_upper, bool use_lower, bool use_digits, bool use_symbols,
                          bool avoid_ambiguous) {
    ensure_sodium();
    QVector<QString> groups;
    const struct {
        bool on;
        QString chars;
    } candidates[] = {
        {use_upper, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
        {use_lower, QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
        {use_digits, QStringLiteral("0123456789")},
        {use_symbols, PASSWORD_SYMBOLS},
    };
    for (const auto& c : candidates) {
        if (!c.on)
            continue;
        QString group = c.chars;
        // With avoid_ambiguous, the digits shrink to "34679" and upper case loses I, O, B, S and
        // Z. A group left empty is dropped rather than drawn from.
        if (avoid_ambiguous) {
            for (QChar a : AMBIGUOUS_CHARS)
                group.remove(a);
        }
        if (!group.isEmpty())
            groups.append(group);
    }
    if (groups.isEmpty())
        throw UserError(QStringLiteral("حداقل یک نوع نویسه را انتخاب کنید"));

    // Clamping happens after the group check. Example: length 2 with four groups becomes 4, so
    // each group supplies one character and the union adds none. With at most four groups, the
    // mandatory draws never exceed the minimum length.
    length = qBound(PASSWORD_MIN_LENGTH, length, PASSWORD_MAX_LENGTH);
    QString all;
    for (const QString& g : groups)
        all += g;

    QString password;
    password.reserve(length);
    for (const QString& g : groups)
        password += draw(g);
    while (password.size() < length)
        password += draw(all);
    // Fisher–Yates shuffle: j is drawn from [0, i], which spreads the front-loaded mandatory
    // characters to random positions.
    for (int i = password.size() - 1; i >= 1; --i) {
        const int j = int(randombytes_uniform(uint32_t(i + 1)));
        const QChar held = password.at(i);
        password[i] = password.at(j);
        password[j] = held;
    }
    return password;
}

// Only ASCII letters count as lower or upper case, while a decimal digit of any script counts as a
// digit. Other letters, other numbers and '_' add nothing to the pool. Example: "Passw0rd!" has 9
// code points and pool 84; 9 × log2 84 ≈ 57.5 bits, so it scores 2.
PasswordStrength password_strength(const QString& password) {
    if (password.isEmpty())
        return {0, QStringLiteral("خالی"), 0};
    bool lower = false, upper = false, digit = false, symbol = false;
    const QVector<uint> points = code_points(password);
    for (uint c : points) {
        if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        const QChar::Category cat = QChar::category(c);
        const bool is_letter = cat >= QChar::Letter_Uppercase && cat <= QChar::Letter_Other;
        const bool is_number = cat >= QChar::Number_DecimalDigit && cat <= QChar::Number_Other;
        if (cat == QChar::Number_DecimalDigit)
            digit = true;
        if (!is_letter && !is_number && c != '_')
            symbol = true;
    }
    const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (symbol ? 22 : 0);
    // The pool is 0 for text made only of non-ASCII letters or underscores, so such text scores 0.
    const double entropy = pool > 0 ? double(points.size()) * std::log2(double(pool)) : 0.0;
    if (entropy < 28)
        return {0, QStringLiteral("خیلی ضعیف"), entropy};
    if (entropy < 45)
        return {1, QStringLiteral("ضعیف"), entropy};
    if (entropy < 65)
        return {2, QStringLiteral("متوسط"), entropy};
    if (entropy < 90)
        return {3, QStringLiteral("قوی"), entropy};
    return {4, QStringLiteral("خیلی قوی"), entropy};
}

} // namespace tavindo
