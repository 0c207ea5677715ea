// tavindo-cli qr: a text as a QR code picture (PNG or JPG).
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/output_files.h"
#include "common/user_error.h"
#include "images/image_ops.h"
#include "security/qr_code.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tavindo::cli {

namespace {

// Help text that run_qr writes to standard output when wants_help matches, after which the command
// returns 0 without parsing anything else.
QString qr_help() {
    return QStringLiteral(
        "ساخت کد کیوآر از یک متن یا لینک\n\n"
        "استفاده: tavindo-cli qr TEXT --out FILE [options]\n\n"
        "گزینه‌ها:\n"
        "  --out FILE     فایل خروجی؛ ‎.jpg یا ‎.jpeg به‌صورت JPG و بقیه PNG "
        "(بی‌پسوند: "
        "‎.png)\n"
        "  --level L|M|Q|H  سطح تصحیح خطا (پیش‌فرض M)\n"
        "  --size N       اندازه هر خانه به پیکسل، ۱ تا ۱۰۰ (پیش‌فرض ۱۰)\n"
        "  --border N     حاشیه به تعداد خانه، ۰ تا ۱۰۰ (پیش‌فرض ۴)\n"
        "  --fg #RRGGBB   رنگ کد (پیش‌فرض ‎#000000)\n"
        "  --bg #RRGGBB   رنگ زمینه (پیش‌فرض ‎#FFFFFF)\n"
        "  --force        جایگزینی فایل خروجی موجود (بدون آن فایل موجود دست نمی‌خورد)\n"
        "  --help         این راهنما\n");
}

// Trims the value and runs it through latinize_digits before toInt, so the same number is accepted
// in Latin or other digit scripts. Only the integer form is checked here, and the parsed value is
// returned unchanged, negatives included. Anything toInt rejects raises a UsageError that names
// the option and quotes the input.
int int_option(const QString& name, const QString& value) {
    bool ok = false;
    const int n = latinize_digits(value.trimmed()).toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("مقدار %1 باید عدد صحیح باشد: «%2»").arg(name, quote_input(value)));
    return n;
}

// Accepts only '#' followed by exactly six hex digits after trimming. Forms such as "#fff" or
// "red", which QColor itself would parse, are refused. The static regex is compiled once, and
// QColor is built from the same trimmed text that was matched.
QColor color_option(const QString& name, const QString& value) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!hex.match(value.trimmed()).hasMatch())
        throw UsageError(
            QStringLiteral("رنگ %1 باید به شکل ‎#RRGGBB باشد: «%2»").arg(name, quote_input(value)));
    return QColor(value.trimmed());
}

} // namespace

// Reads options and a single text, checks the output target, renders the QR image and writes it.
// It returns 0 on success and reports every failure by throwing UsageError or UserError.
int run_qr(const QStringList& args) {
    if (wants_help(args)) {
        write_out(qr_help());
        return 0;
    }
    QrOptions options;
    QString out;
    QStringList texts;
    bool force = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        // The valued options are tried in turn, and a repeated option overwrites the earlier
        // value. "--force" is tested before the catch-all "--" check so it is not reported as
        // unknown. Any other token starting with "--" is an error, so the QR text itself cannot
        // begin with "--".
        if (take_option(args, i, QStringLiteral("--out"), value))
            out = value;
        else if (take_option(args, i, QStringLiteral("--level"), value)) {
            // parse_qr_level writes into options.level and returns false for any value it does not
            // recognise, which is turned into a UsageError quoting that value.
            if (!parse_qr_level(value, &options.level))
                throw UsageError(
                    QStringLiteral("سطح تصحیح خطا باید یکی از L، M، Q یا H باشد: «%1»").arg(quote_input(value)));
        } else if (take_option(args, i, QStringLiteral("--size"), value))
            options.module_size = int_option(QStringLiteral("--size"), value);
        else if (take_option(args, i, QStringLiteral("--border"), value))
            options.border = int_option(QStringLiteral("--border"), value);
        else if (take_option(args, i, QStringLiteral("--fg"), value))
            options.foreground = color_option(QStringLiteral("--fg"), value);
        else if (take_option(args, i, QStringLiteral("--bg"), value))
            options.background = color_option(QStringLiteral("--bg"), value);
        else if (a == QLatin1String("--force"))
            force = true;
        else if (a.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli qr --help").arg(quote_input(a)));
        else
            texts << a;
    }
    // Exactly one positional argument is required. Zero fails, and so do two unquoted words such
    // as qr hello world, which arrive as two texts.
    if (texts.size() != 1)
        throw UsageError(QStringLiteral("دقیقاً یک متن لازم است. راهنما: tavindo-cli qr --help"));
    if (out.isEmpty())
        throw UsageError(QStringLiteral("فایل خروجی را با --out بدهید. راهنما: tavindo-cli qr --help"));
    // A name with no suffix gets ".png", so "code" becomes "code.png". QFileInfo takes the suffix
    // after the last dot, so "code.v2" keeps its name and is written as PNG.
    if (QFileInfo(out).suffix().isEmpty())
        out += QStringLiteral(".png");
    require_output_file_folder(out);
    ensure_regular_target(out); // a folder or device is refused as such, --force or not
    // The existence check runs before any image is rendered, so a refused overwrite costs no
    // encoding work.
    if (QFileInfo::exists(out) && !force)
        throw UserError(
            QStringLiteral("فایل «%1» از قبل وجود دارد؛ برای جایگزینی --force بدهید.").arg(quote_input(out)));
    // Lower-casing lets ".JPG" or ".Jpeg" select JPG. Every other suffix, for example ".bmp", gets
    // PNG bytes under the name as given.
    const QString lower = out.toLower();
    const QString format = lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"))
                               ? QStringLiteral("JPG")
                               : QStringLiteral("PNG");
    const QImage image = make_qr_image(texts.first(), options);
    WriteOptions write;
    write.replace = force; // a file that appears meanwhile is not replaced either
    // The QImage is converted to the Image type and encoded into bytes in the chosen format before
    // the atomic write.
    write_file_atomic(out, encode_image(Image::from_qimage(image), format, 95), write);
    // The final path is printed, including any ".png" added above, so the caller learns the actual
    // file name.
    write_out(out + QLatin1Char('\n'));
    return 0;
}

} // namespace tavindo::cli
