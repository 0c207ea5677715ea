// tavindo-cli: the companion command line of Tavindo. Links the core libraries only.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/jobs.h"
#include "common/locations.h"
#include "common/system_errors.h"
#include "common/user_error.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstring>
#include <exception>
#include <memory>

namespace tavindo::cli {

// Each row pairs the group name typed as the first argument with a one-line Persian summary and
// the function that handles the rest of the arguments. The table's order is the order of the main
// help listing, and dispatch matches names exactly and case-sensitively.
static const CommandGroup GROUPS[] = {
    {"clean", "پاک‌سازی و یکدست‌سازی متن فارسی", run_clean},
    {"lines", "مرتب‌سازی، حذف تکراری‌ها و شماره‌گذاری خطوط", run_lines},
    {"replace", "پیدا کردن و جایگزینی (ساده، کلمه کامل، عبارت باقاعده)", run_replace},
    {"diff",
     "مقایسه دو متن کلمه‌به‌کلمه، خط‌به‌خط یا نویسه‌به‌نویسه",
     run_diff},
    {"count", "آمار متن: کلمات، نویسه‌ها، جمله‌ها و پرتکرارترین کلمات",
     run_count},
    {"date",
     "تبدیل تاریخ شمسی، میلادی و قمری، فاصله دو تاریخ، تبدیل تاریخ‌های داخل "
     "متن",
     run_date},
    {"words", "نوشتن عدد با حروف فارسی", run_words},
    {"number", "خواندن عدد از حروف فارسی", run_number},
    {"units", "تبدیل واحدها", run_units},
    {"analyze", "بررسی نشانه‌های نوشتار هوش مصنوعی در متن", run_analyze},
    {"finglish", "تبدیل فینگلیش (فارسی با حروف لاتین) به خط فارسی", run_finglish},
    {"password", "ساخت رمز عبور قوی", run_password},
    {"qr", "ساخت کد کیوآر از متن یا لینک", run_qr},
    {"letter",
     "نامه‌های اداری: فهرست قالب‌ها، ساخت نامه، یکدست‌سازی دفترچه "
     "نامه‌ها",
     run_letter},
    {"image", "تصویرها: تغییر نسبت ابعاد، اندازه، قالب، نور و رنگ، واترمارک و لوگو، کلاژ", run_image},
    {"vault", "گاوصندوق رمز: ساخت، فهرست، افزودن، حذف، تغییر رمز اصلی، خروجی CSV", run_vault},
    {"files", "مرتب‌سازی پوشه بر اساس نوع فایل و تغییر نام گروهی", run_files},
    {"pdf",
     "پی‌دی‌اف: به عکس، از عکس، فشرده‌سازی، ادغام، صفحه‌ها، تقسیم، متن، رمز، "
     "واترمارک",
     run_pdf},
    {"ocr", "خواندن متن فارسی از عکس و اسکن؛ متن، یا پی‌دی‌اف قابل جست‌وجو", run_ocr},
    {"spell", "غلط‌یابی املای فارسی: واژه‌های نادرست با جا و پیشنهاد اصلاح", run_spell},
};

// Derives the count from the array's size, so adding a row to GROUPS needs no other change. With
// the twenty rows shown, count becomes 20.
const CommandGroup* command_groups(int* count) {
    *count = int(sizeof(GROUPS) / sizeof(GROUPS[0]));
    return GROUPS;
}

// Builds the top-level help from the same table that dispatch searches, so every listed group is
// one that can actually run.
static QString main_help() {
    QString text = QStringLiteral("ابزار خط فرمان تاویندو\n\n"
                                  "استفاده: tavindo-cli <group> [<action>] [options] [inputs]\n\n"
                                  "گروه‌ها:\n");
    int count = 0;
    const CommandGroup* groups = command_groups(&count);
    // leftJustified(10) pads each name to ten characters so the summaries line up in one column.
    // For example, "qr" gets eight trailing spaces, while a ten-character name would get none.
    for (int i = 0; i < count; ++i)
        text +=
            QStringLiteral("  %1  %2\n")
                .arg(QString::fromLatin1(groups[i].name).leftJustified(10), QString::fromUtf8(groups[i].summary_utf8));
    text += QStringLiteral("\nگزینه‌ها:\n  --help     این راهنما (در هر گروه هم هست)\n"
                           "  --version  نسخه برنامه\n\n"
                           "خروج: ۰ موفق، ۱ ورودی نادرست، ۲ استفاده نادرست\n");
    return text;
}

// Only the first argument is looked at here. A "--help" placed after a group name is passed to
// that group, which prints its own help.
static int dispatch(const QStringList& args) {
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        write_out(main_help());
        // A bare invocation with no arguments still prints help, but it counts as a usage error.
        // An explicit --help or -h succeeds.
        return args.isEmpty() ? EXIT_USAGE : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        write_out(QStringLiteral("tavindo-cli %1\n").arg(QLatin1String(APP_VERSION_ASCII)));
        return 0;
    }
    int count = 0;
    const CommandGroup* groups = command_groups(&count);
    // The group receives the arguments without its own name, so each group parses its action and
    // options from index 0.
    for (int i = 0; i < count; ++i) {
        if (args.first() == QLatin1String(groups[i].name))
            return groups[i].run(args.mid(1));
    }
    // An unknown group is not handled here. It is thrown as a UsageError and becomes an error line
    // and EXIT_USAGE in main.
    throw UsageError(QStringLiteral("گروه ناشناخته: «%1». فهرست گروه‌ها: tavindo-cli --help")
                         .arg(quote_input(args.first())));
}

} // namespace tavindo::cli

// Qt's own warnings (platform plugin, runtime folder) are noise on a command line's standard error.
static void quiet_qt_warnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Installed only for the groups that start a GUI application. Debug, info and warning messages
    // are dropped, and only critical and fatal ones reach standard error.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        tavindo::cli::write_err_line(message);
}

int main(int argc, char** argv) {
    tavindo::limit_memory_arenas();
    // A reader that closes the pipe early makes the write fail (EPIPE), reported in Persian with exit 1,
    // instead of ending the program silently by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Text drawn on pictures and PDF pages needs the platform font database: those groups run a windowless
    // QGuiApplication on the offscreen platform.
    const bool gui = argc > 1 && (std::strcmp(argv[1], "pdf") == 0 || std::strcmp(argv[1], "image") == 0 ||
                                  std::strcmp(argv[1], "letter") == 0);
    // The platform is forced only when the user has not set QT_QPA_PLATFORM. This lets the GUI
    // groups run without a display while keeping an explicit choice.
    if (gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quiet_qt_warnings);
    }
    // The group decides which application class is built, so the decision must be made from the
    // raw argv before Qt exists. The unique_ptr destroys the application when main returns, after
    // dispatch has finished.
    std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    // These names must be set before dispatch, because any Qt standard location or settings path a
    // command uses is derived from them.
    QCoreApplication::setOrganizationName(tavindo::APP_ORG);
    QCoreApplication::setApplicationName(tavindo::APP_NAME);
    using namespace tavindo::cli;
    try {
        // QCoreApplication::arguments() needs the application object created above. mid(1) drops
        // the program's own path.
        return dispatch(QCoreApplication::arguments().mid(1));
    } catch (const UsageError& e) {
        write_err_line(e.message());
        return EXIT_USAGE;
    } catch (const tavindo::UserError& e) {
        write_err_line(e.message());
        return EXIT_BAD_INPUT;
    } catch (const std::exception& e) {
        write_err_line(tavindo::unexpected_error_text(e));
        return EXIT_BAD_INPUT;
    }
}
