/*
 * Standard I/O for the command line commands: UTF-8 output whose failed writes become a Persian
 * UserError, and input from standard input or a file read under a byte limit. read_all_input sends
 * both sources through read_bounded. read_text_input and read_stdin_lines then check the bytes as
 * strict UTF-8 and decode them, and read_stdin_lines wipes its raw copies because the input may
 * hold passwords. wants_help and take_option read the arguments; bad usage is thrown as
 * UsageError.
 */
#include "cli/cli_util.h"

#include "common/digits.h"
#include "common/system_errors.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "text/text_files.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <cerrno>
#include <cstdio>
#include <iostream>

namespace tavindo::cli {

void write_out_bytes(const QByteArray& bytes) {
    // A full disk, a closed pipe or /dev/full: the output is incomplete, and the command must not end as if
    // it had succeeded (an empty "backup" would look fine).
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (!written || std::fflush(stdout) != 0) {
        const int code = errno;
        // The stream's error flag is cleared so that a later write is not reported as failed
        // because of this one.
        std::clearerr(stdout);
        throw UserError(QStringLiteral("نوشتن در خروجی استاندارد ممکن نشد (%1)؛ خروجی کامل نیست.")
                            .arg(code != 0 ? system_error_text(code) : QStringLiteral("خطای ناشناخته")));
    }
}

void write_out(const QString& text) {
    write_out_bytes(text.toUtf8());
}

void write_err_line(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

namespace {

// Whole mebibytes rounded down, in Persian digits: the 64 MiB limit prints as ۶۴.
QString megabytes(qint64 limit) {
    return persianize_digits(QString::number(limit / (1024 * 1024)));
}

// Reads `device` to its end, refusing more than `limit` bytes.
QByteArray read_bounded(QIODevice& device, qint64 limit, const QString& what) {
    QByteArray bytes;
    // Reading in 64 KiB chunks lets the limit be checked before each append, so the buffer never
    // grows past `limit`.
    char chunk[65536];
    for (;;) {
        const qint64 n = device.read(chunk, sizeof chunk);
        if (n < 0)
            throw UserError(QStringLiteral("%1 خوانده نشد: %2").arg(what, system_reason_text(device.errorString())));
        if (n == 0)
            break;
        // The check comes before the append, so an input of exactly `limit` bytes is accepted and
        // one byte more is refused. What was read so far is zeroed before throwing, because it may
        // be secret input.
        if (bytes.size() + n > limit) {
            bytes.fill('\0');
            throw UserError(
                QStringLiteral("%1 بزرگ‌تر از حد %2 مگابایت است.").arg(what, megabytes(limit)));
        }
        bytes.append(chunk, int(n));
    }
    return bytes;
}

} // namespace

QByteArray read_all_input(const QString& path_or_empty, qint64 limit) {
    if (path_or_empty.isEmpty() || path_or_empty == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw UserError(QStringLiteral("ورودی استاندارد خوانده نشد."));
        return read_bounded(in, limit, QStringLiteral("ورودی استاندارد"));
    }
    const QString name = QStringLiteral("فایل «%1»").arg(ltr_isolate(quote_input(path_or_empty)));
    // A directory is refused with its own message before any open is tried.
    if (QFileInfo(path_or_empty).isDir())
        throw UserError(QStringLiteral("%1 پوشه است، نه فایل.").arg(name));
    QFile file(path_or_empty);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("%1 باز نشد: %2").arg(name, system_reason_text(file.errorString())));
    return read_bounded(file, limit, name);
}

QString read_text_input(const QString& path_or_empty) {
    QByteArray bytes = read_all_input(path_or_empty);
    // A UTF-8 byte order mark is dropped before the validity check, so it never reaches the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Invalid UTF-8 is refused instead of being written back as damaged text.
    if (!is_strict_utf8(bytes))
        throw UserError(QStringLiteral("ورودی UTF-8 معتبر نیست."));
    // Input made only of NUL bytes is refused, but empty input passes and gives an empty string.
    if (!bytes.isEmpty() && bytes.count('\0') == bytes.size())
        throw UserError(QStringLiteral("ورودی متنی نیست (همهٔ بایت‌هایش صفر است)."));
    return QString::fromUtf8(bytes.constData(), bytes.size()); // not the overload that stops at NUL
}

QStringList read_stdin_lines(qint64 limit) {
    QByteArray bytes = read_all_input(QString(), limit);
    // Unlike read_text_input, no byte order mark is removed here; one would stay at the start of
    // the first line.
    if (!is_strict_utf8(bytes)) {
        bytes.fill('\0');
        throw UserError(QStringLiteral("ورودی استاندارد UTF-8 معتبر نیست؛ بایت‌های نامعتبر پذیرفته "
                                       "نمی‌شوند."));
    }
    QString all = QString::fromUtf8(bytes.constData(), bytes.size());
    // Standard input may carry passwords: wipe the raw copies once they are split.
    bytes.fill('\0');
    QStringList lines = all.split(QLatin1Char('\n'));
    // The joined text is zeroed too, so only the split lines keep the input.
    all.fill(QChar(0));
    // A final "\n" leaves an empty last element, which is dropped, so "a\nb\n" gives two lines.
    // Empty input splits into one empty element, which is also dropped, giving no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        // A trailing "\r" is removed from each line, so CRLF line ends read the same as "\n".
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool wants_help(const QStringList& args) {
    // A --help or -h anywhere wins, even one given as an option value or a file name.
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// For "--name value", the next argument is taken and i moves onto it, so the caller's increment
// skips it; "--name" as the last argument is a UsageError. For "--name=value", the rest after '='
// is taken, and "--name=" gives an empty value. "--namex" returns false and leaves i unchanged.
bool take_option(const QStringList& args, int& i, const QString& name, QString& value) {
    const QString& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("گزینه %1 مقدار می‌خواهد.").arg(name));
        value = args[++i];
        return true;
    }
    if (a.startsWith(name + QLatin1Char('='))) {
        value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace tavindo::cli
