/*
 * Decides whether the settings file at a path can be handed to QSettings, and moves it aside when
 * it cannot. check_settings_file first looks at the name itself with lstat, so a link is refused
 * without being followed. It then reads the file through read_store_file, which refuses anything
 * that is not a regular file or is over the size limit. Finally settings_text_is_sound checks the
 * text line by line. Any problem leads to set_aside_damaged and a Persian notice that names the
 * file, the reason, and whether the move succeeded.
 */
#include "common/settings_file.h"

#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_file.h"
#include "common/unicode.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QTextCodec>
#include <sys/stat.h>

namespace tavindo {

namespace {

bool valid_utf8(const QByteArray& bytes) {
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // Both counters must be zero: invalidChars catches a bad byte sequence, and remainingChars
    // catches a multi-byte character cut off at the end of the text.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// A value QSettings writes in its own notation must close: "@ByteArray(...)", "@Variant(...)", "@Rect(...)".
bool value_is_sound(const QByteArray& value) {
    const QByteArray v = value.trimmed();
    // Only a value starting with a single '@' uses QSettings notation; "@@" is an escaped at sign,
    // and plain text needs no check.
    if (!v.startsWith('@') || v.startsWith("@@"))
        return true;
    const int open = v.indexOf('(');
    // open > 1 requires a type name between '@' and '(': "@Rect(1 2 3 4)" passes, "@(x)" fails,
    // and "@Foo" with no parenthesis gives -1 and fails.
    return open > 1 && v.endsWith(')');
}

} // namespace

QString settings_file_path() {
    // The folder QSettings itself uses on this system.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(APP_ORG + QLatin1Char('/') + APP_NAME + QStringLiteral(".conf"));
}

bool settings_text_is_sound(const QByteArray& text) {
    // An empty file holds nothing to misread; QSettings simply starts with no values.
    if (text.isEmpty())
        return true;
    if (!text.endsWith('\n')) // QSettings ends every line: a file cut short ends inside one
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tab, CR and LF are the only control bytes a text line may hold; any other C0 byte or DEL
        // marks binary content.
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t')
            return false;
        if (u == 0x7F)
            return false;
    }
    if (!valid_utf8(text))
        return false;
    // The final '\n' leaves an empty last piece, which the empty-line skip below ignores.
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The size check refuses "[]", a section with no name.
            if (!line.endsWith(']') || line.size() < 3)
                return false;
            continue;
        }
        const int eq = line.indexOf('=');
        // eq is -1 when the line has no '=', and 0 when it starts with one; both are refused.
        if (eq <= 0 || line.left(eq).trimmed().isEmpty())
            return false;
        if (!value_is_sound(line.mid(eq + 1)))
            return false;
    }
    return true;
}

SettingsFileCheck check_settings_file(const QString& path) {
    SettingsFileCheck check;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return check; // missing (or its folder unreadable: QSettings then starts empty and reports nothing)
    QString problem;
    if (S_ISLNK(st.st_mode)) {
        problem = QStringLiteral("پیوندی به فایل دیگری است و برنامه تنظیمات را در فایلی که پیوند به آن می‌رسد "
                                 "نمی‌نویسد");
    } else {
        // The lstat above has already refused a link, so this read sees the file itself. Missing
        // here means the file vanished between the two calls.
        const StoreRead read = read_store_file(path);
        if (read.missing())
            return check;
        if (!read.ok())
            problem = read.problem;
        else if (!settings_text_is_sound(read.bytes))
            problem = QStringLiteral("متن آن خراب است");
    }
    if (problem.isEmpty())
        return check;
    // Returns an empty path when the rename failed, which selects the first notice below.
    check.set_aside_path = set_aside_damaged(path);
    const QString shown = QStringLiteral("«") + ltr_isolate(QDir::toNativeSeparators(path)) + QStringLiteral("»");
    if (check.set_aside_path.isEmpty()) {
        check.notice = QStringLiteral("فایل تنظیمات %1 به کار نمی‌آید (%2) و کنار گذاشته هم نشد؛ تنظیمات این اجرا "
                                      "ذخیره نمی‌شوند.")
                           .arg(shown, problem);
    } else {
        check.notice = QStringLiteral("فایل تنظیمات %1 به کار نمی‌آید (%2). دست‌نخورده با نام «%3» کنار گذاشته "
                                      "شد و تنظیمات از پیش‌فرض‌ها شروع شدند.")
                           .arg(shown, problem, ltr_isolate(QDir::toNativeSeparators(check.set_aside_path)));
    }
    return check;
}

} // namespace tavindo
