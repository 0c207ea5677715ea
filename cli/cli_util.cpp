#include "cli/cli_util.h"

#include "common/user_error.h"

#include <QFile>
#include <cstdio>
#include <iostream>

namespace tavindo::cli {

void write_out_bytes(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void write_out(const QString& text) { write_out_bytes(text.toUtf8()); }

void write_err_line(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QByteArray read_all_input(const QString& path_or_empty) {
    if (path_or_empty.isEmpty() || path_or_empty == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw UserError(QStringLiteral("ورودی استاندارد خوانده نشد."));
        return in.readAll();
    }
    QFile file(path_or_empty);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("فایل «%1» باز نشد.").arg(path_or_empty));
    return file.readAll();
}

QString read_text_input(const QString& path_or_empty) {
    QByteArray bytes = read_all_input(path_or_empty);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size()); // not the overload that stops at NUL
    // Invalid UTF-8 comes back as U+FFFD: refuse it instead of writing damaged text.
    if (text.contains(QChar(QChar::ReplacementCharacter)) && text.toUtf8() != bytes)
        throw UserError(QStringLiteral("ورودی UTF-8 معتبر نیست."));
    return text;
}

QStringList read_stdin_lines() {
    QByteArray bytes = read_all_input(QString());
    QString all = QString::fromUtf8(bytes.constData(), bytes.size());
    // Standard input may carry passwords: wipe the raw copies once they are split.
    bytes.fill('\0');
    QStringList lines = all.split(QLatin1Char('\n'));
    all.fill(QChar(0));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool wants_help(const QStringList& args) {
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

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
