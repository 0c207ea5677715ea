/*
 * Keeps the window's vault locked whenever it should be and routes every unlock, edit and copy
 * through one object. A VaultSession lives as a child of AppEvents and owns the PasswordVault, a
 * single-shot idle timer and a SecretClipboard. Window events lock the vault: leaving the toolbox,
 * minimising and closing. User activity restarts the idle timer only while the vault is open.
 * _ensure_vault_unlocked either creates the vault or asks for the master password, subject to the
 * throttle. State changes go through notify_state_changed or lock_silently, so the timer and the
 * pages stay in step, and lock_silently also rejects the dialog run_dialog has open.
 */
#include "security/pages/vault_session.h"

#include "kit/settings.h"
#include "kit/services.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "security/pages/secret_clipboard.h"
#include "security/pages/vault_dialogs.h"
#include "security/secure_memory.h"
#include "common/digits.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace tavindo {

// Listed in display order; 0 turns the idle lock off, matching the minutes <= 0 check in
// _touch_vault_activity.
const QVector<VaultLockChoice>& vault_lock_choices() {
    static const QVector<VaultLockChoice> choices = {
        {QStringLiteral("۱ دقیقه"), 1},
        {QStringLiteral("۵ دقیقه"), 5},
        {QStringLiteral("۱۵ دقیقه"), 15},
        {QStringLiteral("هرگز"), 0},
    };
    return choices;
}

// The static timer starts on the first call, so values count from then; only differences between
// readings, as used by the throttle, mean anything.
double monotonic_seconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Finds an existing direct child of the events object, or creates one parented to it. Later calls
// therefore return the same session, and Qt deletes it together with the events object.
VaultSession& VaultSession::of(AppServices& app) {
    AppEvents& events = app.events();
    if (auto* existing = events.findChild<VaultSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new VaultSession(app, &events);
}

VaultSession::VaultSession(AppServices& app, QObject* parent)
    : QObject(parent), app_(app),
      vault_(std::make_unique<PasswordVault>(QDir(app.data_dir()).filePath(QStringLiteral("passwords.vault")))) {
    idle_timer = new QTimer(this);
    idle_timer->setSingleShot(true);
    idle_timer->setTimerType(Qt::PreciseTimer); // a coarse timer this long would fire up to seconds late
    connect(idle_timer, &QTimer::timeout, this, [this] { _auto_lock_vault(QStringLiteral("بی‌کاری")); });
    clipboard = new SecretClipboard(this);

    AppEvents& events = app.events();
    connect(&events, &AppEvents::section_changed, this, [this](const QString& section) {
        if (section != SECTION_TOOLBOX)
            _auto_lock_vault(QStringLiteral("خروج از جعبه‌ابزار"));
    });
    connect(&events, &AppEvents::window_minimised, this,
            [this] { _auto_lock_vault(QStringLiteral("پنجره کوچک شد")); });
    // Activity never starts the timer while the vault is locked.
    connect(&events, &AppEvents::user_activity, this, [this] {
        if (vault().is_unlocked())
            _touch_vault_activity();
    });
    connect(&events, &AppEvents::closing, this, &VaultSession::_on_closing);
}

PasswordVault& VaultSession::vault() {
    return *vault_;
}

QWidget* VaultSession::dialog_parent() {
    return app_.window_widget();
}

int VaultSession::lock_minutes() {
    return read_vault_lock_minutes(app_.settings());
}

// Touching right after writing applies the new period at once: it restarts the timer at full
// length, and 0 stops it.
void VaultSession::set_lock_minutes(int minutes) {
    write_setting(app_.settings(), settings_keys::VAULT_LOCK_MINUTES, minutes);
    _touch_vault_activity();
}

// Example: 5 minutes × 60000 gives a 300000 ms timer. The product is computed in 64 bits and
// capped at INT_MAX because QTimer takes int milliseconds, so a huge setting waits about 24.8 days
// instead of overflowing.
void VaultSession::_touch_vault_activity() {
    const int minutes = lock_minutes();
    if (minutes <= 0 || !vault().is_unlocked())
        idle_timer->stop();
    else
        idle_timer->start(int(std::min<qint64>(qint64(minutes) * idle_ms_per_minute, std::numeric_limits<int>::max())));
}

void VaultSession::notify_state_changed() {
    _touch_vault_activity();
    emit state_changed();
}

// open_dialog_ is a QPointer, so it reads null once the dialog is gone. While the run lasts,
// lock_silently can reject the dialog, and run_vault_dialog then returns false.
bool VaultSession::run_dialog(QDialog& dialog) {
    open_dialog_ = &dialog;
    const bool accepted = run_vault_dialog(dialog);
    open_dialog_ = nullptr;
    return accepted;
}

std::optional<QString> VaultSession::_ask_new_master_password(const QString& title, const QString& hint) {
    NewMasterDialog dialog(title, hint, dialog_parent());
    if (!run_dialog(dialog))
        return std::nullopt;
    return dialog.password();
}

// Creating a vault needs the new-master dialog; opening one needs a throttle check before
// prompting. The master string is wiped on every exit path after it was obtained. A failed unlock
// records the failure with the injectable clock, and a success resets the throttle.
bool VaultSession::_ensure_vault_unlocked() {
    PasswordVault& v = vault();
    if (v.is_unlocked()) {
        _touch_vault_activity();
        return true;
    }
    QWidget* parent = dialog_parent();
    if (!v.exists()) {
        const QString hint = persianize_digits(
            QStringLiteral("یک رمز اصلی انتخاب کنید (حداقل %1 نویسه). همه رمزهای ذخیره‌شده فقط با همین رمز باز می‌شوند.")
                .arg(VAULT_MIN_MASTER_LENGTH));
        std::optional<QString> master = _ask_new_master_password(QStringLiteral("ساخت گاوصندوق"), hint);
        if (!master)
            return false;
        try {
            v.create(*master);
        } catch (const UserError& e) {
            wipe_string(*master);
            warn(parent, e.message());
            return false;
        }
        wipe_string(*master);
        Toast::show_message(parent, QStringLiteral("گاوصندوق ساخته شد"));
        notify_state_changed();
        return true;
    }
    const double now = clock();
    if (throttle.remaining(now) > 0) {
        warn(
            parent,
            persianize_digits(QStringLiteral("به دلیل چند تلاش ناموفق، %1 ثانیه دیگر می‌توانید رمز را دوباره وارد کنید.")
                                  .arg(throttle.seconds_to_show(now))),
            QStringLiteral("کمی صبر کنید"));
        return false;
    }
    bool ok = false;
    QString master =
        get_text_input(parent, QStringLiteral("باز کردن گاوصندوق"), QStringLiteral("رمز اصلی:"), QString(), &ok, true);
    // A cancelled prompt is not counted as a failed attempt.
    if (!ok)
        return false;
    try {
        v.unlock(master);
    } catch (const UserError& e) {
        wipe_string(master);
        throttle.record_failure(clock());
        warn(parent, e.message());
        return false;
    }
    wipe_string(master);
    throttle.reset();
    notify_state_changed();
    return true;
}

// An untitled result loses the whole edit: its password copy is wiped, a warning is shown, and
// nothing is returned.
std::optional<VaultEntry> VaultSession::_prompt_vault_entry(const VaultEntry& entry) {
    VaultEntryDialog dialog(entry, dialog_parent());
    if (!run_dialog(dialog))
        return std::nullopt;
    VaultEntry result = dialog.entry();
    if (result.title.isEmpty()) {
        wipe_string(result.password);
        warn(dialog_parent(), QStringLiteral("عنوان را وارد کنید."));
        return std::nullopt;
    }
    return result;
}

void VaultSession::_copy_secret_to_clipboard(const QString& secret, const QString& message) {
    clipboard->copy(secret);
    Toast::show_message(dialog_parent(),
                        persianize_digits(QStringLiteral("%1 — %2 ثانیه بعد از کلیپ‌بورد پاک می‌شود")
                                              .arg(message, QString::number(CLIPBOARD_CLEAR_SECONDS))));
}

// The open dialog is rejected first, so its run reports a cancel. locking is emitted before
// vault().lock() so views can drop their copies of entry texts before the lock wipes them.
// state_changed comes last, once the vault is locked and the timer stopped.
void VaultSession::lock_silently() {
    if (open_dialog_)
        open_dialog_->reject();
    emit locking();
    vault().lock();
    idle_timer->stop();
    emit state_changed();
}

void VaultSession::_auto_lock_vault(const QString& reason) {
    if (!vault().is_unlocked())
        return;
    lock_silently();
    Toast::show_message(dialog_parent(), QStringLiteral("گاوصندوق برای امنیت قفل شد (%1)").arg(reason),
                        Tone::Info);
}

// After a failed save the change stays only in memory. After a merged save, notify_state_changed
// makes the pages show the combined entries.
bool VaultSession::save_vault() {
    try {
        vault().save();
    } catch (const UserError& e) {
        warn(dialog_parent(), e.message());
        return false;
    }
    if (vault().last_save_merged()) {
        // Another window or the command line saved meanwhile: their entries were kept and ours added.
        Toast::show_message(dialog_parent(),
                            QStringLiteral("گاوصندوق در این فاصله جای دیگری هم تغییر کرده بود؛ هر دو تغییر نگه "
                                           "داشته شد."),
                            Tone::Info);
        notify_state_changed();
    }
    return true;
}

// The pending secret is cleared whether or not the vault is open; the vault is locked only if it
// is open.
void VaultSession::_on_closing() {
    clipboard->clear_pending();
    if (vault().is_unlocked())
        lock_silently();
}

} // namespace tavindo
