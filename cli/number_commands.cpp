// tavindo-cli words / number: numbers to Persian words and Persian words back to numbers.
#include "cli/cli_util.h"
#include "cli/commands.h"
#include "common/user_error.h"
#include "persian/number_words.h"

#include <functional>

namespace tavindo::cli {

namespace {

// The help text is shown when wants_help matches. The options it describes are parsed by run_words
// below.
const QString WORDS_HELP =
    QStringLiteral("نوشتن عدد با حروف فارسی\n\n"
                   "استفاده: tavindo-cli words [--unit TEXT] NUMBER...\n"
                   "  هر آرگومان یک عدد است (رقم فارسی، عربی یا انگلیسی، جداکننده هزارگان، علامت و اعشار)؛\n"
                   "  حروف هر عدد در یک سطر نوشته می‌شود. «-» یعنی عددها از ورودی استاندارد، هر "
                   "سطر "
                   "یکی.\n"
                   "  --unit TEXT  واحدی که پس از حروف می‌آید (مثل تومان)\n"
                   "  عدد نادرست: سطر «خطا: …» و در پایان کد خروج ۱.\n");

const QString NUMBER_HELP =
    QStringLiteral("خواندن عدد از حروف فارسی\n\n"
                   "استفاده: tavindo-cli number WORDS...\n"
                   "  هر آرگومان یک عدد به حروف است (مثل «بیست و پنج میلیون»)؛ مقدار آن با رقم انگلیسی و بدون\n"
                   "  جداکننده در یک سطر نوشته می‌شود (اعشار با «.»). «-» یعنی ورودی استاندارد، هر "
                   "سطر "
                   "یکی.\n"
                   "  عبارت نادرست: سطر «خطا: …» و در پایان کد خروج ۱.\n");

// Runs `convert` on every input (an argument, or each line of standard input for "-"), one result per line.
int run_per_line(const QStringList& inputs, const std::function<QString(const QString&)>& convert) {
    // A bad item does not stop the run. It is reported in place, and `failed` turns the final exit
    // code into EXIT_BAD_INPUT after every item has been printed.
    bool failed = false;
    QByteArray out;
    for (const QString& arg : inputs) {
        // "-" expands to every line of standard input. Any other argument is one item, so
        // arguments and standard input can be mixed in one call.
        const QStringList items = arg == QLatin1String("-") ? read_stdin_lines() : QStringList{arg};
        for (const QString& item : items) {
            try {
                out += convert(item).toUtf8();
            } catch (const UserError& e) {
                failed = true;
                out += QStringLiteral("خطا: %1").arg(e.message()).toUtf8();
            }
            out += '\n';
            // Output is flushed once the buffer passes 65,536 bytes (1 << 16). This keeps memory
            // bounded when standard input holds many lines, while keeping writes large.
            if (out.size() > (1 << 16)) {
                write_out_bytes(out);
                out.clear();
            }
        }
    }
    // The remaining bytes are written even when the buffer is empty. This happens only when the
    // last flush landed exactly on the final item.
    write_out_bytes(out);
    return failed ? EXIT_BAD_INPUT : 0;
}

} // namespace

int run_words(const QStringList& args) {
    if (wants_help(args)) {
        write_out(WORDS_HELP);
        return 0;
    }
    QString unit;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        // When take_option matches, the value of --unit lands in `unit`. A later --unit replaces
        // an earlier one.
        if (take_option(args, i, QStringLiteral("--unit"), unit))
            continue;
        // Only words starting with "--" are rejected, so "-" (standard input) and negative numbers
        // such as "-5" pass through as inputs.
        if (args[i].startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(args[i])));
        inputs << args[i];
    }
    if (inputs.isEmpty())
        throw UsageError(QStringLiteral("دست‌کم یک عدد بدهید (یا «-» برای ورودی استاندارد). راهنما: "
                                        "tavindo-cli "
                                        "words --help"));
    // The lambda captures `unit` by reference. That is valid because run_per_line finishes before
    // run_words returns, and the unit is trimmed again for each item.
    return run_per_line(inputs, [&unit](const QString& text) { return number_to_persian_words(text, unit.trimmed()); });
}

int run_number(const QStringList& args) {
    if (wants_help(args)) {
        write_out(NUMBER_HELP);
        return 0;
    }
    QStringList inputs;
    // number takes no options at all, so any "--" word is a usage error. This includes --unit,
    // which belongs only to words.
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("گزینه ناشناخته: «%1»").arg(quote_input(arg)));
        inputs << arg;
    }
    if (inputs.isEmpty())
        throw UsageError(QStringLiteral("دست‌کم یک عدد به حروف بدهید (یا «-» برای ورودی استاندارد). "
                                        "راهنما: "
                                        "tavindo-cli number --help"));
    // to_plain_text gives the value as the help describes it: Latin digits with no separators.
    return run_per_line(inputs, [](const QString& text) { return persian_words_to_number(text).to_plain_text(); });
}

} // namespace tavindo::cli
