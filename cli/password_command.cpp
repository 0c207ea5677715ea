// tavindo-cli password: strong random passwords with their strength.
#include "cli/cli_util.h"

#include "cli/commands.h"
#include "common/digits.h"
#include "common/json.h"
#include "security/password_generator.h"
#include <QRegularExpression>
#include <limits>

namespace tavindo::cli {

namespace {

// The upper bound for --count. It is checked in run_password after parsing, and the help text
// quotes the same 1000.
constexpr int MAX_COUNT = 1000;

QString password_help() {
    return QStringLiteral(
        "ساخت رمز عبور تصادفی و قوی (هر نوع نویسه انتخاب‌شده دست‌کم یک "
        "بار "
        "می‌آید)\n\n"
        "استفاده: tavindo-cli password [options]\n\n"
        "گزینه‌ها:\n"
        "  --length N         طول رمز، ۴ تا ۱۲۸ (پیش‌فرض ۱۶؛ بیرون از این بازه به نزدیک‌ترین "
        "حد "
        "می‌رود)\n"
        "  --count N          تعداد رمز، ۱ تا ۱۰۰۰ (پیش‌فرض ۱)؛ هر رمز در یک خط\n"
        "  --no-upper         بدون حروف بزرگ A-Z\n"
        "  --no-lower         بدون حروف کوچک a-z\n"
        "  --no-digits        بدون اعداد 0-9\n"
        "  --no-symbols       بدون نمادها (!@#$...)\n"
        "  --avoid-ambiguous  بدون نویسه‌های گیج‌کننده (I l 1 O 0 o B 8 S 5 Z 2)\n"
        "  --json             خروجی JSON: آرایه‌ای از {\"password\", \"score\", \"label\"}\n"
        "  --help             این راهنما\n");
}

// A whole number; one too large for an int comes back as the nearest int (the length is clamped anyway).
int parse_int_option(const QString& name, const QString& value) {
    // The digits are converted to Latin first, so Persian or Arabic digits such as "۲۰" are
    // accepted the same way as "20".
    const QString text = latinize_digits(value.trimmed());
    // The pattern allows only an optional sign and digits. "1.5", "", "12a" and "--3" all become
    // usage errors before any conversion.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        throw UsageError(QStringLiteral("مقدار %1 باید عدد صحیح باشد: «%2»").arg(name, quote_input(value)));
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // After the pattern has matched, toLongLong fails only when the number exceeds 64 bits. The
    // sign then picks the bound, so "99999999999999999999" gives INT_MAX.
    if (!ok)
        return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    // Numbers that fit in 64 bits but not in an int are clamped. For example, 3000000000 becomes
    // 2147483647.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), n, std::numeric_limits<int>::max()));
}

} // namespace

int run_password(const QStringList& args) {
    if (wants_help(args)) {
        write_out(password_help());
        return 0;
    }
    // These defaults apply when an option is missing. All character classes are on, and --no-*
    // switches each one off.
    int length = 16;
    int count = 1;
    bool upper = true, lower = true, digits = true, symbols = true, avoid_ambiguous = false, json = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        // When take_option matches, it supplies the option's value. A repeated --length or --count
        // keeps the last value.
        if (take_option(args, i, QStringLiteral("--length"), value))
            length = parse_int_option(QStringLiteral("--length"), value);
        else if (take_option(args, i, QStringLiteral("--count"), value))
            count = parse_int_option(QStringLiteral("--count"), value);
        else if (a == QLatin1String("--no-upper"))
            upper = false;
        else if (a == QLatin1String("--no-lower"))
            lower = false;
        else if (a == QLatin1String("--no-digits"))
            digits = false;
        else if (a == QLatin1String("--no-symbols"))
            symbols = false;
        else if (a == QLatin1String("--avoid-ambiguous"))
            avoid_ambiguous = true;
        else if (a == QLatin1String("--json"))
            json = true;
        else
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli password --help").arg(quote_input(a)));
    }
    // Only the count is range-checked here. Any int length, negative ones included, is passed to
    // generate_password unchanged.
    if (count < 1 || count > MAX_COUNT)
        throw UsageError(persianize_digits(QStringLiteral("تعداد رمز باید بین ۱ و %1 باشد.").arg(MAX_COUNT)));

    QStringList passwords;
    // Each password is drawn by its own call, so in a batch of several the classes are guaranteed
    // per password.
    for (int i = 0; i < count; ++i)
        passwords << generate_password(length, upper, lower, digits, symbols, avoid_ambiguous);

    // In JSON mode, every password is rated with password_strength and output as an object with
    // the keys password, score and label, in that order of insertion.
    if (json) {
        ordered_json out = ordered_json::array();
        for (const QString& p : passwords) {
            const PasswordStrength s = password_strength(p);
            ordered_json item = ordered_json::object();
            item["password"] = p.toStdString();
            item["score"] = s.score;
            item["label"] = s.label.toStdString();
            out.push_back(item);
        }
        write_out_bytes(json_dump(out));
    } else {
        // Plain mode puts one password per line. The join adds no newline after the last password.
        write_out(passwords.join(QLatin1Char('\n')));
    }
    return 0;
}

} // namespace tavindo::cli
