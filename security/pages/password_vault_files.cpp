// The vault page's file operations: backup, restore from a backup and the plain-text CSV export.
#include "security/pages/password_vault_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "security/pages/vault_session.h"
#include "security/password_vault.h"
#include "security/secure_memory.h"
#include "common/digits.h"
#include "text/text_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

namespace tavindo {

namespace {
// Formats with asprintf rather than the locale, so the date in proposed file names is always ASCII
// digits, zero padded, year first.
QString today_iso() {
    const QDate d = QDate::currentDate();
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}
} // namespace

// This is only a suggestion in the app's default output folder; the save dialog lets the user pick
// another path.
QString PasswordVaultToolPage::_proposed_output_path(const QString& file_name) {
    return QDir(app_._default_output_dir()).filePath(file_name);
}

void PasswordVaultToolPage::_backup_vault_file() {
    PasswordVault& vault = session_.vault();
    // A backup needs the vault file to exist, but the vault does not have to be unlocked.
    if (!vault.exists()) {
        Toast::show_message(this, QStringLiteral("هنوز گاوصندوقی ساخته نشده است"), Tone::Warn);
        return;
    }
    const QString target =
        get_save_file_name(this, QStringLiteral("ذخیره پشتیبان گاوصندوق"),
                           _proposed_output_path(QStringLiteral("passwords-backup-%1.vault").arg(today_iso())),
                           QStringLiteral("فایل گاوصندوق (*.vault)"));
    // An empty path means nothing was chosen, so nothing is written.
    if (target.isEmpty())
        return;
    try {
        vault.backup_to(target);
    } catch (const UserError& e) {
        warn(this, e.message());
        return;
    }
    Toast::show_message(this, QStringLiteral("پشتیبان ذخیره شد — با همان رمز اصلی باز می‌شود"));
}

void PasswordVaultToolPage::_restore_vault_file() {
    // Restoring runs in order: pick a file, ask for its master password, open it on the side to
    // test that password, confirm the replacement, and only then restore into the live vault.
    const QString source = get_open_file_name(this, QStringLiteral("انتخاب فایل پشتیبان"), app_._default_output_dir(),
                                              QStringLiteral("فایل گاوصندوق (*.vault);;همه فایل‌ها (*)"));
    if (source.isEmpty())
        return;
    bool ok = false;
    QString master = get_text_input(this, QStringLiteral("بازگرداندن پشتیبان"),
                                    QStringLiteral("رمز اصلی همین فایل پشتیبان:"), QString(), &ok, true);
    if (!ok)
        return;
    int count = 0;
    try {
        // A separate PasswordVault on the chosen file, so a wrong password or an unreadable file
        // fails before the live vault is touched. Its entry count feeds the confirmation text.
        PasswordVault backup(source);
        backup.unlock(master); // a wrong password here does not count towards the waiting time
        count = backup.entries.size();
    } catch (const UserError& e) {
        // From here on, the master password is wiped on every exit path.
        wipe_string(master);
        warn(this, e.message());
        return;
    }
    PasswordVault& vault = session_.vault();
    // Confirmation is asked only when a vault already exists; with none, the restore goes ahead
    // directly.
    if (vault.exists() &&
        !ask(this,
             persianize_digits(QStringLiteral("گاوصندوق فعلی با محتوای پشتیبان (%1 رمز) جایگزین می‌شود.\nاین کار "
                                              "به‌صورت خودکار قابل بازگشت نیست. ادامه می‌دهید؟")
                                   .arg(count)),
             QStringLiteral("تأیید بازگرداندن"))) {
        wipe_string(master);
        return;
    }
    try {
        // count becomes the number that restore_from reports, and that is the number shown in the
        // toast.
        count = vault.restore_from(source, master);
    } catch (const UserError& e) {
        wipe_string(master);
        session_.notify_state_changed(); // the vault is locked now
        warn(this, e.message());
        return;
    }
    wipe_string(master);
    // The selection is cleared before the table is rebuilt from the restored entries.
    vault_table->setCurrentItem(nullptr);
    session_.notify_state_changed();
    _refresh_vault_table();
    Toast::show_message(this, persianize_digits(QStringLiteral("%1 رمز بازگردانده شد").arg(count)));
}

void PasswordVaultToolPage::_export_vault_csv() {
    // Export needs the vault unlocked, and an empty vault is refused before any warning is shown.
    if (!_ensure_vault_unlocked())
        return;
    PasswordVault& vault = session_.vault();
    if (vault.entries.isEmpty()) {
        Toast::show_message(this, QStringLiteral("گاوصندوق خالی است"), Tone::Warn);
        return;
    }
    // The whole warning goes through persianize_digits, so the entry count appears in Persian
    // digits.
    const QString question = persianize_digits(
        QStringLiteral("⚠️ این فایل هر %1 رمز را «بدون هیچ رمزگذاری» و به‌صورت متن ساده ذخیره می‌کند. هر کسی "
                       "که "
                       "فایل "
                       "را "
                       "باز کند همه رمزها را می‌بیند.\n\nفقط برای انتقال به یک رمزدان دیگر بسازید و بعد از انتقال، فایل "
                       "را پاک کنید.\n\nادامه می‌دهید؟")
            .arg(vault.entries.size()));
    if (!ask(this, question, QStringLiteral("هشدار جدی")))
        return;
    const QString target = get_save_file_name(
        this, QStringLiteral("خروجی CSV رمزها"),
        _proposed_output_path(QStringLiteral("passwords-%1.csv").arg(today_iso())), QStringLiteral("فایل CSV (*.csv)"));
    // The lock state is checked again after the save dialog, so no export runs against a vault
    // that locked in the meantime.
    if (target.isEmpty() || !vault.is_unlocked())
        return;
    try {
        vault.export_csv(target);
    } catch (const UserError& e) {
        warn(this, e.message());
        return;
    }
    // Counts as vault activity only after the file has been written.
    _touch_vault_activity();
    Toast::show_message(this, QStringLiteral("فایل CSV ساخته شد — بعد از استفاده پاکش کنید"), Tone::Warn);
}

} // namespace tavindo
