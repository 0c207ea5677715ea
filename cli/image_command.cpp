// tavindo-cli image: aspect-ratio conversion, resizing, format change, light and colour, text and logo
// stamping, collage, and the font list. Files in, files out under --out with fresh names (never
// overwriting anything); one result line per written file on standard output.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/jobs.h"
#include "common/json.h"
#include "common/output_files.h"
#include "common/system_errors.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "images/collage.h"
#include "images/fonts.h"
#include "images/image_adjust.h"
#include "images/image_ops.h"
#include "images/stamping.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace tavindo::cli {

namespace {

// Help text that run_image prints for --help, or for no arguments at all, with the usage of each
// action.
const QString IMAGE_HELP = QStringLiteral(
    "کار با تصویرها\n\n"
    "استفاده:\n"
    "  tavindo-cli image convert [--ratio W:H] [--mode crop|pad|blur] [--blur N] [--zoom N]\n"
    "        [--offset-x F] [--offset-y F] [--bg RRGGBB] [--quality N] --out DIR FILE...\n"
    "      تغییر نسبت ابعاد (برش، حاشیه رنگی یا حاشیه محو) و ذخیره با JPG.\n"
    "  tavindo-cli image resize --rule none|percent|max|width|height|exact [--width N] [--height N]\n"
    "        [--percent N] [--format same|JPG|PNG|WEBP|BMP|TIFF|GIF] [--quality N] [--suffix S] --out DIR FILE...\n"
    "  tavindo-cli image format --to JPG|PNG|WEBP|BMP|TIFF|GIF [--quality N] [--keep-exif]\n"
    "        [--target-kb N] --out DIR FILE...\n"
    "  tavindo-cli image adjust --preset NAME|0..10 [--brightness F] [--contrast F] [--saturation F]\n"
    "        [--sharpness F] [--temperature N] [--gamma F] [--vignette F] [--grayscale] [--sepia]\n"
    "        [--format same|KEY] [--quality N] [--suffix S] --out DIR FILE...\n"
    "  tavindo-cli image stamp [--text T] [--position P] [--size N] [--opacity N] [--color RRGGBB]\n"
    "        [--tiled] [--rotation N] [--no-shadow] [--logo FILE] [--logo-size N] [--logo-opacity N]\n"
    "        [--logo-position P] [--format same|KEY] [--quality N] [--suffix S] --out DIR FILE...\n"
    "      موقعیت‌ها: «بالا راست»، «مرکز»، «پایین چپ» و ... (پیش‌فرض "
    "«پایین "
    "راست»).\n"
    "  tavindo-cli image collage [--layout auto|columns|row|column] [--columns N] [--cell WxH]\n"
    "        [--spacing N] [--margin N] [--bg RRGGBB] [--fit fill|whole] [--radius N] [--ltr]\n"
    "        [--format KEY] [--quality N] [--name NAME] --out DIR FILE...\n"
    "  tavindo-cli image fonts [--json]\n"
    "      فونت‌هایی که برای نوشتن روی تصویر در دسترس‌اند.\n\n"
    "نام هر خروجی تازه است و هیچ فایلی بازنویسی نمی‌شود. مسیر "
    "فایل‌های "
    "نوشته‌شده "
    "در "
    "خروجی "
    "استاندارد\n"
    "و خطای هر فایل در خروجی خطا می‌آید؛ اگر فایلی خطا داشته باشد "
    "کد "
    "خروج "
    "۱ "
    "است. "
    "با "
    "--json "
    "نتیجه‌ها\n"
    "یک آرایه JSON است.\n");

// Options shared by every action, filled by parse; each action then reads only the ones it uses.
struct Common {
    QString out;
    // "same" means keep each input's own format; encoded_result resolves it per file with
    // same_format_key, and run_collage turns it into JPG.
    QString format = QStringLiteral("same");
    // -1 means --quality was not given, so each action falls back to its own default (85 for
    // resize, 90 for format, 92 for adjust, stamp and collage).
    int quality = -1;
    // Stays null unless --suffix is given; adjust and stamp test isNull to put in their own
    // default suffix.
    QString suffix;
    bool json = false;
    QStringList files;
};

// Trims the value and passes it through _ascii_digits before QString::toInt, so " 12 " gives 12.
// "12px", an empty value or a number outside int range all throw UsageError naming the option.
int to_int(const QString& option, const QString& value) {
    bool ok = false;
    const int v = _ascii_digits(value.trimmed()).toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("مقدار %1 باید عدد صحیح باشد: «%2»").arg(option, quote_input(value)));
    return v;
}

// Same path as to_int, but also rejects results that are not finite, so every double reaching the
// image options is an ordinary number.
double to_double(const QString& option, const QString& value) {
    bool ok = false;
    const double v = _ascii_digits(value.trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw UsageError(QStringLiteral("مقدار %1 باید عدد باشد: «%2»").arg(option, quote_input(value)));
    return v;
}

// Accepts six hex digits with or without a leading '#'. Example: "#FF8000" becomes "FF8000" and v
// = 0xFF8000; shifting by 16, 8 and 0 and masking with 0xFF gives Rgb{255, 128, 0}.
Rgb to_rgb(const QString& option, QString value) {
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('#')))
        value.remove(0, 1);
    bool ok = false;
    const uint v = value.toUInt(&ok, 16);
    if (!ok || value.size() != 6)
        throw UsageError(
            QStringLiteral("رنگ %1 باید شش رقم هگز باشد (مثل FFFFFF): «%2»").arg(option, quote_input(value)));
    return Rgb{int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

// Matches case-insensitively against IMAGE_FORMATS() and returns that table's own key, so "jpg"
// comes back as the table's spelling and later comparisons with key strings work. allow_same is
// false for --to, where "same" has no meaning.
QString to_format(const QString& value, bool allow_same) {
    const QString v = value.trimmed();
    if (allow_same && v.compare(QLatin1String("same"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("same");
    for (const ImageFormat& f : IMAGE_FORMATS())
        if (f.key.compare(v, Qt::CaseInsensitive) == 0)
            return f.key;
    throw UsageError(QStringLiteral("قالب ناشناخته: «%1» (JPG، PNG، WEBP، BMP، TIFF یا GIF)").arg(quote_input(value)));
}

// Parses the options every action shares; `own` takes the action's own options (returns false when
// args[i] is not one of them).
Common parse(const QStringList& args, const std::function<bool(const QStringList&, int&)>& own) {
    // Shared options are tried before `own`, so an action cannot take over --out, --format,
    // --quality, --suffix or --json. take_option gets i by reference, so an option that consumes a
    // value moves the loop past it.
    Common c;
    for (int i = 0; i < args.size(); ++i) {
        QString value;
        const QString& a = args[i];
        if (take_option(args, i, QStringLiteral("--out"), value))
            c.out = value;
        else if (take_option(args, i, QStringLiteral("--format"), value))
            c.format = to_format(value, true);
        else if (take_option(args, i, QStringLiteral("--quality"), value))
            c.quality = to_int(QStringLiteral("--quality"), value);
        else if (take_option(args, i, QStringLiteral("--suffix"), value))
            c.suffix = value;
        else if (a == QLatin1String("--json"))
            c.json = true;
        else if (own(args, i))
            continue;
        else if (a.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(a)));
        else
            c.files << a;
    }
    // Both checks and the output folder check run after the whole command line is read, before any
    // picture is opened, so a usage mistake never leaves partial output.
    if (c.out.isEmpty())
        throw UsageError(QStringLiteral("پوشه خروجی را با --out DIR بدهید"));
    if (c.files.isEmpty())
        throw UsageError(QStringLiteral("هیچ فایل تصویری داده نشده است"));
    require_output_folder(c.out);
    return c;
}

// One processed picture, encoded, with the parts of its output name.
struct Encoded {
    // The encoded file contents, written as they are by run_files.
    QByteArray bytes;
    // The three parts handed to output_path_for, which builds the fresh output name inside --out.
    QString stem, suffix, extension;
};

// Runs `work` on every file as one batch on up to worker_count() threads: progress on standard error when it is
// a terminal, per-file errors listed, written paths (or a JSON array) on standard output in the order the files
// were given. Exit 1 when any file failed. Pictures are decoded, worked on and encoded side by side; output
// names are handed out in the order of the files (BatchJob::in_list_order; a failed file takes none), so which
// file gets "name (1)" never depends on timing.
int run_files(const Common& c, const std::function<Encoded(const QString&)>& work) {
    // Progress lines go to standard error only when it is a terminal, so output piped into a file
    // or another program carries no counters.
    const bool tty = isatty(STDERR_FILENO);
    const int n = c.files.size();
    struct Outcome {
        QString output, error;
    };
    // One slot per input, indexed by the item's place in the list, so each item writes only its
    // own slot and the report below can follow input order whatever order the workers finish in.
    std::vector<Outcome> outcomes(static_cast<size_t>(n));
    std::mutex progress;
    // Counts starts, not finishes; it is raised under the mutex so each line gets a distinct
    // number, e.g. "[2/5]" for the second file to start, which need not be the second file given.
    int started = 0;
    BatchJob batch(
        c.files,
        [&](const QString& file) {
            if (tty) {
                const std::lock_guard<std::mutex> lock(progress);
                write_err_line(persianize_digits(QStringLiteral("[%1/%2] ").arg(++started).arg(n)) +
                               QFileInfo(file).fileName());
            }
            Outcome& o = outcomes[size_t(BatchJob::current_item_index())];
            try {
                const Encoded encoded = work(file);
                // Only the naming step runs in list order; decoding, processing and encoding above
                // it run side by side.
                const QString out = BatchJob::in_list_order(
                    [&] { return output_path_for(c.out, encoded.stem, encoded.suffix, encoded.extension); });
                // Stops the write when the chosen output path is this very input file.
                ensure_not_input(out, {file});
                write_file_atomic(out, encoded.bytes);
                // Recording the path in the slot is how the report later counts this file as
                // written.
                return o.output = out;
            } catch (const UserError& e) {
                o.error = e.message();
                throw;
            } catch (const std::exception& e) {
                o.error = unexpected_error_text(e);
                throw;
            }
        },
        BatchJob::Label{}, worker_count());
    // The report below reads every slot right after this call, so it relies on run() returning
    // only once each file has finished or failed.
    batch.run();

    ordered_json results = ordered_json::array();
    QStringList errors;
    QString written;
    // Walks the inputs in the order given. Example: three files where the second fails give two
    // paths on standard output, then one "file: message" line and a summary counting one failure
    // out of three on standard error.
    for (int i = 0; i < n; ++i) {
        const QString& file = c.files[i];
        const Outcome& o = outcomes[size_t(i)];
        ordered_json row;
        row["input"] = file.toStdString();
        // In JSON mode each row has "input" and either "output" or "error", so failed files still
        // appear in the array.
        if (o.error.isNull()) {
            row["output"] = o.output.toStdString();
            written += o.output + QLatin1Char('\n');
        } else {
            row["error"] = o.error.toStdString();
            errors << QStringLiteral("%1: %2").arg(file, o.error);
        }
        results.push_back(row);
    }
    if (c.json)
        write_out(QString::fromUtf8(json_dump(results)) + QLatin1Char('\n'));
    else
        write_out(written);
    for (const QString& e : errors)
        write_err_line(e);
    if (!errors.isEmpty())
        write_err_line(persianize_digits(QStringLiteral("%1 فایل از %2 فایل خطا داشت").arg(errors.size()).arg(n)));
    // Any single failure makes the whole command exit with EXIT_BAD_INPUT, even though the other
    // files were written.
    return errors.isEmpty() ? 0 : EXIT_BAD_INPUT;
}

// One processed picture in the chosen (or the input's own) format, named after the input and the suffix.
Encoded encoded_result(const Image& image, const QString& input, const Common& c, int default_quality,
                       int target_kb = 0, bool keep_exif = false) {
    // With format "same" the key comes from the input file, so photo.png stays PNG; otherwise
    // every file uses the chosen key. The extension always follows the key, not the input.
    const QString key = c.format == QLatin1String("same") ? same_format_key(input) : c.format;
    Encoded e{QByteArray(), input_stem(input), c.suffix, image_format(key).extension};
    // An explicit --quality wins over the action's default.
    const int quality = c.quality >= 0 ? c.quality : default_quality;
    // A size target is used only for JPG and WEBP; with any other format, or with target_kb 0, it
    // is ignored and the fixed quality path is used.
    if (target_kb > 0 && (key == QLatin1String("JPG") || key == QLatin1String("WEBP")))
        e.bytes = encode_under_target_size(image, target_kb, key);
    else
        e.bytes = encode_image(image, key, quality, keep_exif, input);
    return e;
}

// Converted pictures are always written as JPEG under the input's stem with no suffix, so the
// shared --format and --suffix have no effect here.
int run_convert(const QStringList& args) {
    ImageConvertOptions o;
    Common c = parse(args, [&](const QStringList& a, int& i) {
        QString v;
        // "4:5" splits into (4, 5). "4/5" yields one part and "4:0" a non-positive side; both are
        // rejected before any file is read.
        if (take_option(a, i, QStringLiteral("--ratio"), v)) {
            const QStringList parts = v.split(QLatin1Char(':'));
            if (parts.size() != 2)
                throw UsageError(QStringLiteral("نسبت را به شکل W:H بدهید، مثل 4:5"));
            const int w = to_int(QStringLiteral("--ratio"), parts[0]), h = to_int(QStringLiteral("--ratio"), parts[1]);
            if (w <= 0 || h <= 0)
                throw UsageError(QStringLiteral("دو عدد نسبت باید مثبت باشند"));
            o.aspect_ratio = qMakePair(w, h);
        } else if (take_option(a, i, QStringLiteral("--mode"), v)) {
            // The mode match is case-sensitive, so "Crop" is refused.
            if (v != QLatin1String("crop") && v != QLatin1String("pad") && v != QLatin1String("blur"))
                throw UsageError(QStringLiteral("--mode یکی از crop، pad یا blur است"));
            o.aspect_mode = v;
        } else if (take_option(a, i, QStringLiteral("--blur"), v)) {
            // Blur and zoom are clamped rather than refused: --zoom 5 becomes 10 and --blur 150
            // becomes 100. The offsets are passed on unclamped.
            o.blur_percent = std::clamp(to_int(QStringLiteral("--blur"), v), 0, 100);
        } else if (take_option(a, i, QStringLiteral("--zoom"), v)) {
            o.zoom_percent = std::clamp(to_int(QStringLiteral("--zoom"), v), 10, 1000);
        } else if (take_option(a, i, QStringLiteral("--offset-x"), v)) {
            o.offset_x_frac = to_double(QStringLiteral("--offset-x"), v);
        } else if (take_option(a, i, QStringLiteral("--offset-y"), v)) {
            o.offset_y_frac = to_double(QStringLiteral("--offset-y"), v);
        } else if (take_option(a, i, QStringLiteral("--bg"), v)) {
            o.pad_bg_color = to_rgb(QStringLiteral("--bg"), v);
        } else {
            return false;
        }
        return true;
    });
    // Quality enters the convert options only when given, clamped to 1..100; otherwise the default
    // in ImageConvertOptions stands.
    if (c.quality >= 0)
        o.quality = std::clamp(c.quality, 1, 100);
    return run_files(c, [&](const QString& file) {
        return Encoded{encode_image(converted_image(file, o), QStringLiteral("JPG"), o.quality), input_stem(file),
                       QString(), QStringLiteral(".jpg")};
    });
}

int run_resize(const QStringList& args) {
    // The English keys below sit in the same order as RESIZE_MODES, so index 2 ("max") is the
    // default rule. A RESIZE_MODES name given as it stands is accepted too.
    QString rule = RESIZE_MODES[2];
    // Defaults used when the rule needs a size that was not given on the command line.
    int width = 1920, height = 1920, percent = 50;
    Common c = parse(args, [&](const QStringList& a, int& i) {
        QString v;
        if (take_option(a, i, QStringLiteral("--rule"), v)) {
            static const QStringList keys = {"none", "percent", "max", "width", "height", "exact"};
            const int k = keys.indexOf(v.trimmed().toLower());
            if (k >= 0)
                rule = RESIZE_MODES[k];
            else if (RESIZE_MODES.contains(v.trimmed()))
                rule = v.trimmed();
            else
                throw UsageError(QStringLiteral("--rule یکی از none، percent، max، width، height یا exact است"));
        } else if (take_option(a, i, QStringLiteral("--width"), v)) {
            width = std::clamp(to_int(QStringLiteral("--width"), v), 1, 20000);
        } else if (take_option(a, i, QStringLiteral("--height"), v)) {
            height = std::clamp(to_int(QStringLiteral("--height"), v), 1, 20000);
        } else if (take_option(a, i, QStringLiteral("--percent"), v)) {
            percent = std::clamp(to_int(QStringLiteral("--percent"), v), 1, 1000);
        } else {
            return false;
        }
        return true;
    });
    return run_files(c, [&](const QString& file) {
        // The upright size and the target are both known before the pixels are decoded.
        const auto [W, H] = upright_size(file);
        const auto [w, h] = resize_target(W, H, rule, width, height, percent);
        // When the rule leaves the size unchanged, the picture is only re-encoded, with no
        // resampling.
        if (w == W && h == H)
            return encoded_result(open_image(file), file, c, 85);
        // The product is taken in qint64 because w*h in int can overflow: 50000×50000 is 2.5e9,
        // above INT_MAX.
        if (qint64(w) * h > MAX_IMAGE_PIXELS)
            throw UserError(persianize_digits(
                QStringLiteral(
                    "اندازه خروجی %1×%2 پیکسل بزرگ‌تر از حد ۲۰۰ مگاپیکسل "
                    "است")
                    .arg(w)
                    .arg(h)));
        const Image image = open_image_for_size(file, w, h);
        // The last argument is true when the output has fewer pixels than the source; 4000×3000 to
        // 1920×1440 gives 2,764,800 < 12,000,000, so true.
        return encoded_result(resize_exact(image, w, h, qint64(w) * h < qint64(W) * H), file, c, 85);
    });
}

// Format change: every file is re-encoded into the single --to format with default quality 90.
int run_format(const QStringList& args) {
    bool keep_exif = false;
    int target_kb = 0;
    QString to;
    Common c = parse(args, [&](const QStringList& a, int& i) {
        QString v;
        if (take_option(a, i, QStringLiteral("--to"), v)) {
            to = to_format(v, false);
            return true;
        }
        if (a[i] == QLatin1String("--keep-exif")) {
            keep_exif = true;
            return true;
        }
        if (take_option(a, i, QStringLiteral("--target-kb"), v)) {
            // Negative targets become 0, which turns the size target off.
            target_kb = std::max(0, to_int(QStringLiteral("--target-kb"), v));
            return true;
        }
        return false;
    });
    if (to.isEmpty())
        throw UsageError(QStringLiteral("قالب مقصد را با --to بدهید"));
    // --to overwrites whatever --format set, so --to always decides the output format.
    c.format = to;
    return run_files(
        c, [&](const QString& file) { return encoded_result(open_image(file), file, c, 90, target_kb, keep_exif); });
}

int run_adjust(const QStringList& args) {
    // Starts from the second built-in preset; --preset replaces it wholesale.
    AdjustPreset preset = ADJUST_PRESETS()[1];
    // Manual settings are stored as closures and applied only after parsing, so they sit on top of
    // the chosen preset whatever the word order: "--brightness 1.2 --preset X" still keeps 1.2.
    QList<std::function<void(AdjustPreset&)>> overrides;
    Common c = parse(args, [&](const QStringList& a, int& i) {
        QString v;
        // Matches one numeric option and records a closure that sets that AdjustPreset field
        // through the member pointer. The field and value are captured by copy, so the closure
        // stays valid after parse returns.
        auto factor = [&](const char* name, double AdjustPreset::*field) {
            const QString option = QLatin1String(name);
            if (!take_option(a, i, option, v))
                return false;
            const double x = to_double(option, v);
            overrides << [field, x](AdjustPreset& p) { p.*field = x; };
            return true;
        };
        if (take_option(a, i, QStringLiteral("--preset"), v)) {
            bool numeric = false;
            const int index = v.toInt(&numeric);
            // A number is taken as an index into ADJUST_PRESETS(); any other word must come back
            // from adjust_preset_named with exactly that name, otherwise it is refused.
            if (numeric && index >= 0 && index < ADJUST_PRESETS().size())
                preset = ADJUST_PRESETS()[index];
            else if (adjust_preset_named(v.trimmed()).name == v.trimmed())
                preset = adjust_preset_named(v.trimmed());
            else
                throw UsageError(QStringLiteral("پریست ناشناخته: «%1»").arg(quote_input(v)));
            return true;
        }
        // --glow is accepted here and sets soft_glow, although the help text does not list it.
        if (factor("--brightness", &AdjustPreset::brightness) || factor("--contrast", &AdjustPreset::contrast) ||
            factor("--saturation", &AdjustPreset::saturation) || factor("--sharpness", &AdjustPreset::sharpness) ||
            factor("--temperature", &AdjustPreset::temperature) || factor("--gamma", &AdjustPreset::gamma) ||
            factor("--vignette", &AdjustPreset::vignette) || factor("--glow", &AdjustPreset::soft_glow))
            return true;
        if (a[i] == QLatin1String("--grayscale")) {
            overrides << [](AdjustPreset& p) { p.grayscale = true; };
            return true;
        }
        if (a[i] == QLatin1String("--sepia")) {
            overrides << [](AdjustPreset& p) { p.sepia = true; };
            return true;
        }
        return false;
    });
    // Closures run in command-line order, so a repeated option keeps its last value.
    for (const auto& change : overrides)
        change(preset);
    // Any manual change renames the preset, so the result is no longer labelled as the untouched
    // preset.
    if (!overrides.isEmpty())
        preset.name = MANUAL_PRESET_NAME;
    if (c.suffix.isNull())
        c.suffix = QStringLiteral("-ویرایش\u200cشده");
    return run_files(c, [&](const QString& file) {
        return encoded_result(apply_adjustments(open_image(file), preset), file, c, 92);
    });
}

// Exact match after trimming against the names in POSITIONS(). An unknown value lists every
// accepted name in the error.
QString to_position(const QString& value) {
    for (const NamedPosition& p : POSITIONS())
        if (p.name == value.trimmed())
            return p.name;
    QStringList names;
    for (const NamedPosition& p : POSITIONS())
        names << p.name;
    throw UsageError(
        QStringLiteral("موقعیت ناشناخته: «%1». یکی از: %2").arg(quote_input(value), names.join(QStringLiteral("، "))));
}

int run_stamp(const QStringList& args) {
    WatermarkOptions wm;
    LogoOptions logo;
    Common c = parse(args, [&](const QStringList& a, int& i) {
        QString v;
        if (take_option(a, i, QStringLiteral("--text"), v))
            wm.text = v;
        else if (take_option(a, i, QStringLiteral("--position"), v))
            wm.position = to_position(v);
        else if (take_option(a, i, QStringLiteral("--size"), v))
            wm.size_percent = std::clamp(to_int(QStringLiteral("--size"), v), 1, 100);
        else if (take_option(a, i, QStringLiteral("--opacity"), v))
            wm.opacity = std::clamp(to_int(QStringLiteral("--opacity"), v), 0, 100);
        else if (take_option(a, i, QStringLiteral("--color"), v))
            wm.color = to_rgb(QStringLiteral("--color"), v);
        else if (take_option(a, i, QStringLiteral("--rotation"), v))
            wm.rotation = to_int(QStringLiteral("--rotation"), v);
        else if (a[i] == QLatin1String("--tiled"))
            wm.tiled = true;
        else if (a[i] == QLatin1String("--no-shadow"))
            wm.shadow = false;
        else if (take_option(a, i, QStringLiteral("--logo"), v))
            logo.logo_path = v;
        else if (take_option(a, i, QStringLiteral("--logo-size"), v))
            logo.size_percent = std::clamp(to_int(QStringLiteral("--logo-size"), v), 1, 100);
        else if (take_option(a, i, QStringLiteral("--logo-opacity"), v))
            logo.opacity = std::clamp(to_int(QStringLiteral("--logo-opacity"), v), 0, 100);
        else if (take_option(a, i, QStringLiteral("--logo-position"), v))
            logo.position = to_position(v);
        else
            return false;
        return true;
    });
    // At least one of a non-blank text or a logo is required, otherwise there is nothing to stamp.
    if (wm.text.trimmed().isEmpty() && logo.logo_path.isEmpty())
        throw UsageError(QStringLiteral("متن (--text) یا لوگو (--logo) بدهید"));
    // The logo is decoded once, before the batch, and shared by every worker, so an unreadable
    // logo stops the command before any file is touched.
    std::optional<Image> logo_image;
    if (!logo.logo_path.isEmpty())
        logo_image = open_image(logo.logo_path);
    if (c.suffix.isNull())
        c.suffix = QStringLiteral("-واترمارک");
    return run_files(c, [&](const QString& file) {
        Image image = open_image(file);
        // Text is drawn first and the logo second, so a logo placed in the same corner covers the
        // text.
        image = add_text_watermark(image, wm);
        if (logo_image)
            image = add_logo(image, logo_image, logo);
        return encoded_result(image, file, c, 92);
    });
}

int run_collage(const QStringList& args) {
    CollageOptions o;
    // One collage file is written from all inputs, named from this value plus --suffix; it does
    // not go through run_files.
    QString name = QStringLiteral("کلاژ");
    Common c = parse(args, [&](const QStringList& a, int& i) {
        QString v;
        if (take_option(a, i, QStringLiteral("--layout"), v)) {
            static const QStringList keys = {"auto", "columns", "row", "column"};
            const int k = keys.indexOf(v.trimmed().toLower());
            if (k < 0)
                throw UsageError(QStringLiteral("--layout یکی از auto، columns، row یا column است"));
            // The keys sit in the same order as COLLAGE_LAYOUTS, so index 0 is auto and index 1 is
            // columns.
            o.layout = COLLAGE_LAYOUTS[k];
        } else if (take_option(a, i, QStringLiteral("--columns"), v)) {
            o.columns = to_int(QStringLiteral("--columns"), v);
            // --columns moves an automatic layout to columns. A later --layout still wins, so
            // "--columns 3 --layout row" gives row, and "--layout row --columns 3" keeps row.
            if (o.layout == COLLAGE_LAYOUTS[0])
                o.layout = COLLAGE_LAYOUTS[1];
        } else if (take_option(a, i, QStringLiteral("--cell"), v)) {
            // The value is lower-cased first, so "700X700" also splits into 700 and 700.
            const QStringList parts = v.toLower().split(QLatin1Char('x'));
            if (parts.size() != 2)
                throw UsageError(QStringLiteral("اندازه خانه را به شکل WxH بدهید، مثل 700x700"));
            o.cell_width = to_int(QStringLiteral("--cell"), parts[0]);
            o.cell_height = to_int(QStringLiteral("--cell"), parts[1]);
        } else if (take_option(a, i, QStringLiteral("--spacing"), v)) {
            o.spacing = to_int(QStringLiteral("--spacing"), v);
        } else if (take_option(a, i, QStringLiteral("--margin"), v)) {
            o.outer_margin = to_int(QStringLiteral("--margin"), v);
        } else if (take_option(a, i, QStringLiteral("--bg"), v)) {
            o.background = to_rgb(QStringLiteral("--bg"), v);
        } else if (take_option(a, i, QStringLiteral("--fit"), v)) {
            if (v != QLatin1String("fill") && v != QLatin1String("whole"))
                throw UsageError(QStringLiteral("--fit یکی از fill یا whole است"));
            // The fit match is case-sensitive; "fill" is index 0 and "whole" index 1 of
            // COLLAGE_FITS.
            o.fit = COLLAGE_FITS[v == QLatin1String("fill") ? 0 : 1];
        } else if (take_option(a, i, QStringLiteral("--radius"), v)) {
            o.corner_radius = to_int(QStringLiteral("--radius"), v);
        } else if (a[i] == QLatin1String("--ltr")) {
            o.right_to_left = false;
        } else if (take_option(a, i, QStringLiteral("--name"), v)) {
            name = v;
        } else {
            return false;
        }
        return true;
    });
    // "same" has no single input to follow here, so it becomes JPG.
    const QString key = c.format == QLatin1String("same") ? QStringLiteral("JPG") : c.format;
    const bool tty = isatty(STDERR_FILENO);
    // The compositing runs first and reports how many pictures are done out of the total; the
    // output name is chosen only afterwards.
    const Image collage = make_collage(c.files, o, [&](int done, int total) {
        if (tty)
            write_err_line(persianize_digits(QStringLiteral("[%1/%2]").arg(done).arg(total)));
    });
    const QString out = output_path_for(c.out, name, c.suffix, image_format(key).extension);
    // The output must differ from every input, since all of them feed this one file.
    ensure_not_input(out, c.files);
    save_image(collage, out, key, c.quality >= 0 ? c.quality : 92);
    // JSON output also reports the collage's pixel size, which depends on the layout, cell and
    // margin options.
    if (c.json) {
        ordered_json row;
        row["output"] = out.toStdString();
        row["width"] = collage.width();
        row["height"] = collage.height();
        write_out(QString::fromUtf8(json_dump(row)) + QLatin1Char('\n'));
    } else {
        write_out(out + QLatin1Char('\n'));
    }
    // Failures arrive as exceptions from the calls above, so reaching this line means the file was
    // written.
    return 0;
}

// Lists the fonts that text stamping can use; --json is the only option accepted.
int run_fonts(const QStringList& args) {
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(a)));
    }
    const FontList& fonts = get_available_fonts();
    if (json) {
        ordered_json list = ordered_json::array();
        for (const auto& f : fonts)
            list.push_back({{"name", f.first.toStdString()}, {"path", f.second.toStdString()}});
        write_out(QString::fromUtf8(json_dump(list)) + QLatin1Char('\n'));
        return 0;
    }
    QString text;
    // Plain output is one "name<TAB>path" line per font.
    for (const auto& f : fonts)
        text += f.first + QLatin1Char('\t') + f.second + QLatin1Char('\n');
    write_out(text);
    return 0;
}

} // namespace

int run_image(const QStringList& args) {
    // A bare "image" prints help but exits with EXIT_USAGE; an explicit --help exits 0.
    if (args.isEmpty() || wants_help(args)) {
        write_out(IMAGE_HELP);
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    // Extra formats are registered before any action runs, so every action can read and write
    // them.
    register_extra_image_formats();
    const QString action = args.first();
    // The first word picks the action; the rest goes to that action's own parser.
    const QStringList rest = args.mid(1);
    if (action == QLatin1String("convert"))
        return run_convert(rest);
    if (action == QLatin1String("resize"))
        return run_resize(rest);
    if (action == QLatin1String("format"))
        return run_format(rest);
    if (action == QLatin1String("adjust"))
        return run_adjust(rest);
    if (action == QLatin1String("stamp"))
        return run_stamp(rest);
    if (action == QLatin1String("collage"))
        return run_collage(rest);
    if (action == QLatin1String("fonts"))
        return run_fonts(rest);
    throw UsageError(QStringLiteral("کار ناشناخته: «%1». راهنما: tavindo-cli image --help").arg(quote_input(action)));
}

} // namespace tavindo::cli
