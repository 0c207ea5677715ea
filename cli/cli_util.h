#pragma once
// Small shared pieces of the companion command line.

#include "common/unicode.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tavindo::cli {

// Bad usage (unknown option, missing argument): one Persian line on standard error, exit 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

constexpr int EXIT_BAD_INPUT = 1;
constexpr int EXIT_USAGE = 2;

// UTF-8 to standard output exactly as given (no newline added).
void write_out(const QString& text);
void write_out_bytes(const QByteArray& bytes);
// One line on standard error (a newline is added).
void write_err_line(const QString& text);

// The largest input read from standard input or a file: 64 MiB. Past it the command stops with a Persian
// error (never an endless read into memory).
constexpr qint64 CLI_MAX_INPUT_BYTES = qint64(64) * 1024 * 1024;
// The largest standard input that carries secrets (vault master passwords and entries): 1 MiB.
constexpr qint64 CLI_MAX_SECRET_INPUT_BYTES = qint64(1024) * 1024;

// Whole standard input, or the whole file (UTF-8 bytes), at most `limit` bytes; a file that cannot be read
// or is larger is a UserError.
QByteArray read_all_input(const QString& path_or_empty, qint64 limit = CLI_MAX_INPUT_BYTES);
// Whole standard input or file as text: strict UTF-8 (invalid bytes are a UserError), a leading BOM dropped.
QString read_text_input(const QString& path_or_empty);
// Standard input as lines (trailing "\r" dropped, the final empty line after a last "\n" skipped); at most
// `limit` bytes of strict UTF-8 (the lines are taken as exact bytes: anything else is refused).
QStringList read_stdin_lines(qint64 limit = CLI_MAX_INPUT_BYTES);

// A piece of the user's input quoted in an error line: tavindo::quote_input (common/unicode.h).
using tavindo::quote_input;

bool wants_help(const QStringList& args);

// Takes the value of an option at args[i] ("--name value" or "--name=value"), advancing i.
// Returns false when args[i] is not that option.
bool take_option(const QStringList& args, int& i, const QString& name, QString& value);

} // namespace tavindo::cli
