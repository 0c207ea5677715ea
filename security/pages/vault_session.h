#pragma once
// What the window keeps around its one password vault for the vault and password generator pages: the
// unlock flow with the waiting time after failures, the idle lock, the automatic locks, the entry and
// master-password dialogs and the clipboard guard for secrets. One per window, created on first use.

#include "security/password_vault.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QTimer;
class QWidget;

namespace tavindo {

class AppServices;
class SecretClipboard;

// Tool ids of the vault page and the password generator.
inline const QString VAULT_TOOL_ID = QStringLiteral("password_vault");
inline const QString PASSWORD_GENERATOR_TOOL_ID = QStringLiteral("password_generator");

constexpr int VAULT_SHOW_SECONDS = 30;

struct VaultLockChoice {
    QString label;
    int minutes; // 0: never
};
// "۱ دقیقه" 1, "۵ دقیقه" 5, "۱۵ دقیقه" 15, "هرگز" 0
const QVector<VaultLockChoice>& vault_lock_choices();

// Seconds of a monotonic clock (since its first use in this run).
double monotonic_seconds();

class VaultSession : public QObject {
    Q_OBJECT
public:
    // The window's session (kept as a child of its events object, so it lives as long as the window). It owns
    // the window's one vault, <data folder>/passwords.vault, and locks it when the window says the rail left
    // the toolbox, the window was minimised, another tool page is shown, the user was idle, or it closes.
    static VaultSession& of(AppServices& app);

    PasswordVault& vault();
    QWidget* dialog_parent();

    // Whether the vault is open afterwards; creates it (new master password) or asks for the master password,
    // respecting the waiting time after failed attempts.
    bool _ensure_vault_unlocked();
    // The entry dialog prefilled from `entry`; the edited record, or nothing when cancelled or untitled.
    std::optional<VaultEntry> _prompt_vault_entry(const VaultEntry& entry);
    // The new-master dialog; the chosen password (the caller wipes it) or nothing when cancelled.
    std::optional<QString> _ask_new_master_password(const QString& title, const QString& hint);
    // Copies with the clipboard guard and shows "{message} — ۳۰ ثانیه بعد از کلیپ‌بورد پاک می‌شود".
    void _copy_secret_to_clipboard(const QString& secret, const QString& message);
    // Restarts the idle timer (or stops it when the vault is locked or the idle lock is off).
    void _touch_vault_activity();
    // Locks an open vault with the toast naming `reason`; nothing when already locked.
    void _auto_lock_vault(const QString& reason);
    // Locks, stops the idle timer and closes an open vault dialog; no toast.
    void lock_silently();
    // Saves after a change of the entries; a failure is shown in a warning box (the change stays in memory).
    bool save_vault();
    // The vault was opened, locked, created or replaced outside the methods above: re-arms the timers and
    // tells the pages.
    void notify_state_changed();

    int lock_minutes();
    void set_lock_minutes(int minutes);

    // Runs a dialog of the vault modally (see run_vault_dialog); an automatic lock cancels it.
    bool run_dialog(QDialog& dialog);

    VaultUnlockThrottle throttle;
    std::function<double()> clock = monotonic_seconds; // seconds, monotonic (replaced by tests)
    int idle_ms_per_minute = 60000;                    // shortened by tests
    QTimer* idle_timer = nullptr;
    SecretClipboard* clipboard = nullptr;

signals:
    // The vault is about to lock: views drop their copies of entry texts first, so the lock can wipe them.
    void locking();
    // Opened, locked, created or replaced: the page shows the new state.
    void state_changed();
    // An entry was added outside the vault page and saved.
    void entries_changed();

private:
    VaultSession(AppServices& app, QObject* parent);
    void _on_closing();

    AppServices& app_;
    std::unique_ptr<PasswordVault> vault_;
    QPointer<QDialog> open_dialog_;
};

} // namespace tavindo
