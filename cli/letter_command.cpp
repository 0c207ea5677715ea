// tavindo-cli letter: the letter catalogue, rendering one letter from a JSON description, and the letter
// book file as the program writes it.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/json.h"
#include "common/output_files.h"
#include "common/store_file.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "letters/letter_book.h"
#include "letters/letter_catalogue.h"
#include "letters/letter_docx.h"
#include "letters/letter_merge.h"
#include "letters/letter_pages.h"
#include "letters/letter_render.h"
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace tavindo::cli {

namespace {

// Runs the letter subcommands, with run_letter dispatching on the first word to run_templates,
// run_render, run_merge or run_book and passing along the remaining arguments. Each runner parses
// its options through split_arguments and throws UsageError for bad usage and UserError for bad
// input. Render and merge both read SPEC through parse_json_input and parse_letter_spec, which
// builds a ParsedSpec: the template, the form values and the render options. Render writes one
// letter to standard output or a file. Merge hands the same spec, with one contact per letter and
// numbers drawn from the sender's counter, to merge_letters. Book normalize reloads a letter book
// and saves it again.
const QString LETTER_HELP = QStringLiteral(
    "نامه\u200cهای اداری: فهرست قالب\u200cها، ساخت یک نامه، ساخت گروهی برای چند مخاطب، یکدست\u200cسازی فایل دفترچه "
    "نامه\u200cها\n\n"
    "استفاده:\n"
    "  tavindo-cli letter templates [--category C] [--search Q] [--json]\n"
    "      قالب\u200cهای نامه را به ترتیب فهرست می\u200cنویسد: کلید، دسته، کارکرد، عنوان و فیلدهای فرم.\n"
    "      --category C  فقط قالب\u200cهای دسته C (نام فارسی دسته، مثل «مالی»)\n"
    "      --search Q    فقط قالب\u200cهایی که عنوان، دسته، کارکرد، کلیدواژه یا موضوعشان Q را دارد\n"
    "                    (بی\u200cاعتنا به فاصله و نیم\u200cفاصله، ی و ک عربی و رقم فارسی)\n"
    "      --json        یک آرایه JSON در یک سطر:\n"
    "                    [{\"key\":…,\"category\":…,\"kind\":…,\"title\":…,\n"
    "                      \"fields\":[{\"key\":…,\"label\":…,\"required\":true|false},…]},…]\n\n"
    "  tavindo-cli letter render SPEC.json (--txt | --html | --json) [--out FILE [--force]]\n"
    "  tavindo-cli letter render SPEC.json (--docx | --pdf) --out FILE\n"
    "      نامه را از روی توصیف SPEC.json می\u200cسازد (SPEC برابر «-» یعنی ورودی استاندارد).\n"
    "      --txt   متن ساده نامه (همان متن «کپی» و خروجی متنی برنامه)\n"
    "      --html  HTML راست\u200cبه\u200cچپ نامه (همان پیش\u200cنمایش)؛ همه متن\u200cهای کاربر escape می\u200cشوند\n"
    "      --json  {\"document\":{…بلوک\u200cهای نامه…},\"checklist\":[…],\"text\":\"…\"}\n"
    "      --docx  سند ورد نامه؛ --pdf  پی\u200cدی\u200cاف A4 نامه (متن آن جست\u200cوجوپذیر است). هر دو --out\n"
    "              می\u200cخواهند؛ پسوند اگر نباشد افزوده می\u200cشود، نام موجود جایگزین نمی\u200cشود و نام تازه\n"
    "              («نام (1).pdf») گرفته می\u200cشود؛ مسیر نوشته\u200cشده در خروجی استاندارد چاپ می\u200cشود.\n"
    "              FILE باید نام یک فایل باشد: پوشه یا دستگاه (مثل /dev/null) پذیرفته نمی\u200cشود\n"
    "      --out FILE  نوشتن در فایل به\u200cجای خروجی استاندارد (متن ساده با BOM)؛ فایل موجود\n"
    "                  جایگزین نمی\u200cشود مگر با --force\n"
    "      شکل SPEC.json (همه کلیدها جز template اختیاری\u200cاند):\n"
    "        {\n"
    "          \"template\": \"fin_payment\",            کلید قالب (فهرست: letter templates)\n"
    "          \"values\": {\"amount\": \"25000000\", …},  مقدار فیلدهای فرم به کلید فیلد\n"
    "          \"tone\": \"اداری استاندارد\",             لحن (پیش\u200cفرض: اداری استاندارد)\n"
    "          \"length\": \"استاندارد\",                 کوتاه، استاندارد یا مفصل\n"
    "          \"position\": \"پایان متن\",               جای متن دلخواه: پایان متن، ابتدای متن، جایگزین کل متن\n"
    "          \"extra\": \"…\",                          متن دلخواه؛ هر سطر یک بند\n"
    "          \"subject\": \"…\",                        موضوع به\u200cجای موضوع خودکار قالب\n"
    "          \"tidy\": true,                          پاک\u200cسازی موضوع و بندها (پیش\u200cفرض: true)\n"
    "          \"profile\": {\"name\", \"org_name\", \"person_name\", \"person_title\", \"phone\", \"email\",\n"
    "                      \"website\", \"address\", \"logo_path\", \"letterhead_path\",\n"
    "                      \"margin_top\", \"margin_bottom\", \"margin_left\", \"margin_right\"},   فرستنده\n"
    "          \"recipient\": {\"name\", \"title\", \"org\", \"style\"},   گیرنده (style: عنوان خطاب)\n"
    "          \"header\": {\"number\", \"date\", \"attachment\", \"layout\"}   شماره، تاریخ و پیوست چاپی\n"
    "        }\n"
    "      \"date\" یا متن چاپی تاریخ است (مثل «۲ مرداد ۱۴۰۵») یا {\"year\":1405,\"month\":5,\"day\":2,\n"
    "      \"spelled\":true}. \"layout\" یکی از قالب\u200cهای سربرگ است (پیش\u200cفرض: اداری ساده).\n"
    "      هر فیلد یک\u200cخطی حداکثر ۴ کیلوبایت و هر متن چندخطی (فیلد بلند، متن دلخواه) حداکثر ۶۴\n"
    "      کیلوبایت است. نویسه\u200cهای کنترل جهت (U+202A تا U+202E و U+2066 تا U+2069) از متن\u200cها حذف\n"
    "      می\u200cشوند تا نامه همان\u200cطور که نوشته شده خوانده شود.\n\n"
    "  tavindo-cli letter merge SPEC.json CONTACTS.json --out DIR [--docx | --pdf | --txt] [--json]\n"
    "      همان نامه SPEC.json را برای هر مخاطب CONTACTS.json جداگانه در پوشه موجود DIR می\u200cسازد\n"
    "      (پیش\u200cفرض: ورد). گیرنده هر نامه مخاطب خودش است و \"recipient\" در SPEC نادیده گرفته می\u200cشود.\n"
    "      CONTACTS.json آرایه\u200cای از مخاطبان است، [{\"label\", \"name\", \"title\", \"org\", \"style\"}, …]،\n"
    "      یا یک فایل دفترچه نامه\u200cها (مخاطبان آن). مخاطبان به ترتیب فهرست شناخته می\u200cشوند، نه با برچسب؛\n"
    "      برچسب تکراری با « ۲»، « ۳» و … یکتا می\u200cشود.\n"
    "      شماره: \"number\" در header شماره همه نامه\u200cهاست؛ بدون آن و با \"profile\"، هر نامه به ترتیب\n"
    "      مخاطبان شماره تازه\u200cای از شمارنده پروفایل (\"next_number\" و \"number_prefix\") می\u200cگیرد، با سال\n"
    "      تاریخ سربرگ (یا امسال). شماره نامه\u200cای که ساخته نشود هم مصرف شده است.\n"
    "      نام هر فایل «برچسب — موضوع» است؛ فایل موجود جایگزین نمی\u200cشود و نام آزاد («… (1).docx»)\n"
    "      گرفته می\u200cشود. مسیر هر نامه ساخته\u200cشده در یک سطر چاپ می\u200cشود و خطای هر مخاطب در خطای\n"
    "      استاندارد؛ اگر نامه\u200cای ساخته نشود خروج ۱ است.\n"
    "      --json  {\"letters\":[{\"contact\":…,\"number\":…,\"path\"|\"error\":…},…],\"next_number\":N}\n"
    "              (next_number: شمارنده پروفایل پس از این نامه\u200cها، برای نگه\u200cداشتن در پروفایل)\n\n"
    "  tavindo-cli letter book normalize IN.json [--out FILE [--force]]\n"
    "      فایل دفترچه نامه\u200cها را با همان ترمیم\u200cهای برنامه می\u200cخواند و همان\u200cطور که برنامه ذخیره\n"
    "      می\u200cکند می\u200cنویسد (خروجی استاندارد، یا FILE با جایگزینی یکجا). فایل ورودی تغییر نمی\u200cکند\n"
    "      مگر آنکه FILE همان فایل باشد. فایل خراب خطا می\u200cدهد و دست\u200cنخورده می\u200cماند.\n\n"
    "خروج: ۰ موفق، ۱ ورودی نادرست، ۲ استفاده نادرست\n");

// Pairs an option name with the QString that split_arguments fills with the option's value.
struct ValueOption {
    const char* name;
    QString* value;
};
// Pairs a flag name with the bool that split_arguments sets to true when the flag appears; a
// repeated flag just sets it again.
struct FlagOption {
    const char* name;
    bool* on;
};

// Walks the arguments once, offering each one first to the value options through take_option, then
// to the flags, and keeps anything unclaimed as a positional input in order. For example,
// ["spec.json", "--txt", "--out", "a.txt"] with --out and --txt registered gives inputs
// ["spec.json"], txt true and out "a.txt".
QStringList split_arguments(const QStringList& args, std::initializer_list<ValueOption> options,
                            std::initializer_list<FlagOption> flags) {
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        bool taken = false;
        // The short-circuit || stops trying value options once one has claimed the argument.
        for (const ValueOption& option : options)
            taken = taken || take_option(args, i, QLatin1String(option.name), *option.value);
        for (const FlagOption& flag : flags) {
            // Flags are only compared when no value option took the argument, so one argument
            // never sets two things.
            if (!taken && args[i] == QLatin1String(flag.name)) {
                *flag.on = true;
                taken = true;
            }
        }
        if (taken)
            continue;
        // Only unclaimed arguments starting with "--" are errors, so a lone "-" (standard input)
        // still passes through as an input.
        if (args[i].startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(args[i])));
        inputs << args[i];
    }
    return inputs;
}

// Converts to a UTF-8 std::string, the form the JSON values are built from.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Takes no positional inputs. An unknown category is reported together with the list of valid
// ones. Output is either a single JSON array on one line or tab-separated text, with one line per
// template followed by one indented line per form field.
int run_templates(const QStringList& args) {
    QString category, search;
    bool json = false;
    const QStringList inputs =
        split_arguments(args, {{"--category", &category}, {"--search", &search}}, {{"--json", &json}});
    if (!inputs.isEmpty())
        throw UsageError(
            QStringLiteral("letter templates ورودی نمی\u200cپذیرد: «%1»").arg(quote_input(inputs.first())));
    // The category is checked only when one is given; an empty category skips the check.
    if (!category.isEmpty() && !LETTER_CATEGORIES.contains(category))
        throw UserError(QStringLiteral("دسته «%1» وجود ندارد. دسته\u200cها: %2")
                            .arg(quote_input(category), LETTER_CATEGORIES.join(QStringLiteral("، "))));
    const QVector<const LetterTemplate*> found = letter_templates_of(category, search);
    if (json) {
        ordered_json out = ordered_json::array();
        for (const LetterTemplate* t : found) {
            ordered_json fields = ordered_json::array();
            for (const QString& spec : t->fields) {
                const LetterField f = letter_field_of(spec);
                // Each field is stored as a spec string and decoded with letter_field_of, both
                // here and in the text branch below.
                fields.push_back({{"key", utf8(f.key)}, {"label", utf8(f.label)}, {"required", f.required}});
            }
            out.push_back({{"key", utf8(t->key)},
                           {"category", utf8(t->category)},
                           {"kind", utf8(t->kind)},
                           {"title", utf8(t->title)},
                           {"fields", fields}});
        }
        write_out_bytes(json_dump(out) + '\n');
        return 0;
    }
    QString text;
    for (const LetterTemplate* t : found) {
        text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(t->key, t->category, t->kind, t->title);
        for (const QString& spec : t->fields) {
            const LetterField f = letter_field_of(spec);
            text += QStringLiteral("    %1\t%2%3\n")
                        .arg(f.key, f.label, f.required ? QString() : QStringLiteral(" (اختیاری)"));
        }
    }
    // With no match the message goes to standard error, standard output gets the empty text, and
    // the exit code is still 0.
    if (found.isEmpty())
        write_err_line(QStringLiteral("قالبی با این مشخصات پیدا نشد."));
    write_out(text);
    return 0;
}

// "-" is handed to read_all_input as an empty path. Text that does not parse as JSON becomes a
// UserError naming the path, direction-isolated so the path reads correctly inside the
// right-to-left message.
ordered_json parse_json_input(const QString& path) {
    const QByteArray bytes = read_all_input(path == QLatin1String("-") ? QString() : path);
    ordered_json data = parse_json_or_discarded(bytes);
    if (data.is_discarded())
        throw UserError(QStringLiteral("فایل «%1» JSON معتبر نیست.").arg(ltr_isolate(quote_input(path))));
    return data;
}

// A text member of an object: strings as they are, numbers in decimal; anything else is a bad input.
QString spec_text(const ordered_json& object, const char* key, const QString& fallback = QString()) {
    auto it = object.find(key);
    // A missing key and an explicit null both yield the fallback, so "tone": null keeps the
    // default tone.
    if (it == object.end() || it->is_null())
        return fallback;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number())
        return QString::fromStdString(it->dump());
    throw UserError(QStringLiteral("مقدار «%1» در توصیف نامه باید متن باشد.").arg(QLatin1String(key)));
}

// Returns a reference so nothing is copied. For a missing or null key it is a function-static
// empty object, so callers can iterate and look up keys without checking first. Any other
// non-object value throws.
const ordered_json& spec_object(const ordered_json& object, const char* key) {
    static const ordered_json empty = ordered_json::object();
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return empty;
    if (!it->is_object())
        throw UserError(QStringLiteral("«%1» در توصیف نامه باید یک شیء JSON باشد.").arg(QLatin1String(key)));
    return *it;
}

// Refuses to replace an existing file unless asked, and never writes over the input.
void check_output(const QString& out, const QString& input, bool force) {
    // An empty or "-" input is never compared. A match with the input is refused before the other
    // checks unless --force is given.
    if (!input.isEmpty() && input != QLatin1String("-") && same_file(out, input) && !force)
        throw UserError(QStringLiteral("فایل خروجی همان فایل ورودی است؛ برای جایگزینی --force بدهید."));
    ensure_regular_target(out); // a folder or device is refused as such, --force or not
    // The existence check runs only after ensure_regular_target, so a folder or device is refused
    // even when --force is given.
    if (QFileInfo::exists(out) && !force)
        throw UserError(QStringLiteral("فایل «%1» از قبل وجود دارد؛ برای جایگزینی --force بدهید.")
                            .arg(ltr_isolate(quote_input(out))));
}

// A letter description (SPEC.json) read into a template, its form values and the render options.
struct ParsedSpec {
    // Points at the catalogue entry returned by letter_template_by_key; it is never null once
    // parse_letter_spec returns.
    const LetterTemplate* tpl = nullptr;
    LetterValues values;
    LetterRenderOptions options;
    int date_year = 0; // the Jalali year of a date given as {"year",…}; 0 when the date is text or absent
};

// Starts from the defaults of LetterRenderOptions and overrides only what the spec gives. Every
// text goes through spec_text, so each member has a wrong-type error of its own. Only the template
// key must resolve. Profile pictures and an object-form date are checked here, so a bad spec fails
// before anything is rendered.
ParsedSpec parse_letter_spec(const ordered_json& spec) {
    if (!spec.is_object())
        throw UserError(QStringLiteral("توصیف نامه باید یک شیء JSON باشد."));
    const QString key = spec_text(spec, "template");
    ParsedSpec parsed;
    // The lookup result is stored in parsed.tpl and kept in a local at the same time; an unknown
    // key throws before anything else is read.
    const LetterTemplate* tpl = parsed.tpl = letter_template_by_key(key);
    if (!tpl)
        throw UserError(
            QStringLiteral("قالب نامه «%1» وجود ندارد. فهرست: tavindo-cli letter templates").arg(quote_input(key)));

    LetterValues& values = parsed.values;
    const ordered_json& raw_values = spec_object(spec, "values");
    // Each value passes through spec_text, so {"amount": 25000000} and {"amount": "25000000"} give
    // the same text, and a nested object or array throws.
    for (auto it = raw_values.begin(); it != raw_values.end(); ++it)
        values.insert(QString::fromStdString(it.key()), spec_text(raw_values, it.key().c_str()));

    LetterRenderOptions& options = parsed.options;
    // Passing the current field as the fallback keeps the default tone, length and position when
    // the key is missing or null.
    options.tone_name = spec_text(spec, "tone", options.tone_name);
    options.length = spec_text(spec, "length", options.length);
    options.extra_position = spec_text(spec, "position", options.extra_position);
    options.extra_paragraph = spec_text(spec, "extra");
    options.subject_override = spec_text(spec, "subject");
    // Unlike the text keys, "tidy": null is present but not boolean, so it is refused rather than
    // treated as the default.
    if (spec.contains("tidy")) {
        if (!spec["tidy"].is_boolean())
            throw UserError(QStringLiteral("«tidy» در توصیف نامه باید true یا false باشد."));
        options.tidy = spec["tidy"].get<bool>();
    }
    if (spec.contains("profile")) {
        LetterProfile profile = LetterProfile::from_dict(spec_object(spec, "profile"));
        // A picture named but not there would leave the letter without it while reporting success.
        for (const auto& [path, what] : {std::pair{&profile.logo_path, "لوگوی"}, {&profile.letterhead_path, "سربرگ"}}) {
            const QFileInfo picture(*path);
            if (!path->isEmpty() && (!picture.isFile() || !picture.isReadable()))
                throw UserError(QStringLiteral("فایل تصویر %1 فرستنده پیدا نشد یا خواندنی نیست: «%2»")
                                    .arg(QString::fromUtf8(what), ltr_isolate(quote_input(*path))));
        }
        options.profile = profile;
    }
    // The recipient is replaced only when present, so the contact default of the render options
    // stays otherwise.
    if (spec.contains("recipient"))
        options.contact = LetterContact::from_dict(spec_object(spec, "recipient"));
    const ordered_json& header = spec_object(spec, "header");
    options.header.number = spec_text(header, "number");
    options.header.attachment = spec_text(header, "attachment");
    options.header.layout = spec_text(header, "layout", options.header.layout);
    auto date = header.find("date");
    // In object form, year, month and day all default to 0 and must pass the range check, with the
    // day bounded by letter_month_days. {"year":1405,"month":5,"day":2} passes and also records
    // date_year 1405, which merge numbering uses. A string or number date is taken as printed
    // text, and an array throws in spec_text.
    if (date != header.end() && date->is_object()) {
        const int year = json_get<int>(*date, "year", 0);
        const int month = json_get<int>(*date, "month", 0);
        const int day = json_get<int>(*date, "day", 0);
        if (year < 1 || month < 1 || month > 12 || day < 1 || day > letter_month_days(year, month))
            throw UserError(QStringLiteral("تاریخ سربرگ نامه درست نیست."));
        options.header.date_text = jalali_date_text(year, month, day, json_get<bool>(*date, "spelled", false));
        parsed.date_year = year;
    } else {
        options.header.date_text = spec_text(header, "date");
    }
    return parsed;
}

// Checks the arguments and the output folder before reading SPEC, so a usage mistake fails without
// consuming standard input. It then parses, checks input sizes and renders once. The result goes
// to a Word or PDF file, to standard output, or to a file guarded against replacing anything.
int run_render(const QStringList& args) {
    QString out;
    bool txt = false, html = false, json = false, docx = false, pdf = false, force = false;
    const QStringList inputs = split_arguments(args, {{"--out", &out}},
                                               {{"--txt", &txt},
                                                {"--html", &html},
                                                {"--json", &json},
                                                {"--docx", &docx},
                                                {"--pdf", &pdf},
                                                {"--force", &force}});
    if (inputs.size() != 1)
        throw UsageError(QStringLiteral("استفاده: tavindo-cli letter render SPEC.json (--txt | --html | --json) "
                                        "[--out FILE]"));
    // Adding the bools counts the chosen formats; zero or more than one is a usage error.
    if (int(txt) + int(html) + int(json) + int(docx) + int(pdf) != 1)
        throw UsageError(QStringLiteral("دقیقاً یکی از --txt، --html، --json، --docx یا --pdf را بدهید."));
    if ((docx || pdf) && out.isEmpty())
        throw UsageError(QStringLiteral("برای --docx و --pdf مسیر خروجی را با --out بدهید."));
    if (!out.isEmpty())
        require_output_file_folder(out);
    const ParsedSpec parsed = parse_letter_spec(parse_json_input(inputs.first()));
    const LetterTemplate* tpl = parsed.tpl;
    const LetterValues& values = parsed.values;
    const LetterRenderOptions& options = parsed.options;
    // Size limits are checked before render_letter, so oversized text is refused before any
    // rendering work.
    check_letter_input_sizes(*tpl, values, options);
    const LetterDocument doc = render_letter(*tpl, values, options);
    if (docx || pdf) {
        QStringList warnings;
        // Word and PDF skip check_output and --force. The save function returns the path it
        // actually wrote, which is printed, and its warnings go to standard error.
        const QString written =
            docx ? save_letter_docx(doc, out, QString(), &warnings) : save_letter_pdf(doc, out, QString(), &warnings);
        for (const QString& warning : warnings)
            write_err_line(warning);
        write_out(written + QLatin1Char('\n'));
        return 0;
    }
    QString result;
    if (txt) {
        result = letter_plain_text(doc);
    } else if (html) {
        result = letter_html(doc);
    } else {
        ordered_json checklist = ordered_json::array();
        for (const QString& item : letter_checklist(doc))
            checklist.push_back(utf8(item));
        result = QString::fromUtf8(json_dump(ordered_json{
            {"document", doc.to_dict()}, {"checklist", checklist}, {"text", utf8(letter_plain_text(doc))}}));
    }
    // Without --out, the rendered text plus a line feed goes to standard output.
    if (out.isEmpty()) {
        write_out(result + QLatin1Char('\n'));
        return 0;
    }
    // The SPEC is an input: never written over, whatever --force says.
    if (inputs.first() != QLatin1String("-"))
        ensure_not_input(out, {inputs.first()});
    check_output(out, inputs.first(), force);
    WriteOptions write;
    write.replace = force; // a file appearing meanwhile is not replaced either
    // Only plain text gets a byte order mark; HTML and JSON are written as bare UTF-8 through an
    // atomic write.
    if (txt)
        write_text_file_with_bom(out, result + QLatin1Char('\n'), write);
    else
        write_file_atomic(out, (result + QLatin1Char('\n')).toUtf8(), write);
    return 0;
}

// The contacts of a merge: a JSON array of contacts, or a letter book (its "contacts"), in order, labels made
// unique as the book makes them.
QVector<LetterContact> parse_merge_contacts(const QString& path) {
    const ordered_json data = parse_json_input(path);
    QVector<LetterContact> contacts;
    // Any JSON object is read as a letter book through load_dict, so an object without contacts
    // ends at the empty check below.
    if (data.is_object()) {
        LetterBook book;
        book.load_dict(data);
        contacts = book.contacts;
    } else if (data.is_array()) {
        for (const auto& item : data) {
            if (!item.is_object())
                throw UserError(
                    QStringLiteral("هر مخاطب در «%1» باید یک شیء JSON باشد.").arg(ltr_isolate(quote_input(path))));
            contacts << LetterContact::from_dict(item);
        }
        // Array entries get unique labels here; the book branch relies on the book's own loading.
        make_contact_labels_unique(contacts);
    } else {
        throw UserError(QStringLiteral("فایل «%1» باید آرایه\u200cای از مخاطبان یا یک دفترچه نامه باشد.")
                            .arg(ltr_isolate(quote_input(path))));
    }
    // Both forms must yield at least one contact; an empty array or a book with no contacts is an
    // error.
    if (contacts.isEmpty())
        throw UserError(QStringLiteral("فایل «%1» مخاطبی ندارد.").arg(ltr_isolate(quote_input(path))));
    return contacts;
}

// Draws "\rdone/total" on standard error, only when it is a terminal, so each call overwrites the
// previous count. With 10 letters, call 3 writes the count for 3/10, and only call 10 adds the
// final line feed. A total of zero or less draws nothing.
void show_merge_progress(int done, int total) {
    if (!::isatty(STDERR_FILENO) || total <= 0)
        return;
    const QByteArray line = persianize_digits(QStringLiteral("\r%1/%2").arg(done).arg(total)).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    if (done == total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Needs SPEC, CONTACTS and an --out folder, and allows at most one format, Word being the default.
// Letter numbers are worked out before merging. Per-contact failures are printed as they happen,
// and the exit code reflects any failure.
int run_merge(const QStringList& args) {
    QString out;
    bool docx = false, pdf = false, txt = false, json = false;
    const QStringList inputs = split_arguments(
        args, {{"--out", &out}}, {{"--docx", &docx}, {"--pdf", &pdf}, {"--txt", &txt}, {"--json", &json}});
    if (inputs.size() != 2 || out.isEmpty())
        throw UsageError(QStringLiteral("استفاده: tavindo-cli letter merge SPEC.json CONTACTS.json --out DIR "
                                        "[--docx | --pdf | --txt] [--json]"));
    if (int(docx) + int(pdf) + int(txt) > 1)
        throw UsageError(QStringLiteral("فقط یکی از --docx، --pdf یا --txt را بدهید."));
    // Standard input can be read only once, so at most one of the two inputs may be "-".
    if (inputs[0] == QLatin1String("-") && inputs[1] == QLatin1String("-"))
        throw UsageError(QStringLiteral("فقط یکی از دو ورودی می\u200cتواند ورودی استاندارد («-») باشد."));
    // The output folder is checked before either input is read.
    require_output_folder(out);
    const ParsedSpec parsed = parse_letter_spec(parse_json_input(inputs[0]));
    const QVector<LetterContact> contacts = parse_merge_contacts(inputs[1]);

    LetterMergeSetup setup;
    setup.tpl = *parsed.tpl;
    setup.values = parsed.values;
    setup.options = parsed.options;
    setup.format = pdf ? LetterMergeFormat::Pdf : txt ? LetterMergeFormat::Text : LetterMergeFormat::Docx;
    setup.folder = out;

    // Numbers as in the window: a number given in the header is every letter's; otherwise, with a sender,
    // each letter takes the next number of the sender's counter, in the order of the contacts.
    std::optional<LetterProfile> counter;
    // The counter is a copy of the sender profile and is passed by pointer to letter_merge_items;
    // its next_number is what the JSON summary reports afterwards.
    if (parsed.options.header.number.trimmed().isEmpty() && parsed.options.profile)
        counter = *parsed.options.profile;
    // A text date leaves date_year at 0, so numbering then uses the current Jalali year.
    const int year = parsed.date_year > 0 ? parsed.date_year : today_jalali().year;
    QString number_error;
    const QVector<LetterMergeItem> items = letter_merge_items(contacts, counter ? &*counter : nullptr, year,
                                                              parsed.options.header.number.trimmed(), &number_error);
    // A numbering problem is printed but does not stop the merge; it only turns the exit code to 1
    // at the end.
    if (!number_error.isEmpty())
        write_err_line(number_error);

    LetterMergeHooks hooks;
    // The progress hook ignores the label it is given; failures are printed as "label: message"
    // when they occur.
    hooks.progress = [](int done, int total, const QString&) { show_merge_progress(done, total); };
    hooks.failed = [](int, const QString& label, const QString& message) {
        write_err_line(label + QStringLiteral(": ") + message);
    };
    const LetterMergeResult result = merge_letters(setup, items, hooks);
    // Collects each warning once, in first-seen order, so a warning that every letter raises
    // prints only once.
    QStringList warnings;
    for (const LetterMergeLetter& letter : result.made)
        for (const QString& warning : letter.warnings)
            if (!warnings.contains(warning))
                warnings << warning;
    for (const QString& warning : warnings)
        write_err_line(warning);

    if (json) {
        ordered_json letters = ordered_json::array();
        int made = 0, failed = 0;
        // Walks the items while advancing two cursors into result.made and result.errors, relying
        // on both being in item order. For example, with made at indices 0 and 2 and an error at
        // 1, the entries get path, error, path. An item found in neither gets no path or error.
        for (int i = 0; i < items.size(); ++i) {
            ordered_json entry{{"contact", utf8(items[i].contact.label)}, {"number", utf8(items[i].number)}};
            if (made < result.made.size() && result.made[made].index == i)
                entry["path"] = utf8(result.made[made++].path);
            else if (failed < result.errors.size() && result.errors[failed].first == i)
                entry["error"] = utf8(result.errors[failed++].second);
            letters.push_back(entry);
        }
        ordered_json summary{{"letters", letters}};
        // next_number is reported only when a profile counter was used, not with a fixed header
        // number.
        if (counter)
            summary["next_number"] = counter->next_number;
        write_out_bytes(json_dump(summary) + '\n');
    } else {
        QString paths;
        for (const LetterMergeLetter& letter : result.made)
            paths += letter.path + QLatin1Char('\n');
        write_out(paths);
    }
    // Exit 0 needs every letter made and no numbering error; otherwise EXIT_BAD_INPUT.
    return result.errors.isEmpty() && number_error.isEmpty() ? 0 : EXIT_BAD_INPUT;
}

// Accepts only "normalize" with one real file (not "-"). It pre-checks that a JSON object looks
// like a letter book, loads it, and then writes it to standard output or saves it to the --out
// path.
int run_book(const QStringList& args) {
    if (args.isEmpty() || args.first() != QLatin1String("normalize"))
        throw UsageError(QStringLiteral("استفاده: tavindo-cli letter book normalize IN.json [--out FILE]"));
    QString out;
    bool force = false;
    const QStringList inputs = split_arguments(args.mid(1), {{"--out", &out}}, {{"--force", &force}});
    if (inputs.size() != 1 || inputs.first() == QLatin1String("-"))
        throw UsageError(QStringLiteral("استفاده: tavindo-cli letter book normalize IN.json [--out FILE]"));
    const QString input = inputs.first();
    if (!QFileInfo(input).isFile())
        throw UserError(QStringLiteral("فایل «%1» پیدا نشد.").arg(ltr_isolate(quote_input(input))));
    {
        // Only a letter book is rewritten: another JSON object (a SPEC, say) would come back empty.
        const ordered_json data = parse_json_or_discarded(read_store_file(input).bytes);
        // Text that does not parse, or JSON that is not an object, passes this check and is left
        // for book.load to report through load_error.
        if (data.is_object()) {
            const bool has_book_key = data.contains("version") || data.contains("profiles") ||
                                      data.contains("contacts") || data.contains("snippets") ||
                                      data.contains("history");
            if (!has_book_key)
                throw UserError(QStringLiteral("فایل «%1» دفترچه نامه نیست.").arg(ltr_isolate(quote_input(input))));
        }
    }
    LetterBook book(input);
    book.load(/*set_aside=*/false);
    // A load failure becomes a UserError before anything is written.
    if (!book.load_error.isEmpty())
        throw UserError(book.load_error);
    if (out.isEmpty()) {
        write_out_bytes(book.to_json_bytes());
        return 0;
    }
    // Writing back over the input is the normal use; any other existing file needs --force.
    ensure_regular_target(out);
    // same_file lets a rewrite of the input itself go ahead without --force.
    if (!same_file(out, input) && QFileInfo::exists(out) && !force)
        throw UserError(QStringLiteral("فایل «%1» از قبل وجود دارد؛ برای جایگزینی --force بدهید.")
                            .arg(ltr_isolate(quote_input(out))));
    require_output_file_folder(out);
    // Pointing the book at the output path makes save write there; the input changes only when out
    // is the same file.
    book.path = out;
    book.save();
    return 0;
}

} // namespace

// With no arguments it prints the help and returns EXIT_USAGE; a help request returns 0 instead.
// Help is checked before dispatch, and an unknown action is a usage error.
int run_letter(const QStringList& args) {
    if (args.isEmpty() || wants_help(args)) {
        write_out(LETTER_HELP);
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    const QString action = args.first();
    if (action == QLatin1String("templates"))
        return run_templates(args.mid(1));
    if (action == QLatin1String("render"))
        return run_render(args.mid(1));
    if (action == QLatin1String("book"))
        return run_book(args.mid(1));
    if (action == QLatin1String("merge"))
        return run_merge(args.mid(1));
    throw UsageError(QStringLiteral("کار ناشناخته: «%1». یکی از templates، render، merge یا book (راهنما: tavindo-cli "
                                    "letter --help)")
                         .arg(quote_input(action)));
}

} // namespace tavindo::cli
