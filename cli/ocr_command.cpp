// tavindo-cli ocr: text from scanned pages and photos. The text goes to standard output, or with -o into a
// text file (UTF-8 with BOM) or a searchable PDF. Progress on standard error when it is a terminal; Ctrl+C
// stops between pages.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/digits.h"
#include "common/output_files.h"
#include "common/system_errors.h"
#include "common/unicode.h"
#include "ocr/ocr.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tavindo::cli {

namespace {

// This flag is shared between the SIGINT handler and the OCR loop. It is atomic because it is
// written inside a signal handler and read by should_stop.
std::atomic<bool> g_stop{false};

// The handler only sets the flag. ocr_run stops when it next calls should_stop, which per the file
// header is between pages.
void on_interrupt(int) {
    g_stop.store(true);
}

// Progress uses carriage returns and escape codes, which only make sense on a terminal. Off Unix
// the answer is always false, so no progress is shown there.
bool stderr_is_terminal() {
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

QString help_text() {
    return QStringLiteral(
        "tavindo-cli ocr FILE… [--pages RANGE] [--lang fas|fas+eng] [--latin-digits] [-o OUT.txt|OUT.pdf] [--force]\n\n"
        "خواندن متن فارسی از عکس‌ها و اسکن‌ها (JPG، PNG، TIFF، … و پی‌دی‌اف "
        "اسکن‌شده).\n"
        "بی -o متن روی خروجی استاندارد می‌آید؛ صفحه‌ها با یک خط خالی از هم جدا "
        "می‌شوند.\n\n"
        "گزینه‌ها:\n"
        "  --pages RANGE       صفحه‌های پی‌دی‌اف‌ها، مثل 1-3,5 یا «فرد» (پیش‌فرض: "
        "همه)\n"
        "  --lang fas|fas+eng  زبان متن: فارسی (پیش‌فرض) یا فارسی و انگلیسی\n"
        "  --latin-digits      رقم‌ها لاتین (پیش‌فرض: رقم فارسی)\n"
        "  -o, --output FILE   ‎.txt: متن (UTF-8)؛ ‎.pdf: پی‌دی‌اف قابل جست‌وجو با همان ظاهر "
        "صفحه‌ها\n"
        "  --force             جایگزینی فایل خروجی موجود (هرگز خود فایل ورودی)\n"
        "  --help              این راهنما\n\n"
        "خروج: ۰ موفق، ۱ ورودی نادرست، ۲ استفاده نادرست\n");
}

// The parsed command line. `pages` is passed unchanged to ocr_inputs, and an empty `output` means
// the text goes to standard output.
struct Args {
    QStringList inputs;
    QString pages, output;
    OcrOptions options;
    bool force = false;
};

// Options may appear before or after the files. The value-taking options are tested before the
// generic "-" check so that their values are not taken for unknown options.
Args parse(const QStringList& args) {
    Args a;
    for (int i = 0; i < args.size(); ++i) {
        QString value;
        const QString& arg = args[i];
        if (take_option(args, i, QStringLiteral("--pages"), value)) {
            a.pages = value;
        } else if (take_option(args, i, QStringLiteral("--lang"), value)) {
            const auto language = ocr_language_from_key(value);
            if (!language)
                throw UsageError(QStringLiteral("زبان ناشناخته: «%1»؛ fas یا fas+eng بدهید.").arg(quote_input(value)));
            a.options.language = *language;
        } else if (take_option(args, i, QStringLiteral("-o"), value) ||
                   take_option(args, i, QStringLiteral("--output"), value)) {
            a.output = value;
        } else if (arg == QLatin1String("--force")) {
            a.force = true;
        } else if (arg == QLatin1String("--latin-digits")) {
            a.options.latin_digits = true;
        } else if (arg == QLatin1String("--")) {
            a.inputs += args.mid(i + 1);
            break;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            throw UsageError(
                QStringLiteral("گزینه ناشناخته: «%1». راهنما: tavindo-cli ocr --help").arg(quote_input(arg)));
        } else {
            a.inputs.append(arg);
        }
    }
    if (a.inputs.isEmpty())
        throw UsageError(QStringLiteral(
            "فایل عکس یا پی‌دی‌اف را بدهید. راهنما: tavindo-cli ocr --help"));
    // The suffix check is case-insensitive, so "OUT.PDF" is accepted. run_ocr picks the PDF writer
    // with the same case-insensitive test.
    if (!a.output.isEmpty()) {
        const QString suffix = QFileInfo(a.output).suffix().toLower();
        if (suffix != QLatin1String("txt") && suffix != QLatin1String("pdf"))
            throw UsageError(QStringLiteral("پسوند فایل خروجی باید ‎.txt یا ‎.pdf باشد."));
    }
    return a;
}

// The path is wrapped in left-to-right isolation so that a Latin path reads correctly inside the
// right-to-left Persian message.
QString quoted(const QString& path) {
    return QStringLiteral("«") + ltr_isolate(quote_input(path)) + QStringLiteral("»");
}

// The output file's rules, checked before any page is read: never an input, never a folder or device, an
// existing file only with --force, its folder must exist.
void check_output(const Args& a) {
    // The checks run in a fixed order. The input clash and the folder or device check come before
    // the existence test, so those are refused even with --force.
    const QString given = a.output;
    ensure_not_input(given, a.inputs);
    ensure_regular_target(given);
    // QFileInfo::exists follows links and is false for a dangling symbolic link. isSymLink catches
    // that case, so a broken link still needs --force.
    const bool exists = QFileInfo::exists(given) || QFileInfo(given).isSymLink();
    if (exists && !a.force)
        throw UserError(QStringLiteral("فایل %1 از قبل هست؛ برای جایگزینی --force بدهید.").arg(quoted(given)));
    require_output_file_folder(given);
}

// Writes the single output file: a new name directly; an existing file (with --force) is written beside it
// under a fresh name and renamed over it (never over an input).
void write_output(const Args& a, const std::function<void(const QString&)>& write) {
    const QString given = a.output;
    // The rules are checked again because time has passed since run_ocr's early check. The OCR
    // itself may have taken minutes.
    check_output(a);
    const bool exists = QFileInfo::exists(given) || QFileInfo(given).isSymLink();
    if (!exists) {
        write(get_unique_path(given));
        return;
    }
    // resolve_write_target gives the file that is actually replaced. It is checked again as a
    // regular file and as a non-input, because a link could lead to a folder or to one of the
    // inputs.
    const QString target = resolve_write_target(given);
    ensure_regular_target(target);
    ensure_not_input(target, a.inputs);
    const QString fresh = get_unique_path(target);
    write(fresh);
    // The result is written completely under a fresh name first. Until rename succeeds, the
    // existing file stays untouched.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is saved before QFile::remove, which could change it, so the message reports the
        // rename's own failure. The partial fresh file is removed.
        const int code = errno;
        QFile::remove(fresh);
        throw UserError(QStringLiteral("فایل %1 جایگزین نشد: %2").arg(quoted(given), system_error_text(code)));
    }
}

// A page_number of zero or less marks a source without pages, such as a photo, so only the file
// name is given. Page 3 of scan.pdf becomes "صفحه ۳ از «scan.pdf»".
QString page_name(const OcrPage& page) {
    const QString name = QStringLiteral("«") + ltr_isolate(QFileInfo(page.source).fileName()) + QStringLiteral("»");
    if (page.page_number <= 0)
        return name;
    return persianize_digits(QStringLiteral("صفحه %1 از ").arg(page.page_number)) + name;
}

} // namespace

int run_ocr(const QStringList& args) {
    if (wants_help(args)) {
        write_out(help_text());
        return 0;
    }
    const Args a = parse(args);
    // Output problems are caught before the slow reading starts, so a bad -o fails at once instead
    // of after every page has been processed.
    if (!a.output.isEmpty())
        check_output(a);
    ocr_check_languages(a.options.language);
    const QList<OcrInput> inputs = ocr_inputs(a.inputs, a.pages);

    // The handler is installed only after all validation and input checks. A Ctrl+C before this
    // point still ends the program at once.
    std::signal(SIGINT, on_interrupt);
    PdfCallbacks callbacks;
    callbacks.should_stop = [] { return g_stop.load(); };
    const bool terminal = stderr_is_terminal();
    if (terminal) {
        // "\r\033[K" moves to the start of the line and clears it, so each update overwrites the
        // previous one. "12/40 …" is shown with Persian digits.
        callbacks.progress = [](int done, int total, const QString& text) {
            const QByteArray line =
                (persianize_digits(QStringLiteral("\r\033[K%1/%2 ").arg(done).arg(total)) + text).toUtf8();
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            std::fflush(stderr);
        };
    }
    const QList<OcrPage> pages = ocr_run(inputs, a.options, callbacks);
    // The progress line is cleared before any note or error, so those lines do not start in the
    // middle of the progress text.
    if (terminal) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    // After a cancel nothing is written, even though some pages were read. The pages already read
    // are counted in the message, and UserError makes the exit code 1.
    if (g_stop.load())
        throw UserError(persianize_digits(QStringLiteral("لغو شد؛ %1 صفحه از %2 خوانده شده بود و چیزی نوشته نشد.")
                                              .arg(pages.size())
                                              .arg(inputs.size())));
    // Notes go to standard error, one per page that has one. The recognised text on standard
    // output stays clean for piping.
    for (const OcrPage& page : pages)
        if (!page.note.isEmpty())
            write_err_line(page_name(page) + QStringLiteral(": ") + page.note);
    const QString text = ocr_document_text(pages);
    const bool pdf = a.output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // Empty text is an error for standard output and .txt, but not for a PDF. The searchable PDF
    // keeps the pages' appearance, so it is still worth writing.
    if (text.isEmpty() && !pdf)
        throw UserError(QStringLiteral("در هیچ صفحه‌ای متنی پیدا نشد."));
    if (a.output.isEmpty()) {
        write_out(text + QLatin1Char('\n'));
        return 0;
    }
    // The lambda decides the format, while write_output handles existence, --force and the rename.
    // ocr_write_searchable_pdf gets the page list, not the joined text.
    write_output(a, [&](const QString& path) {
        if (pdf)
            ocr_write_searchable_pdf(pages, path);
        else
            write_text_file_with_bom(path, text + QLatin1Char('\n'));
    });
    return 0;
}

} // namespace tavindo::cli
