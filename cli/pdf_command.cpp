// tavindo-cli pdf: the PDF tools from the command line. Passwords come from standard input only (without echo
// on a terminal); progress goes to standard error when it is a terminal; Ctrl+C stops between pages.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/output_files.h"
#include "common/system_errors.h"
#include "common/unicode.h"
#include "pdf/page_ranges.h"
#include "pdf/pdf_ops.h"
#include "pdf/word_to_pdf.h"
#include "text/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace tavindo::cli {

namespace {

// This flag is shared by the SIGINT handler, should_stop and the from-word loop in run_op, which
// checks it between files.
std::atomic<bool> g_interrupted{false};

void on_interrupt(int) {
    g_interrupted.store(true);
}

bool stderr_is_terminal() {
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// Called once at the start of run_op, so the Ctrl+C handler is active for the whole operation,
// including prompts for secrets. Progress is reported only when standard error is a terminal.
PdfCallbacks cli_callbacks() {
    std::signal(SIGINT, on_interrupt);
    PdfCallbacks callbacks;
    callbacks.should_stop = [] { return g_interrupted.load(); };
    if (stderr_is_terminal()) {
        callbacks.progress = [](int done, int total, const QString& text) {
            const QString line = persianize_digits(QStringLiteral("\r\033[K%1/%2 ").arg(done).arg(total)) + text;
            const QByteArray bytes = line.toUtf8();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            std::fflush(stderr);
        };
    }
    return callbacks;
}

// Clears any half-written progress line before normal output or an error message. It does nothing
// when standard error is not a terminal.
void end_progress_line() {
    if (stderr_is_terminal()) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

// One line of standard input holding a secret; read without echo after a prompt when it is a terminal.
class SecretInput {
public:
    // When standard input is not a terminal, all of it is read at once, so the first line can be
    // the user password and the second the owner password.
    SecretInput() {
#ifdef Q_OS_UNIX
        terminal_ = ::isatty(STDIN_FILENO) == 1;
#endif
        if (!terminal_)
            lines_ = read_stdin_lines();
    }
    // The stored lines are overwritten with zero characters, so the secrets do not stay in those
    // buffers after use.
    ~SecretInput() {
        for (QString& line : lines_)
            line.fill(QChar(0));
    }
    // Copying is disabled so the secret lines are never held by a second object that the
    // destructor would not wipe.
    SecretInput(const SecretInput&) = delete;
    SecretInput& operator=(const SecretInput&) = delete;

    QString next(const QString& prompt, const QString& missing) {
        if (!terminal_) {
            // Running out of lines is a usage error, and the caller supplies the message for the
            // missing line.
            if (index_ >= lines_.size())
                throw UsageError(missing);
            return lines_[index_++];
        }
        // The prompt goes to standard error, so standard output keeps only the paths that are
        // written.
        write_err_line(prompt);
#ifdef Q_OS_UNIX
        termios old_mode{};
        // Echo is switched off only if the terminal mode could be read. The same saved mode is
        // restored right after the line is read.
        const bool have_mode = ::tcgetattr(STDIN_FILENO, &old_mode) == 0;
        if (have_mode) {
            termios quiet = old_mode;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::string line;
        std::getline(std::cin, line);
        if (have_mode)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old_mode);
        // The user's Enter was not echoed, so a newline is printed to keep the next output off the
        // prompt line.
        std::fputs("\n", stderr);
        // The raw bytes are wiped before the exception leaves, so an invalid password does not
        // stay in `line`.
        if (!is_strict_utf8(QByteArray::fromRawData(line.data(), int(line.size())))) {
            std::fill(line.begin(), line.end(), '\0');
            throw UserError(QStringLiteral("رمز واردشده UTF-8 معتبر نیست."));
        }
        QString text = QString::fromUtf8(line.data(), int(line.size()));
        std::fill(line.begin(), line.end(), '\0');
        // A trailing carriage return from a CRLF line ending is dropped, so it does not become
        // part of the password.
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
#else
        return QString();
#endif
    }

private:
    bool terminal_ = false;
    QStringList lines_;
    int index_ = 0;
};

// One operation's name and its help text in UTF-8. find_op searches this table, and both help
// screens print from it.
struct Op {
    const char* name;
    const char* help_utf8;
};

// The order here is the order of the pdf help listing. The behaviour of each name is implemented
// by a separate branch in run_op.
const Op OPS[] = {
    {"to-images",
     "صفحه\u200cها به عکس:  to-images FILE.pdf --out DIR [--pages P] [--dpi N] [--format JPG|PNG|WEBP|TIFF]\n"
     "                 [--quality N] [--gray]\n"
     "                 نام\u200cها: <نام>-صفحه<شماره>.<پسوند>؛ پیش\u200cفرض ۱۵۰ نقطه بر اینچ، JPG، کیفیت ۹۲"},
    {"from-images",
     "عکس\u200cها به پی\u200cدی\u200cاف:  from-images IMG… -o FILE.pdf [--page-size A4|A5|A3|Letter|own]\n"
     "                 [--orientation auto|portrait|landscape] [--fill] [--dpi N] [--margin MM]\n"
     "                 [--quality N]   (هر عکس یک صفحه، به همان ترتیب)"},
    {"compress", "فشرده\u200cسازی:  compress FILE.pdf -o OUT.pdf [--level 0..3] [--mode smart|raster] [--gray]\n"
                 "                 سطح\u200cها: ۰ کم، ۱ متوسط (پیش\u200cفرض)، ۲ زیاد، ۳ حداکثر"},
    {"from-word",
     "ورد به پی\u200cدی\u200cاف با LibreOffice:  from-word FILE.docx… --out DIR\n"
     "                 (نام\u200cها: <نام>.pdf؛ نام موجود جایگزین نمی\u200cشود؛ یکی\u200cیکی، هر فایل چند ثانیه)"},
    {"merge", "ادغام:  merge A.pdf B.pdf… -o OUT.pdf   (به همین ترتیب؛ پیوندها و یادداشت\u200cها می\u200cمانند)"},
    {"extract", "استخراج صفحه\u200cها:  extract FILE.pdf --pages P -o OUT.pdf"},
    {"remove", "حذف صفحه\u200cها:  remove FILE.pdf --pages P -o OUT.pdf"},
    {"rotate", "چرخاندن:  rotate FILE.pdf --angle 90|180|270 [--pages P] -o OUT.pdf   (ساعتگرد)"},
    {"split", "تقسیم:  split FILE.pdf --out DIR [--every N]   (نام\u200cها: <نام>-1-4.pdf، …؛ پوشه اگر نباشد ساخته "
              "می\u200cشود)"},
    {"text", "متن:  text FILE.pdf [--pages P] [-o OUT.txt]   (بدون -o در خروجی استاندارد)"},
    {"protect", "رمزگذاری AES-256:  protect FILE.pdf -o OUT.pdf [--no-print] [--no-copy] [--owner-password]\n"
                "                 خط اول ورودی استاندارد رمز باز کردن است؛ با --owner-password خط دوم رمز مالک است\n"
                "                 (بدون آن رمز مالک تصادفی است و جایی نشان داده نمی\u200cشود)"},
    {"unprotect", "برداشتن رمز:  unprotect FILE.pdf -o OUT.pdf   (رمز در خط اول ورودی استاندارد)"},
    {"watermark", "واترمارک:  watermark FILE.pdf -o OUT.pdf --text T [--pages P] [--position center|top|bottom|tile]\n"
                  "                 [--size N] [--angle DEG] [--opacity 3..100] [--color #RRGGBB]"},
};

// Lists every entry of OPS, then the options that several operations share.
QString pdf_help() {
    QString text = QStringLiteral("ابزارهای پی\u200cدی\u200cاف\n\nاستفاده: tavindo-cli pdf <op> [options] [inputs]\n\n"
                                  "کارها:\n");
    for (const Op& op : OPS)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(op.name), QString::fromUtf8(op.help_utf8));
    text += QStringLiteral(
        "\nگزینه\u200cهای مشترک:\n"
        "  --pages P    صفحه\u200cها: «همه»، «فرد»، «زوج»، «1,3,5-9»، «10-»، «-5» (رقم فارسی هم پذیرفته است)\n"
        "  -o, --output FILE   فایل خروجی؛ فایل موجود فقط با --force جایگزین می\u200cشود (پیوند نمادین به فایل\n"
        "               مقصدش می\u200cرسد و خود پیوند می\u200cماند)؛ پوشهٔ خروجی باید از قبل باشد\n"
        "  --force      جایگزینی فایل خروجی موجود (هرگز خود فایل ورودی)\n"
        "  --help       راهنمای هر کار: tavindo-cli pdf <op> --help\n\n"
        "پیشرفت کار روی خروجی خطا نشان داده می\u200cشود؛ Ctrl+C کار را بین صفحه\u200cها متوقف می\u200cکند.\n");
    return text;
}

// Help for a single operation, shown when its name is followed by --help or -h anywhere in the
// arguments.
QString op_help(const Op& op) {
    return QStringLiteral("tavindo-cli pdf %1\n\n%2\n\nگزینه\u200cهای مشترک: --pages، -o/--output، --force، --help "
                          "(tavindo-cli pdf --help)\n")
        .arg(QLatin1String(op.name), QString::fromUtf8(op.help_utf8));
}

// An option not given (any number the user types, negative ones included, counts as given).
constexpr int UNSET = std::numeric_limits<int>::min();

// Every operation's options in one struct. Fields an operation does not use keep their defaults,
// and allow_only rejects options that were given for the wrong operation.
struct Args {
    QString op;
    QStringList inputs;
    QString output, out_dir, pages, format = QStringLiteral("JPG"), page_size, orientation, mode, text, position, color;
    // dpi and quality start as UNSET so that each operation can choose its own default: 150 dpi
    // and quality 92 for to-images, and ImagesToPdfOptions' own values for from-images. The other
    // fields carry fixed defaults.
    int dpi = UNSET, quality = UNSET, level = 1, every = 1, size = 72, opacity = 22, angle = 90;
    double margin = 8.0, wm_angle = 45;
    bool gray = false, fill = false, force = false, no_print = false, no_copy = false, owner_password = false;
    // Set only when --angle was given. rotate validates the angle only in that case, and watermark
    // uses 45 otherwise.
    bool has_angle = false, has_wm_angle = false;
    QStringList given; // option names used, for checking they fit the op
};

// The trimmed value passes through _ascii_digits and must parse as an int. An empty value, "1.5"
// or "12a" is a usage error.
int int_value(const QString& name, const QString& value) {
    bool ok = false;
    const int n = _ascii_digits(value.trimmed()).toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("مقدار %1 باید عدد صحیح باشد: «%2»").arg(name, quote_input(value)));
    return n;
}

// Like int_value, but fractions are accepted. --margin and --angle use it.
double real_value(const QString& name, const QString& value) {
    bool ok = false;
    const double n = _ascii_digits(value.trimmed()).toDouble(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("مقدار %1 باید عدد باشد: «%2»").arg(name, quote_input(value)));
    return n;
}

Args parse(const QStringList& args) {
    Args a;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        QString v;
        // Each option that matches is recorded in `given`, so allow_only can later reject it for
        // an operation that has no use for it.
        auto opt = [&](const char* name) {
            if (take_option(args, i, QLatin1String(name), v)) {
                a.given << QLatin1String(name);
                return true;
            }
            return false;
        };
        auto flag = [&](const char* name) {
            if (s == QLatin1String(name)) {
                a.given << QLatin1String(name);
                return true;
            }
            return false;
        };
        // -o and --output are recorded under their own names, which is why every allow_only list
        // that accepts an output names both.
        if (opt("-o") || opt("--output"))
            a.output = v;
        else if (opt("--out"))
            a.out_dir = v;
        else if (opt("--pages"))
            a.pages = v;
        else if (opt("--dpi"))
            a.dpi = int_value(QStringLiteral("--dpi"), v);
        else if (opt("--format"))
            a.format = v.toUpper();
        else if (opt("--quality")) {
            // The quality range 1..100 is checked here for every operation. The other numeric
            // ranges are checked in run_op, because they depend on the operation.
            a.quality = int_value(QStringLiteral("--quality"), v);
            if (a.quality < 1 || a.quality > 100)
                throw UsageError(QStringLiteral("کیفیت باید بین ۱ و ۱۰۰ باشد."));
        } else if (opt("--page-size"))
            a.page_size = v;
        else if (opt("--orientation"))
            a.orientation = v;
        else if (opt("--margin"))
            a.margin = real_value(QStringLiteral("--margin"), v);
        else if (opt("--level"))
            a.level = int_value(QStringLiteral("--level"), v);
        else if (opt("--mode"))
            a.mode = v;
        else if (opt("--every"))
            a.every = int_value(QStringLiteral("--every"), v);
        else if (opt("--angle")) {
            // The single --angle feeds both uses. rotate gets the truncated int and watermark gets
            // the real value, so "90.5" rotates as 90.
            a.has_angle = true;
            a.wm_angle = real_value(QStringLiteral("--angle"), v);
            a.angle = int(a.wm_angle);
        } else if (opt("--text"))
            a.text = v;
        else if (opt("--position"))
            a.position = v;
        else if (opt("--size"))
            a.size = int_value(QStringLiteral("--size"), v);
        else if (opt("--opacity"))
            a.opacity = int_value(QStringLiteral("--opacity"), v);
        else if (opt("--color"))
            a.color = v;
        else if (flag("--gray"))
            a.gray = true;
        else if (flag("--fill"))
            a.fill = true;
        else if (flag("--force"))
            a.force = true;
        else if (flag("--no-print"))
            a.no_print = true;
        else if (flag("--no-copy"))
            a.no_copy = true;
        else if (flag("--owner-password"))
            a.owner_password = true;
        else if (s.startsWith(QLatin1Char('-')) && s.size() > 1)
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli pdf --help").arg(quote_input(s)));
        else
            positional << s;
    }
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("کار را بگویید (to-images، merge، …). راهنما: tavindo-cli pdf --help"));
    // The first positional word is taken as the operation, and every later one is an input.
    // run_pdf has already checked that args.first() names an operation.
    a.op = positional.takeFirst();
    a.inputs = positional;
    return a;
}

const Op* find_op(const QString& name) {
    for (const Op& op : OPS) {
        if (name == QLatin1String(op.name))
            return &op;
    }
    return nullptr;
}

// --force is always accepted, even by operations such as split that never read it. Repeated
// options are checked once per occurrence.
void allow_only(const Args& a, const QStringList& allowed) {
    for (const QString& name : a.given) {
        if (!allowed.contains(name) && name != QLatin1String("--force"))
            throw UsageError(QStringLiteral("گزینه %1 به کار «%2» نمی\u200cخورد.").arg(name, quote_input(a.op)));
    }
}

QString one_input(const Args& a) {
    if (a.inputs.size() != 1)
        throw UsageError(QStringLiteral("کار «%1» یک فایل ورودی می\u200cخواهد.").arg(quote_input(a.op)));
    return a.inputs.first();
}

QString need_output(const Args& a) {
    if (a.output.isEmpty())
        throw UsageError(QStringLiteral("فایل خروجی را با -o بدهید."));
    return a.output;
}

// The output folder of to-images and from-word: it must exist (only split makes its folder).
QString need_out_dir(const Args& a, bool may_create = false) {
    if (a.out_dir.isEmpty())
        throw UsageError(QStringLiteral("پوشه خروجی را با --out بدهید."));
    if (!may_create)
        require_output_folder(a.out_dir);
    return a.out_dir;
}

// A protected file is refused with the words of the tool (`use`), before the page text is read.
QList<int> pages_of(const QString& path, const QString& text, PdfUse use) {
    // The page count is needed to resolve ranges that have no end, such as "10-".
    return parse_page_ranges(text, pdf_page_count(path, use));
}

// Runs `write(target)` for a single-file output. The output's folder must exist. An existing file is refused
// unless --force; with --force the result is written beside it under a fresh name first and then renamed over
// it (never over an input). A symbolic link is followed to the regular file it leads to, which is replaced;
// the link stays.
QString write_output(const Args& a, const QStringList& inputs, const std::function<QString(const QString&)>& write) {
    const QString given = need_output(a);
    // The output is checked against the inputs before anything else, so naming an input as the
    // output is refused even with --force.
    ensure_not_input(given, inputs);
    ensure_regular_target(given); // a folder or device is refused as such, --force or not
    // A dangling symbolic link counts as existing, because QFileInfo::exists follows the link and
    // would report false.
    const bool exists = QFileInfo::exists(given) || QFileInfo(given).isSymLink();
    if (exists && !a.force)
        throw UserError(QStringLiteral("فایل %1 از قبل هست؛ برای جایگزینی --force بدهید.")
                            .arg(QStringLiteral("«") + ltr_isolate(quote_input(given)) + QStringLiteral("»")));
    require_output_file_folder(given);
    if (!exists)
        return write(given);
    const QString target = resolve_write_target(given);
    ensure_regular_target(target);
    ensure_not_input(target, inputs);
    // The writer may return a path other than the one it was given. That returned path is the one
    // renamed over the target.
    const QString fresh = write(get_unique_path(target));
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is saved before QFile::remove can change it. The half-finished fresh file is
        // deleted so that only the old target remains.
        const int code = errno;
        QFile::remove(fresh);
        throw UserError(QStringLiteral("فایل %1 جایگزین نشد: %2")
                            .arg(QStringLiteral("«") + ltr_isolate(quote_input(given)) + QStringLiteral("»"),
                                 system_error_text(code)));
    }
    // The name the user typed is returned, not the link target, so the printed path matches the
    // command line.
    return given;
}

// The progress line is cleared first so the paths do not mix with it. A newline follows only when
// at least one path is printed.
void print_paths(const QStringList& paths) {
    end_progress_line();
    write_out(paths.join(QLatin1Char('\n')) + (paths.isEmpty() ? QString() : QStringLiteral("\n")));
}

// A damaged PDF is rebuilt by the reader and the operation goes on; the user is told, since the result may miss
// parts of it. Files that cannot be opened at all are left to the operation's own error.
void warn_about_repaired_inputs(const QStringList& inputs) {
    // Only existing regular files with a .pdf suffix are probed. Any UserError while probing is
    // ignored, and the operation itself reports unreadable files.
    for (const QString& in : inputs) {
        if (!in.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || !QFileInfo(in).isFile())
            continue;
        try {
            if (pdf_file_was_repaired(in))
                write_err_line(QStringLiteral("هشدار: ساختار فایل «%1» آسیب دیده بود و بازسازی شد؛ ممکن است بخشی از "
                                              "آن در خروجی نباشد.")
                                   .arg(ltr_isolate(QFileInfo(in).fileName())));
        } catch (const UserError&) {
        }
    }
}

int run_op(const Args& a) {
    const PdfCallbacks callbacks = cli_callbacks();
    // The inputs of from-images and from-word are not PDFs, so they are not probed for repair.
    if (a.op != QLatin1String("from-images") && a.op != QLatin1String("from-word"))
        warn_about_repaired_inputs(a.inputs);
    if (a.op == QLatin1String("to-images")) {
        allow_only(a, {"--out", "--pages", "--dpi", "--format", "--quality", "--gray"});
        const QString in = one_input(a);
        static const QStringList formats = {"JPG", "JPEG", "PNG", "WEBP", "TIFF"};
        if (!formats.contains(a.format))
            throw UsageError(QStringLiteral("قالب ناشناخته: «%1» (JPG، PNG، WEBP یا TIFF)").arg(quote_input(a.format)));
        // Without --dpi the resolution is 150. Values outside 36..1200 are usage errors.
        const int dpi = a.dpi == UNSET ? 150 : a.dpi;
        if (dpi < 36 || dpi > 1200)
            throw UsageError(QStringLiteral("وضوح باید بین ۳۶ و ۱۲۰۰ باشد."));
        const QList<int> pages = pages_of(in, a.pages, PdfUse::render);
        const QStringList written = pdf_to_images(in, need_out_dir(a), pages, dpi, a.format,
                                                  a.quality == UNSET ? 92 : a.quality, a.gray, callbacks);
        print_paths(written);
        // Fewer files than pages means the run was stopped by Ctrl+C. The saved files are still
        // listed, and the exit code is EXIT_BAD_INPUT.
        if (written.size() < pages.size()) {
            write_err_line(persianize_digits(
                QStringLiteral("لغو شد — %1 از %2 صفحه ذخیره شد.").arg(written.size()).arg(pages.size())));
            return EXIT_BAD_INPUT;
        }
    } else if (a.op == QLatin1String("from-images")) {
        allow_only(a, {"-o", "--output", "--page-size", "--orientation", "--fill", "--dpi", "--margin", "--quality"});
        if (a.inputs.isEmpty())
            throw UsageError(QStringLiteral("عکس\u200cها را بدهید."));
        ImagesToPdfOptions o;
        if (!a.page_size.isEmpty()) {
            static const QStringList keys = {"A4", "A5", "A3", "LETTER", "OWN"};
            // The position k in this list selects the entry at the same position in
            // PAGE_SIZES_MM(). For example, "letter" becomes "LETTER", k = 3, and the label of the
            // fourth entry is used.
            const int k = keys.indexOf(a.page_size.toUpper());
            if (k < 0)
                throw UsageError(QStringLiteral("اندازه کاغذ ناشناخته: «%1»").arg(quote_input(a.page_size)));
            o.page_size = PAGE_SIZES_MM().at(k).label;
        }
        if (!a.orientation.isEmpty()) {
            static const QStringList keys = {"auto", "portrait", "landscape"};
            const int k = keys.indexOf(a.orientation.toLower());
            if (k < 0)
                throw UsageError(QStringLiteral("جهت ناشناخته: «%1»").arg(quote_input(a.orientation)));
            // The command-line words are mapped by position to the Persian labels that
            // ImagesToPdfOptions receives.
            o.orientation = QStringList{QStringLiteral("خودکار"), QStringLiteral("عمودی"), QStringLiteral("افقی")}[k];
        }
        if (a.fill)
            o.fit = QStringLiteral("پرکردن کامل صفحه (کراپ)");
        if (a.dpi != UNSET)
            o.dpi = a.dpi;
        o.margin_mm = a.margin;
        if (a.quality != UNSET)
            o.quality = a.quality;
        int pages = 0;
        const QString written = write_output(a, a.inputs, [&](const QString& target) {
            const ImagesToPdfResult r = images_to_pdf(a.inputs, target, o, callbacks);
            pages = r.pages;
            return r.path;
        });
        end_progress_line();
        write_out(written + QLatin1Char('\n'));
        // Fewer pages than images means the run was cancelled part way through. The file that was
        // written is still reported.
        if (pages < a.inputs.size()) {
            write_err_line(persianize_digits(
                QStringLiteral("لغو شد — %1 از %2 عکس در فایل آمد.").arg(pages).arg(a.inputs.size())));
            return EXIT_BAD_INPUT;
        }
    } else if (a.op == QLatin1String("compress")) {
        allow_only(a, {"-o", "--output", "--level", "--mode", "--gray"});
        const QString in = one_input(a);
        if (a.level < 0 || a.level > 3)
            throw UsageError(QStringLiteral("سطح فشرده\u200cسازی باید ۰ تا ۳ باشد."));
        // Entry 0 is used for "smart" or no --mode at all, and entry 1 for "raster". Any other
        // word is a usage error.
        QString mode = PDF_COMPRESS_MODES().at(0);
        if (a.mode == QLatin1String("raster"))
            mode = PDF_COMPRESS_MODES().at(1);
        else if (!a.mode.isEmpty() && a.mode != QLatin1String("smart"))
            throw UsageError(QStringLiteral("روش ناشناخته: «%1» (smart یا raster)").arg(quote_input(a.mode)));
        CompressResult r;
        // The writer fills `r` as a side effect. The sizes are printed after the file is in place,
        // including after a forced replace.
        const QString written = write_output(a, {in}, [&](const QString& target) {
            r = compress_pdf(in, target, a.level, mode, a.gray, callbacks);
            return target;
        });
        end_progress_line();
        write_out(
            written + QLatin1Char('\n') +
            persianize_digits(QStringLiteral("اندازه از %1 به %2 بایت رسید\n").arg(r.size_before).arg(r.size_after)));
    } else if (a.op == QLatin1String("merge")) {
        allow_only(a, {"-o", "--output"});
        print_paths({write_output(a, a.inputs, [&](const QString& t) { return merge_pdfs(a.inputs, t, callbacks); })});
    } else if (a.op == QLatin1String("extract") || a.op == QLatin1String("remove")) {
        allow_only(a, {"-o", "--output", "--pages"});
        const QString in = one_input(a);
        if (a.pages.isEmpty())
            throw UsageError(QStringLiteral("صفحه\u200cها را با --pages بدهید."));
        const QList<int> pages = pages_of(in, a.pages, PdfUse::edit);
        print_paths({write_output(a, {in}, [&](const QString& t) {
            // One call serves both operations. The last argument is true only for remove, which
            // flips the page list from pages kept to pages dropped.
            return extract_pdf_pages(in, pages, t, a.op == QLatin1String("remove"));
        })});
    } else if (a.op == QLatin1String("rotate")) {
        allow_only(a, {"-o", "--output", "--pages", "--angle"});
        const QString in = one_input(a);
        // The angle is validated only when given, so rotate uses the default 90 unless --angle is
        // passed.
        if (a.has_angle && a.angle != 90 && a.angle != 180 && a.angle != 270)
            throw UsageError(QStringLiteral("زاویه باید ۹۰، ۱۸۰ یا ۲۷۰ باشد."));
        const QList<int> pages = pages_of(in, a.pages, PdfUse::edit);
        print_paths({write_output(a, {in}, [&](const QString& t) { return rotate_pdf_pages(in, pages, a.angle, t); })});
    } else if (a.op == QLatin1String("from-word")) {
        allow_only(a, {"--out"});
        if (a.inputs.isEmpty())
            throw UsageError(QStringLiteral("فایل\u200cهای ورد را بدهید."));
        const QString out_dir = need_out_dir(a);
        // LibreOffice is looked for once before any file. Its absence is a single bad-input error,
        // not one error per file.
        if (find_libreoffice().isEmpty())
            throw UserError(libreoffice_install_hint());
        QStringList written;
        int failed = 0;
        // Files are converted one at a time, and each path is printed as soon as it is written.
        // Ctrl+C is checked between files, and PdfCancelled ends the loop inside one.
        for (const QString& in : a.inputs) {
            if (g_interrupted.load())
                break;
            try {
                written << word_to_pdf(in, out_dir, callbacks);
                print_paths({written.last()});
            } catch (const PdfCancelled&) {
                break;
            } catch (const UserError& e) {
                end_progress_line();
                write_err_line(QFileInfo(in).fileName() + QStringLiteral(": ") + e.message());
                ++failed;
            }
        }
        // Files neither written nor failed were never reached, which means a cancel. For example,
        // 5 inputs with 2 written and 1 failed gives 3 < 5, so "2 of 5" is reported.
        if (written.size() + failed < a.inputs.size()) {
            write_err_line(persianize_digits(
                QStringLiteral("لغو شد — %1 از %2 فایل تبدیل شد.").arg(written.size()).arg(a.inputs.size())));
            return EXIT_BAD_INPUT;
        }
        if (failed > 0)
            return EXIT_BAD_INPUT;
    } else if (a.op == QLatin1String("split")) {
        allow_only(a, {"--out", "--every"});
        if (a.every < 1)
            throw UsageError(QStringLiteral("--every باید دست\u200cکم ۱ باشد."));
        print_paths(split_pdf_to_files(one_input(a), need_out_dir(a, true), a.every, callbacks));
    } else if (a.op == QLatin1String("text")) {
        allow_only(a, {"-o", "--output", "--pages"});
        const QString in = one_input(a);
        // Without --pages an empty list is passed and the page count is never read.
        const QList<int> pages = a.pages.isEmpty() ? QList<int>() : pages_of(in, a.pages, PdfUse::text);
        const QString text = pdf_extract_text(in, pages, callbacks);
        end_progress_line();
        // The flag is checked only after extraction has returned. Partial text is never printed or
        // saved.
        if (g_interrupted.load()) {
            write_err_line(QStringLiteral("لغو شد؛ متن کامل نیست و چیزی نوشته نشد."));
            return EXIT_BAD_INPUT;
        }
        if (a.output.isEmpty()) {
            write_out(text + QLatin1Char('\n'));
        } else {
            print_paths({write_output(a, {in}, [&](const QString& t) {
                // The file gets a byte order mark and the text as extracted. Only standard output
                // gets an added newline.
                write_text_file_with_bom(t, text);
                return t;
            })});
        }
    } else if (a.op == QLatin1String("protect")) {
        allow_only(a, {"-o", "--output", "--no-print", "--no-copy", "--owner-password"});
        const QString in = one_input(a);
        // A missing -o is caught before any password is prompted for or read from standard input.
        need_output(a);
        SecretInput secrets;
        QString user = secrets.next(QStringLiteral("رمز باز کردن فایل:"),
                                    QStringLiteral("رمز باید در خط اول ورودی استاندارد بیاید."));
        QString owner;
        if (a.owner_password)
            owner = secrets.next(QStringLiteral("رمز مالک:"), QStringLiteral("رمز مالک باید در خط دوم ورودی "
                                                                             "استاندارد بیاید."));
        QString written;
        // The passwords are wiped whether writing succeeds or throws. The exception is then
        // rethrown unchanged.
        try {
            written = write_output(
                a, {in}, [&](const QString& t) { return protect_pdf(in, t, user, owner, !a.no_print, !a.no_copy); });
        } catch (...) {
            user.fill(QChar(0));
            owner.fill(QChar(0));
            throw;
        }
        user.fill(QChar(0));
        owner.fill(QChar(0));
        print_paths({written});
    } else if (a.op == QLatin1String("unprotect")) {
        allow_only(a, {"-o", "--output"});
        const QString in = one_input(a);
        need_output(a);
        SecretInput secrets;
        QString password =
            secrets.next(QStringLiteral("رمز فعلی فایل:"), QStringLiteral("رمز باید در خط اول ورودی استاندارد بیاید."));
        QString written;
        try {
            written = write_output(a, {in}, [&](const QString& t) { return unprotect_pdf(in, t, password); });
        } catch (...) {
            password.fill(QChar(0));
            throw;
        }
        password.fill(QChar(0));
        print_paths({written});
    } else if (a.op == QLatin1String("watermark")) {
        allow_only(a,
                   {"-o", "--output", "--pages", "--text", "--position", "--size", "--angle", "--opacity", "--color"});
        const QString in = one_input(a);
        if (a.text.trimmed().isEmpty())
            throw UsageError(QStringLiteral("متن واترمارک را با --text بدهید."));
        QString position = PDF_WATERMARK_POSITIONS().at(0);
        if (!a.position.isEmpty()) {
            static const QStringList keys = {"center", "top", "bottom", "tile"};
            const int k = keys.indexOf(a.position.toLower());
            if (k < 0)
                throw UsageError(
                    QStringLiteral("جای ناشناخته: «%1» (center، top، bottom یا tile)").arg(quote_input(a.position)));
            position = PDF_WATERMARK_POSITIONS().at(k);
        }
        if (a.size < 16 || a.size > 300)
            throw UsageError(QStringLiteral("اندازه باید ۱۶ تا ۳۰۰ باشد."));
        if (a.opacity < 3 || a.opacity > 100)
            throw UsageError(QStringLiteral("شفافیت باید ۳ تا ۱۰۰ باشد."));
        // Without --color the watermark is medium grey.
        PdfRgb color{130, 130, 130};
        if (!a.color.isEmpty()) {
            const QString hex = a.color.startsWith(QLatin1Char('#')) ? a.color.mid(1) : a.color;
            bool ok = hex.size() == 6;
            // The '#' is optional. "#FF8800" parses to 0xFF8800, which splits into red 255, green
            // 136 and blue 0. Anything other than six hex digits is a usage error.
            const uint value = hex.toUInt(&ok, 16);
            if (!ok || hex.size() != 6)
                throw UsageError(QStringLiteral("رنگ باید به شکل #RRGGBB باشد: «%1»").arg(quote_input(a.color)));
            color = {int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)};
        }
        // Without --pages an empty list is passed and the page count is not read first.
        const QList<int> pages = a.pages.isEmpty() ? QList<int>() : pages_of(in, a.pages, PdfUse::edit);
        const double angle = a.has_angle ? a.wm_angle : 45;
        print_paths({write_output(a, {in}, [&](const QString& t) {
            return watermark_pdf(in, t, a.text, pages, angle, a.size, color, a.opacity, position, callbacks);
        })});
    }
    return 0;
}

} // namespace

int run_pdf(const QStringList& args) {
    // The same rule as the top-level help applies: no arguments prints this help with EXIT_USAGE,
    // while --help or -h succeeds.
    if (args.isEmpty() || ((args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")))) {
        write_out(pdf_help());
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    // The operation must be the first argument for its own help to be shown. parse later also
    // takes the first positional word as the operation.
    const Op* op = find_op(args.first());
    if (op && wants_help(args)) {
        write_out(op_help(*op));
        return 0;
    }
    if (!op)
        throw UsageError(
            QStringLiteral("کار ناشناخته: «%1». راهنما: tavindo-cli pdf --help").arg(quote_input(args.first())));
    // An error from any operation first clears a half-written progress line, so the error message
    // printed by main starts on a clean line.
    try {
        return run_op(parse(args));
    } catch (...) {
        end_progress_line();
        throw;
    }
}

} // namespace tavindo::cli
