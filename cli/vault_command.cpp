// tavindo-cli vault: the encrypted password vault from the command line. Secrets come from standard input
// only, one per line, never from arguments.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "security/password_vault.h"
#include "security/secure_memory.h"

#include "common/locations.h"
#include "common/output_files.h"
#include "common/unicode.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace tavindo::cli {

namespace {

// Printed by run_vault before any parsing, so --help works even next to options that parse_args
// would refuse.
QString vault_help() {
    return QStringLiteral(
        "گاوصندوق رمز: همان فایل رمزگذاری‌شده‌ای که پنجره برنامه به "
        "کار "
        "می‌برد\n\n"
        "استفاده: tavindo-cli vault <action> [--vault PATH] [options]\n\n"
        "رمزها فقط از ورودی استاندارد خوانده می‌شوند، هر کدام در یک خط؛ خط اول همیشه رمز "
        "اصلی "
        "است.\n\n"
        "کارها:\n"
        "  create               ساخت گاوصندوق تازه (رمز اصلی دست‌کم ۸ نویسه)\n"
        "  list [--json]        فهرست رمزها: «شماره، عنوان، نام کاربری» در هر خط؛ با --json "
        "آرایه‌ای "
        "از\n"
        "                       {title, username, password, note, created_at} همراه با خود رمزها\n"
        "  add --title T [--username U] [--note N]\n"
        "                       افزودن رمز؛ خط دوم ورودی، رمزِ همین مورد است\n"
        "  remove --index N | --title T\n"
        "                       حذف یک رمز با شماره‌اش در list (از ۱) یا با عنوان "
        "دقیقش\n"
        "  passwd               تغییر رمز اصلی؛ خط دوم ورودی، رمز اصلی تازه است\n"
        "  export-csv FILE      خروجی CSV بدون رمزگذاری (UTF-8 با BOM)؛ بعد از استفاده پاکش کنید\n"
        "  backup FILE          رونوشت دست‌نخوردهٔ فایل گاوصندوق "
        "(رمزگذاری‌شده)\n\n"
        "گزینه‌ها:\n"
        "  --vault PATH         فایل گاوصندوق (پیش‌فرض: passwords.vault در پوشه "
        "داده‌های "
        "برنامه)\n"
        "  --force              جایگزینی فایل خروجیِ موجود (فقط یک فایل معمولی، هرگز خود گاوصندوق)\n"
        "  --help               این راهنما\n\n"
        "ورودی استاندارد باید UTF-8 معتبر و حداکثر ۱ مگابایت باشد.\n"
        "نمونه: printf '%s\\n' \"$MASTER\" | tavindo-cli vault list\n");
}

// The has_ flags record that an option was given at all. An option given with an empty value still
// counts as present when parse_args checks which options fit the action.
struct VaultArgs {
    QString action;
    // Also set for backup: it is the one positional that export-csv and backup take after the
    // action. run_vault passes it to check_output whenever it is non-empty.
    QString file; // export-csv
    // Left empty, run_vault uses passwords.vault in the app data folder.
    QString vault_path;
    // The index stays as text here; entry_index converts it only for remove.
    QString title, username, note, index;
    bool has_title = false, has_username = false, has_note = false, has_index = false, json = false;
    bool force = false;
};

// Options may come before or after the action. The first positional is always taken as the action,
// so "--vault p list" gives action list with vault_path p.
VaultArgs parse_args(const QStringList& args) {
    VaultArgs v;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (take_option(args, i, QStringLiteral("--vault"), v.vault_path))
            continue;
        if (take_option(args, i, QStringLiteral("--title"), v.title)) {
            v.has_title = true;
        } else if (take_option(args, i, QStringLiteral("--username"), v.username)) {
            v.has_username = true;
        } else if (take_option(args, i, QStringLiteral("--note"), v.note)) {
            v.has_note = true;
        } else if (take_option(args, i, QStringLiteral("--index"), v.index)) {
            v.has_index = true;
        } else if (a == QLatin1String("--json")) {
            v.json = true;
        } else if (a == QLatin1String("--force")) {
            v.force = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli vault --help").arg(quote_input(a)));
        } else {
            positional << a;
        }
    }
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("کار را بگویید: create، list، add، remove، passwd، export-csv یا backup. "
                                        "راهنما: tavindo-cli vault --help"));
    v.action = positional.takeFirst();
    static const QStringList actions = {"create", "list", "add", "remove", "passwd", "export-csv", "backup"};
    if (!actions.contains(v.action))
        throw UsageError(
            QStringLiteral("کار ناشناخته: «%1». راهنما: tavindo-cli vault --help").arg(quote_input(v.action)));
    // The file-writing actions need exactly one more positional. For example, "backup a b" leaves
    // two and is refused, and "backup" alone leaves none and is refused too.
    const bool writes_file = v.action == QLatin1String("export-csv") || v.action == QLatin1String("backup");
    if (writes_file) {
        if (positional.size() != 1)
            throw UsageError(
                QStringLiteral("%1 یک نام فایل می‌خواهد: tavindo-cli vault %1 FILE").arg(v.action));
        v.file = positional.takeFirst();
    }
    // Anything left over, such as "list extra", is refused rather than ignored.
    if (!positional.isEmpty())
        throw UsageError(QStringLiteral("ورودی اضافه: «%1»").arg(quote_input(positional.first())));

    // Throws when an option was given to an action that does not use it. The calls below list
    // which actions accept each option: --json only for list, --title for add and remove,
    // --username and --note only for add, --index only for remove, --force only for export-csv and
    // backup.
    auto refuse = [&](bool present, const char* option) {
        if (present)
            throw UsageError(QStringLiteral("گزینه %1 به کار «%2» نمی‌خورد.")
                                 .arg(QLatin1String(option), quote_input(v.action)));
    };
    const bool is_add = v.action == QLatin1String("add"), is_remove = v.action == QLatin1String("remove");
    refuse(v.json && v.action != QLatin1String("list"), "--json");
    refuse(v.has_title && !is_add && !is_remove, "--title");
    refuse(v.has_username && !is_add, "--username");
    refuse(v.has_note && !is_add, "--note");
    refuse(v.has_index && !is_remove, "--index");
    refuse(v.force && !writes_file, "--force");
    // Only presence is checked here; a title made only of spaces is rejected later in run_vault,
    // after trimming.
    if (is_add && !v.has_title)
        throw UsageError(QStringLiteral("add گزینه --title می‌خواهد."));
    // True both when both options are given and when neither is, so remove always ends up with
    // exactly one way to pick the entry.
    if (is_remove && v.has_title == v.has_index)
        throw UsageError(
            QStringLiteral("remove دقیقاً یکی از --index یا --title را می‌خواهد."));
    return v;
}

// The lines of standard input, wiped when done.
class SecretLines {
public:
    // All of standard input, up to CLI_MAX_SECRET_INPUT_BYTES, is read when the object is built.
    // Building a second one would find the input already consumed.
    SecretLines() : lines_(read_stdin_lines(CLI_MAX_SECRET_INPUT_BYTES)) {}
    // Each line is wiped before the list is destroyed, on normal return and on a throw alike.
    ~SecretLines() {
        for (QString& line : lines_)
            wipe_string(line);
    }
    // Copying is deleted, so the lines belong to one object that wipes them.
    SecretLines(const SecretLines&) = delete;
    SecretLines& operator=(const SecretLines&) = delete;

    // The index is 0-based: 0 is the master password and 1 is the second line. A missing line
    // throws UsageError with the caller's message. The reference stays valid only as long as this
    // object lives.
    const QString& at(int index, const QString& missing_message) const {
        if (index >= lines_.size())
            throw UsageError(missing_message);
        return lines_[index];
    }

private:
    QStringList lines_;
};

// An output file is never replaced silently: an existing path needs --force (and then must be a regular file).
void check_output(const VaultArgs& v) {
    require_output_file_folder(v.file);
    const QFileInfo info(v.file);
    // QFileInfo::exists follows links and is false for a dangling symlink. isSymLink is therefore
    // checked too, so such a path still counts as taken and goes through the regular-file check
    // and the --force rule.
    if (!info.exists() && !info.isSymLink())
        return;
    // Runs before the --force test, so --force can only replace a target that passes this check.
    ensure_regular_target(v.file);
    if (!v.force)
        throw UserError(QStringLiteral("فایل %1 از قبل وجود دارد؛ برای جایگزینی --force بدهید.")
                            .arg(QStringLiteral("«") + ltr_isolate(quote_input(v.file)) + QStringLiteral("»")));
}

const QString MISSING_MASTER = QStringLiteral("رمز اصلی باید در خط اول ورودی استاندارد بیاید.");

// One line of the plain listing: tabs and line breaks inside a field become spaces.
QString plain_field(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// Existence is checked first, so a missing file gives its own VaultError before unlock is tried.
void unlock_existing(PasswordVault& vault, const QString& master) {
    if (!vault.exists())
        throw VaultError(QStringLiteral("هنوز گاوصندوقی ساخته نشده است"));
    vault.unlock(master);
}

// Returns a 0-based position. --index is 1-based, matching the numbers that list prints. A title
// must match, after trimming both sides, exactly one entry.
int entry_index(const PasswordVault& vault, const VaultArgs& v) {
    const int count = vault.entries.size();
    if (v.has_index) {
        bool ok = false;
        // Persian digits become ASCII, so "--index ۲" gives n = 2 and position 1. Arabic-Indic
        // digits are not converted and fail toInt.
        const int n = latinize_digits(v.index.trimmed()).toInt(&ok);
        if (!ok)
            throw UsageError(QStringLiteral("مقدار --index باید عدد صحیح باشد: «%1»").arg(quote_input(v.index)));
        // An empty vault gets its own message. Otherwise, the range 1..count is given with its
        // digits made Persian.
        if (n < 1 || n > count)
            throw UserError(persianize_digits(
                count == 0 ? QStringLiteral("گاوصندوق خالی است")
                           : QStringLiteral("ردیف %1 در گاوصندوق نیست (۱ تا %2).").arg(n).arg(count)));
        return n - 1;
    }
    const QString wanted = v.title.trimmed();
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (vault.entries[i].title.trimmed() == wanted) {
            // A second match throws instead of picking the first, so remove never deletes an entry
            // the user did not single out.
            if (found >= 0)
                throw UserError(QStringLiteral("چند رمز با این عنوان هست؛ با --index یکی را انتخاب کنید."));
            found = i;
        }
    }
    if (found < 0)
        throw UserError(QStringLiteral("رمزی با این عنوان پیدا نشد."));
    return found;
}

} // namespace

// Steps run in a fixed order: help, argument parsing, vault path, output check, backup (with no
// input), reading standard input, lock, then the action. Success returns 0; every failure is
// thrown as an exception.
int run_vault(const QStringList& args) {
    if (wants_help(args)) {
        write_out(vault_help());
        return 0;
    }
    const VaultArgs v = parse_args(args);
    // The default vault lives in the data folder: when that cannot be used, say so (never another folder).
    PasswordVault vault(v.vault_path.isEmpty() ? QDir(usable_app_data_dir()).filePath(QStringLiteral("passwords.vault"))
                                               : v.vault_path);
    // The output target is checked before standard input is read or the vault unlocked. An
    // existing file without --force therefore fails without consuming the master password.
    if (!v.file.isEmpty())
        check_output(v);
    // Returns before SecretLines is built, so backup reads no standard input and needs no master
    // password.
    if (v.action == QLatin1String("backup")) {
        vault.backup_to(v.file);
        return 0;
    }
    const SecretLines input;
    // Empty standard input throws here as a usage error, before any lock or unlock.
    const QString& master = input.at(0, MISSING_MASTER);
    // Every change reads and writes the file under the vault's lock: concurrent writers never lose an entry.
    // The lock is taken once the input is complete and the vault exists (no lock file for a usage error).
    std::unique_ptr<VaultUpdateLock> update;
    // The second line is checked before the lock is taken, so a missing line fails without a lock
    // file. The branches below repeat the same call to bind the reference they use.
    if (v.action == QLatin1String("add"))
        input.at(1, QStringLiteral("رمزِ مورد تازه باید در خط دوم ورودی استاندارد بیاید."));
    if (v.action == QLatin1String("passwd"))
        input.at(1, QStringLiteral("رمز اصلی تازه باید در خط دوم ورودی استاندارد بیاید."));
    // Only add, remove and passwd lock, and only when the file exists; create, list and export-csv
    // take no lock. The unique_ptr holds the lock until run_vault returns or throws, which covers
    // the save.
    if ((v.action == QLatin1String("add") || v.action == QLatin1String("remove") ||
         v.action == QLatin1String("passwd")) &&
        vault.exists())
        update = std::make_unique<VaultUpdateLock>(vault);

    if (v.action == QLatin1String("create")) {
        vault.create(master);
    } else if (v.action == QLatin1String("list")) {
        unlock_existing(vault, master);
        if (v.json) {
            // The JSON includes every password. It is built as a std::string so the bytes can be
            // wiped once written. fromRawData wraps that buffer without copying it, so the wipe
            // reaches the only copy made here.
            std::string json = vault_entries_json(vault.entries);
            write_out_bytes(QByteArray::fromRawData(json.data(), int(json.size())));
            wipe_bytes(json);
        } else {
            QStringList lines;
            for (int i = 0; i < vault.entries.size(); ++i) {
                const VaultEntry& e = vault.entries[i];
                // Rows are 1-based, so the number printed is the one --index takes.
                lines << QStringLiteral("%1\t%2\t%3").arg(i + 1).arg(plain_field(e.title), plain_field(e.username));
            }
            write_out(lines.join(QLatin1Char('\n')));
        }
    } else if (v.action == QLatin1String("add")) {
        // Trimmed here, so a title of only spaces, which passed parse_args, is refused before the
        // vault is unlocked.
        const QString title = v.title.trimmed();
        if (title.isEmpty())
            throw UserError(QStringLiteral("عنوان را وارد کنید."));
        const QString& password = input.at(1, QStringLiteral("رمزِ مورد تازه باید در خط دوم ورودی استاندارد بیاید."));
        unlock_existing(vault, master);
        VaultEntry entry;
        entry.title = title;
        entry.username = v.username.trimmed();
        entry.password = password;
        entry.note = v.note.trimmed();
        vault.entries.append(entry);
        // Saved while the update lock is still held, so a concurrent writer cannot interleave
        // between read and write.
        vault.save();
    } else if (v.action == QLatin1String("remove")) {
        unlock_existing(vault, master);
        // entry_index throws before removeAt when nothing matches, so the vault is left unsaved
        // and unchanged.
        vault.entries.removeAt(entry_index(vault, v));
        vault.save();
    } else if (v.action == QLatin1String("passwd")) {
        const QString& fresh = input.at(1, QStringLiteral("رمز اصلی تازه باید در خط دوم ورودی استاندارد بیاید."));
        unlock_existing(vault, master);
        vault.change_master(fresh);
    } else if (v.action == QLatin1String("export-csv")) {
        unlock_existing(vault, master);
        // An empty vault is refused before export_csv, so no CSV file is created for it.
        if (vault.entries.isEmpty())
            throw UserError(QStringLiteral("گاوصندوق خالی است"));
        vault.export_csv(v.file);
    }
    return 0;
}

} // namespace tavindo::cli
