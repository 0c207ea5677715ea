/*
 * Keeps one process-wide last input folder: remember_input_dir sets it and last_input_dir reads it
 * back with fallbacks. The file also opens folders through the desktop's URL handler, formats file
 * counts and byte sizes, and gates optional components. module_installed first asks checks
 * registered with set_module_check, then falls back to per-component results cached for the life
 * of the process. require_module shows an error box with the command from module_install_command
 * when a component is missing. offer_open_folder reuses the newest listed toast, so the job's
 * result toast gains the open-folder button and no second toast appears.
 */
#include "kit/widgets/files.h"

#include "kit/widgets/bidi_text.h"
#include "kit/widgets/feedback.h"

#include "common/digits.h"
#include "common/locations.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/module_checks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

namespace tavindo {

static QString& last_dir() {
    static QString dir; // _LAST_INPUT_DIR
    return dir;
}

QString last_input_dir(const QString& fallback) {
    const QString& dir = last_dir();
    // A remembered folder that no longer exists is skipped, not returned.
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        return dir;
    if (!fallback.isEmpty())
        return fallback;
    return DOWNLOADS();
}

void remember_input_dir(const QString& path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A file path yields its containing folder; a folder path yields itself, made absolute.
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // Only an existing folder is stored, so a path under a missing folder leaves the earlier value
    // in place.
    if (QFileInfo(dir).isDir())
        last_dir() = dir;
}

void offer_open_folder(QWidget* parent, const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    Toast* toast = nullptr;
    // The last entry may be a null QPointer for a toast already deleted; in that case a new toast
    // is shown instead.
    if (!Toast::active().isEmpty() && Toast::active().last())
        toast = Toast::active().last();
    if (!toast)
        toast = Toast::show_message(parent, QStringLiteral("خروجی در %1 است").arg(quoted_path(folder)), Tone::Info);
    // show_message returns nullptr without a parent, and then no button is added.
    if (toast)
        toast->add_action(QStringLiteral("📂 باز کردن پوشه"), [folder] { open_in_explorer(folder); });
}

void open_in_explorer(const QString& path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (QFileInfo(dir).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

QString _files_summary(const QStringList& paths) {
    if (paths.isEmpty())
        return QString();
    // A single path is returned unchanged; two or more give a count message.
    if (paths.size() == 1)
        return paths.first();
    return persianize_digits(QStringLiteral("%1 فایل انتخاب شد").arg(paths.size()));
}

QString human_size(qint64 byte_count) {
    static const char* const units[] = {"بایت", "کیلوبایت", "مگابایت", "گیگابایت", "ترابایت"};
    double value = double(byte_count);
    int unit = 0;
    // unit < 4 stops at the last unit, so a huge size stays in that unit with a value above 1024.
    // Example: 1536 bytes divides once to 1.5 at unit 1, which is formatted as "1.5" before the
    // digit and separator swap.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // Plain bytes keep their integer form with no decimal; larger units always show one decimal,
    // so exactly 1024 gives 1.0.
    const QString number = unit == 0 ? QString::number(byte_count) : QString::number(value, 'f', 1);
    // One decimal separator on every screen: the Persian one ("۱٫۵").
    return persianize_digits(number).replace(QLatin1Char('.'), QChar(0x066B)) + QLatin1Char(' ') +
           QString::fromUtf8(units[unit]);
}

namespace {
QHash<QString, std::function<bool()>>& module_checks() {
    static QHash<QString, std::function<bool()>> checks;
    return checks;
}
} // namespace

void set_module_check(const QString& component, std::function<bool()> check) {
    // insert replaces any earlier check registered for the same component.
    module_checks().insert(component, std::move(check));
}

bool module_installed(const QString& component) {
    const auto check = module_checks().constFind(component);
    if (check != module_checks().constEnd())
        return (*check)();
    // HEIF decoding depends on this machine's libheif: unknown until the program registers its check.
    if (component == QLatin1String("heif"))
        return false;
    // The first probe result for each component is kept for the rest of the process. A program
    // that appears on the PATH later is not noticed until restart.
    static QHash<QString, bool> cache;
    auto it = cache.constFind(component);
    if (it != cache.constEnd())
        return *it;
    bool present = true; // MuPDF, the QR encoder and shaping are built into this program
    // "word" counts as present when either executable is found on the PATH.
    if (component == QLatin1String("word"))
        present = !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
                  !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty();
    cache.insert(component, present);
    return present;
}

QString module_install_command(const QString& component) {
    static const QHash<QString, QString> commands = {
        {"mupdf", "sudo apt install libmupdf-dev"},
        {"qrcode", "sudo apt install libqrencode4"},
        {"word", "sudo apt install libreoffice-writer-nogui"},
        {"shaping", "sudo apt install libharfbuzz0b"},
        {"heif", "sudo apt install libheif1"},
    };
    // An unknown component gets the generic install command with its own name appended.
    return commands.value(component, QStringLiteral("sudo apt install ") + component);
}

bool require_module(QWidget* parent, const QString& component, const QString& display_name) {
    if (module_installed(component))
        return true;
    const QString text =
        QStringLiteral("❌ کتابخانه «%1» نصب نیست.\nبرای فعال شدن این ابزار دستور زیر را در خط فرمان اجرا کنید:\n\n%2")
            .arg(display_name, module_install_command(component));
    const QString title = QStringLiteral("کتابخانه یافت نشد");
    // After the box is shown, false tells the caller to stop.
    critical(parent, text, title);
    return false;
}

bool require_mupdf(QWidget* parent) {
    return require_module(parent, QStringLiteral("mupdf"), QStringLiteral("MuPDF"));
}

} // namespace tavindo
