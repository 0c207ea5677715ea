// tavindo-cli files: sorting a folder into sub-folders by file type, and batch renaming. Both show their
// plan with --dry-run and never replace a file.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "files/file_organize.h"
#include "files/file_rename.h"
#include "files/file_tasks.h"

#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace tavindo::cli {

namespace {

// Help for organize, rename, --recover and --unfinished. It also explains the two-phase rename
// with its journal and token.
QString files_help() {
    return QStringLiteral(
        "مرتب\u200cسازی پوشه بر اساس نوع فایل و تغییر نام گروهی؛ هیچ "
        "فایلی "
        "بازنویسی "
        "نمی\u200cشود\n\n"
        "استفاده:\n"
        "  tavindo-cli files organize DIR [--copy] [--recursive] [--target NAME] [--no-other] [--dry-run] "
        "[--json]\n"
        "      فایل\u200cهای پوشه DIR را بر اساس نوع در زیرپوشه\u200cهای "
        "«تصاویر»، "
        "«اسناد»، "
        "«پی\u200cدی\u200cاف» "
        "و ... می\u200cگذارد،\n"
        "      همه داخل یک پوشه تازه (پیش\u200cفرض «دسته\u200cبندی\u200cشده»). نام "
        "تکراری "
        "«نام "
        "(۱)» "
        "می\u200cگیرد.\n"
        "  tavindo-cli files rename FILE... [options] [--dry-run] [--json]\n"
        "      نام فایل\u200cها را با الگوی نام پایه، پیشوند، پسوند، شماره و "
        "تاریخ "
        "عوض "
        "می\u200cکند.\n"
        "  tavindo-cli files rename --recover TOKEN [--json]\n"
        "      اجرایی را که نیمه\u200cکاره ماند (مثلاً با قطع برق) از روی دفترچه\u200cاش تمام می\u200cکند.\n"
        "  tavindo-cli files rename --unfinished [--json]\n"
        "      اجراهای نیمه\u200cکاره و کاری را که --recover با هر فایل می\u200cکند فهرست می\u200cکند.\n\n"
        "گزینه\u200cهای organize:\n"
        "  --copy               کپی کن (فایل\u200cهای اصلی سر جایشان بمانند)\n"
        "  --recursive          شامل زیرپوشه\u200cها هم بشود (پیوندها و پوشه\u200cهای "
        "پنهان "
        "باز "
        "نمی\u200cشوند)\n"
        "  --target NAME        نام پوشه مقصد\n"
        "  --no-other           فایل\u200cهای ناشناخته به پوشه «سایر» نروند\n\n"
        "گزینه\u200cهای rename:\n"
        "  --base NAME          نام پایه (خالی: نام خود فایل)\n"
        "  --keep-name          نام اصلی فایل حفظ شود\n"
        "  --prefix TEXT        پیشوند\n"
        "  --suffix TEXT        پسوند (بعد از شماره)\n"
        "  --separator TEXT     جداکننده (پیش\u200cفرض «-»، خالی هم می\u200cشود)\n"
        "  --no-numbering       بدون شماره\u200cگذاری خودکار\n"
        "  --start N            شماره از (پیش\u200cفرض ۱)\n"
        "  --step N             گام (پیش\u200cفرض ۱)\n"
        "  --digits N           تعداد رقم، ۱ تا ۸ (پیش\u200cفرض ۲)\n"
        "  --date SOURCE        none، today-jalali، today-gregorian، created-jalali یا created-gregorian\n"
        "  --date-position P    end یا start\n"
        "  --sort KEY           selection، name، created، modified یا size\n"
        "  --case MODE          unchanged، lower، upper یا title\n"
        "  --space-replacement TEXT  جایگزین فاصله\n"
        "  --extension EXT      پسوند جدید (حرف، رقم، «_» و «-»)\n"
        "  --no-sanitize        کاراکترهای نامعتبر ویندوز حذف نشوند\n"
        "  --keep-extension-case  پسوند با حروف کوچک نشود\n\n"
        "گزینه\u200cهای مشترک:\n"
        "  --dry-run            فقط برنامه را نشان بده (در هر خط: مسیر فعلی، تب، مسیر تازه)؛ به "
        "هیچ فایلی دست نمی\u200cزند\n"
        "  --json               خروجی JSON\n"
        "  --help               این راهنما\n\n"
        "تغییر نام در دو مرحله انجام می\u200cشود: اول هر فایل نام موقت کوتاه «.tavindo-rename.TOKEN.N» "
        "را در همان پوشه می\u200cگیرد و بعد نام تازه\u200cاش؛\n"
        "پیش از مرحلهٔ اول دفترچه\u200cای از کار در پوشهٔ داده\u200cهای برنامه نوشته می\u200cشود و TOKEN "
        "روی خطای استاندارد می\u200cآید.\n"
        "اگر اجرا پیش از پایان مرحلهٔ اول قطع شود --recover همه را به نام قبلی برمی\u200cگرداند و اگر بعد از "
        "آن قطع شود کار را تمام می\u200cکند؛\n"
        "هیچ فایلی جایگزین نمی\u200cشود.\n");
}

// Choice values typed in English keys or as the Persian names of the window.
QString choice(const QString& typed, const QStringList& keys, const QStringList& names, const char* option) {
    // Matches the trimmed, lowercased value against the English keys and returns the Persian name
    // at the same index. For example, "Lower" for --case gives index 1 and so RENAME_CASES[1].
    // Otherwise an exact trimmed Persian name is accepted as it is. keys and names must therefore
    // have the same order and length.
    const int index = keys.indexOf(typed.trimmed().toLower());
    if (index >= 0)
        return names[index];
    if (names.contains(typed.trimmed()))
        return typed.trimmed();
    throw UsageError(QStringLiteral("مقدار %1 یکی از این\u200cهاست: %2 (داده\u200cشده: «%3»)")
                         .arg(QLatin1String(option), keys.join(QStringLiteral("، ")), quote_input(typed)));
}

// Digits are latinized first, so Persian or Arabic digits are accepted; for example "۱۰" gives 10.
// Parsing as qlonglong lets values beyond int fail the inclusive low..high check instead of
// wrapping.
int integer(const QString& typed, const char* option, int low, int high) {
    bool ok = false;
    const qlonglong n = latinize_digits(typed.trimmed()).toLongLong(&ok);
    if (!ok || n < low || n > high)
        throw UsageError(persianize_digits(QStringLiteral("مقدار %1 باید عدد صحیح از %2 تا %3 باشد.")
                                               .arg(QLatin1String(option))
                                               .arg(low)
                                               .arg(high)) +
                         QStringLiteral(" (داده\u200cشده: «%1»)").arg(quote_input(typed)));
    return int(n);
}

// Flags shared by organize and rename: --dry-run and --json.
struct Common {
    bool dry_run = false;
    bool json = false;
};

// Returns true only when it consumed one of the two shared flags, so the caller can skip to the
// next argument.
bool take_common(const QString& a, Common& c) {
    if (a == QLatin1String("--dry-run"))
        c.dry_run = true;
    else if (a == QLatin1String("--json"))
        c.json = true;
    else
        return false;
    return true;
}

// Marked noreturn so it can end an if/else chain without a following return.
[[noreturn]] void unknown_option(const QString& a) {
    throw UsageError(QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli files --help").arg(quote_input(a)));
}

// Writes one JSON document per line on standard output.
void write_json(const ordered_json& value) {
    write_out_bytes(json_dump(value) + "\n");
}

// Progress on standard error, only for a person watching.
void show_progress(int done, int total) {
    if (!::isatty(STDERR_FILENO) || total <= 0)
        return;
    const QByteArray line = persianize_digits(QStringLiteral("\r%1/%2").arg(done).arg(total)).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    if (done == total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Builds an organize plan for one directory. With --dry-run it only prints the plan; otherwise it
// applies the plan, moving files by default or copying them with --copy.
int run_organize(const QStringList& args) {
    Common common;
    bool copy = false, recursive = false, include_other = true;
    QString target = DEFAULT_ORGANIZE_FOLDER;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // --target and the shared flags are claimed before the other checks; every other argument
        // falls through to the flag chain below.
        if (take_option(args, i, QStringLiteral("--target"), target) || take_common(a, common))
            continue;
        if (a == QLatin1String("--copy"))
            copy = true;
        else if (a == QLatin1String("--recursive"))
            recursive = true;
        else if (a == QLatin1String("--no-other"))
            include_other = false;
        else if (a.startsWith(QLatin1String("--")))
            unknown_option(a);
        else
            positional << a;
    }
    // Exactly one positional argument, the directory, is required.
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("organize یک پوشه می\u200cخواهد: tavindo-cli files organize DIR"));

    const OrganizePlan plan = plan_organize(positional.first(), recursive, {}, include_other, target);
    // A text dry run puts "source TAB destination" lines on stdout and the summary on stderr, so
    // stdout carries only the plan.
    if (common.dry_run) {
        if (common.json) {
            ordered_json out = plan.to_dict();
            out["dry_run"] = true;
            write_json(out);
        } else {
            QString out;
            for (const FileMove& m : plan.moves)
                out += m.source + QLatin1Char('\t') + m.destination + QLatin1Char('\n');
            write_out(out);
            write_err_line(organize_summary_text(plan));
        }
        return 0;
    }
    const FilePlanResult result =
        apply_file_plan(plan, !copy, [](int done, int total, const QString&) { show_progress(done, total); });
    if (common.json) {
        // The JSON output merges the plan dictionary, a dry_run flag and the result fields into
        // one object.
        ordered_json out = plan.to_dict();
        out["dry_run"] = false;
        out.update(result.to_dict());
        write_json(out);
    } else {
        for (const QString& e : result.errors)
            write_err_line(e);
        write_out(organize_finished_text(result.done, result.errors.size()) + QLatin1Char('\n'));
    }
    // Any per-file error makes the exit code EXIT_BAD_INPUT; the errors themselves were already
    // printed or included in the JSON.
    return result.errors.isEmpty() ? 0 : EXIT_BAD_INPUT;
}

// Shared by recovery and normal renames. `head` supplies the leading keys, then the result fields
// and the token are added. In text mode errors go to stderr and the summary to stdout.
void write_rename_result(const RenameResult& result, const ordered_json& head, bool json) {
    if (json) {
        ordered_json out = head;
        out.update(result.to_dict());
        out["token"] = result.token.toStdString();
        write_json(out);
        return;
    }
    for (const QString& e : result.errors)
        write_err_line(e);
    write_out(rename_finished_text(result.renamed, result.errors.size()) + QLatin1Char('\n'));
}

// Recovery always acts on files, so --dry-run is refused. The token is trimmed before lookup.
int run_recover(const QString& token, const Common& common) {
    if (common.dry_run)
        throw UsageError(QStringLiteral("--recover با --dry-run نمی\u200cآید."));
    const RenameResult result = recover_rename(token.trimmed());
    write_rename_result(result, ordered_json{{"recovered", true}}, common.json);
    return result.errors.isEmpty() ? 0 : EXIT_BAD_INPUT;
}

// The runs cut off, each with what a recovery would do: one header line per run, then one line per file
// ("temporary name<TAB>name it gets back").
int run_unfinished(const Common& common) {
    const std::vector<UnfinishedRename> runs = describe_unfinished_renames();
    if (common.json) {
        ordered_json list = ordered_json::array();
        for (const UnfinishedRename& run : runs)
            list.push_back(run.to_dict());
        write_json(ordered_json{{"unfinished", list}});
        return 0;
    }
    QString out;
    for (const UnfinishedRename& run : runs) {
        out += run.token + QStringLiteral("\t") +
               (run.finishes ? QStringLiteral("--recover کار را تمام می\u200cکند (نام‌های تازه)")
                             : QStringLiteral("--recover فایل‌ها را به نام قبلی برمی\u200cگرداند")) +
               (run.journal_damaged ? QStringLiteral("؛ دفترچهٔ این اجرا آسیب دیده است") : QString()) +
               QLatin1Char('\n');
        for (const RenameEntry& e : run.restores)
            out += QStringLiteral("  ") + e.source + QLatin1Char('\t') + e.target + QLatin1Char('\n');
        for (const QString& path : run.unknown)
            out += QStringLiteral("  ") + path + QStringLiteral("\t(نام قبلی نامعلوم است)\n");
    }
    if (runs.empty())
        write_err_line(QStringLiteral("اجرای نیمه\u200cکاره\u200cای نیست."));
    write_out(out);
    return 0;
}

// Parses every option into RenameOptions, then picks one of three modes: --unfinished, --recover,
// or a normal rename of the listed files.
int run_rename(const QStringList& args) {
    Common common;
    RenameOptions o;
    QStringList files;
    QString value, recover;
    bool recovering = false, unfinished = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (take_common(a, common))
            continue;
        if (a == QLatin1String("--unfinished")) {
            unfinished = true;
        } else if (take_option(args, i, QStringLiteral("--recover"), value)) {
            recover = value;
            recovering = true;
        } else if (take_option(args, i, QStringLiteral("--base"), value)) {
            // The base name, prefix, suffix and extension are trimmed, but the separator and space
            // replacement are kept exactly as typed so they can be empty or whitespace.
            o.base_name = value.trimmed();
        } else if (take_option(args, i, QStringLiteral("--prefix"), value)) {
            o.prefix = value.trimmed();
        } else if (take_option(args, i, QStringLiteral("--suffix"), value)) {
            o.suffix = value.trimmed();
        } else if (take_option(args, i, QStringLiteral("--separator"), value)) {
            o.separator = value;
        } else if (take_option(args, i, QStringLiteral("--start"), value)) {
            // The bounds given to integer are inclusive.
            o.start_number = integer(value, "--start", 0, 1000000000);
        } else if (take_option(args, i, QStringLiteral("--step"), value)) {
            o.step = integer(value, "--step", 0, 1000000);
        } else if (take_option(args, i, QStringLiteral("--digits"), value)) {
            o.digits = integer(value, "--digits", 0, 8);
        } else if (take_option(args, i, QStringLiteral("--date"), value)) {
            o.date_source =
                choice(value, {"none", "today-jalali", "today-gregorian", "created-jalali", "created-gregorian"},
                       RENAME_DATE_SOURCES, "--date");
        } else if (take_option(args, i, QStringLiteral("--date-position"), value)) {
            o.date_position = choice(value, {"end", "start"}, RENAME_DATE_POSITIONS, "--date-position");
        } else if (take_option(args, i, QStringLiteral("--sort"), value)) {
            o.sort_by = choice(value, {"selection", "name", "created", "modified", "size"}, RENAME_SORTS, "--sort");
        } else if (take_option(args, i, QStringLiteral("--case"), value)) {
            o.case_mode = choice(value, {"unchanged", "lower", "upper", "title"}, RENAME_CASES, "--case");
        } else if (take_option(args, i, QStringLiteral("--space-replacement"), value)) {
            o.space_replacement = value;
        } else if (take_option(args, i, QStringLiteral("--extension"), value)) {
            o.new_extension = value.trimmed();
        } else if (a == QLatin1String("--keep-name")) {
            o.keep_original_name = true;
        } else if (a == QLatin1String("--no-numbering")) {
            o.numbering = false;
        } else if (a == QLatin1String("--no-sanitize")) {
            o.sanitize = false;
        } else if (a == QLatin1String("--keep-extension-case")) {
            o.lowercase_extension = false;
        } else if (a == QLatin1String("--")) {
            files << args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1String("--"))) {
            unknown_option(a);
        } else {
            files << a;
        }
    }
    // --unfinished is checked before --recover and refuses files, --recover and --dry-run.
    if (unfinished) {
        if (!files.isEmpty() || recovering || common.dry_run)
            throw UsageError(QStringLiteral("--unfinished با فایل، --recover یا --dry-run نمی\u200cآید."));
        return run_unfinished(common);
    }
    if (recovering) {
        if (!files.isEmpty())
            throw UsageError(QStringLiteral("--recover فقط نشان اجرا را می\u200cخواهد، نه فایل."));
        return run_recover(recover, common);
    }
    if (files.isEmpty())
        throw UsageError(QStringLiteral("rename دست\u200cکم یک فایل می\u200cخواهد: tavindo-cli files rename FILE..."));
    // Every path must exist and not be a directory before planning, so one bad path stops the run
    // before any file is touched.
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.exists() || info.isDir())
            throw UserError(QStringLiteral("«%1» فایل نیست.").arg(ltr_isolate(quote_input(file))));
    }

    const RenamePlan plan = plan_rename(files, o);
    // One pass over the plan counts the entries that change and builds the JSON and text forms of
    // the plan together.
    int changing = 0;
    ordered_json plan_json = ordered_json::array();
    QString plan_text;
    for (const RenameEntry& e : plan) {
        changing += e.changes() ? 1 : 0;
        plan_json.push_back(e.to_dict());
        plan_text += e.source + QLatin1Char('\t') + e.target + QLatin1Char('\n');
    }
    if (common.dry_run) {
        if (common.json) {
            write_json(ordered_json{{"plan", plan_json}, {"dry_run", true}});
        } else {
            write_out(plan_text);
            write_err_line(rename_status_text(plan));
        }
        return 0;
    }
    // When nothing changes apply_rename is never called, so no token is printed and no run is left
    // to recover.
    if (changing == 0) {
        if (common.json)
            write_json(ordered_json{{"plan", plan_json}, {"dry_run", false}, {"renamed", 0}});
        else
            write_out(QStringLiteral("هیچ فایلی تغییر نام پیدا نمی\u200cکند\n"));
        return 0;
    }

    RenameHooks hooks;
    hooks.progress = [](int done, int total, const QString&) { show_progress(done, total); };
    // The token is printed on stderr before phase one begins, so it is known even if the process
    // stops midway.
    hooks.before_phase_one = [](const QString& token) {
        write_err_line(QStringLiteral("نشان این اجرا: %1 — اگر کار نیمه\u200cکاره ماند: tavindo-cli files rename "
                                      "--recover %1")
                           .arg(token));
    };
    // Test seam: hold between the two phases so that a test can end the process right there.
    if (qEnvironmentVariableIsSet("TAVINDO_TEST_HOLD_BETWEEN_RENAME_PHASES")) {
        // The process sleeps forever between the two phases after announcing it, leaving a
        // half-finished run for --recover to handle.
        hooks.between_phases = [] {
            write_err_line(QStringLiteral("between phases"));
            for (;;)
                QThread::sleep(1);
        };
    }
    // Exit status follows the result: any per-file error gives EXIT_BAD_INPUT.
    const RenameResult result = apply_rename(plan, hooks);
    write_rename_result(result, ordered_json{{"plan", plan_json}, {"dry_run", false}}, common.json);
    return result.errors.isEmpty() ? 0 : EXIT_BAD_INPUT;
}

} // namespace

int run_files(const QStringList& args) {
    // With no arguments, help is printed and EXIT_USAGE returned; an explicit help request returns
    // 0. The first argument then chooses organize or rename, and anything else is a usage error.
    if (args.isEmpty() || wants_help(args)) {
        write_out(files_help());
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    const QString action = args.first();
    if (action == QLatin1String("organize"))
        return run_organize(args.mid(1));
    if (action == QLatin1String("rename"))
        return run_rename(args.mid(1));
    throw UsageError(QStringLiteral("کار ناشناخته: «%1»؛ organize یا rename. راهنما: tavindo-cli files --help")
                         .arg(quote_input(action)));
}

} // namespace tavindo::cli
