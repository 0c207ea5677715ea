#pragma once
// Small shared pieces of the companion command line.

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

// Whole standard input, or the whole file (UTF-8 bytes); a file that cannot be read is a UserError.
QByteArray read_all_input(const QString& path_or_empty);
// Whole standard input or file as text: strict UTF-8 (invalid bytes are a UserError), a leading BOM dropped.
QString read_text_input(const QString& path_or_empty);
// Standard input as lines (trailing "\r" dropped, the final empty line after a last "\n" skipped).
QStringList read_stdin_lines();

bool wants_help(const QStringList& args);

// Takes the value of an option at args[i] ("--name value" or "--name=value"), advancing i.
// Returns false when args[i] is not that option.
bool take_option(const QStringList& args, int& i, const QString& name, QString& value);

} // namespace tavindo::cli
