#pragma once
// The password vault tool: unlock, list, search, add, edit, copy and delete saved passwords; change the
// master password; back up, restore and export the vault.

#include "security/vault_entry.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tavindo {

class AppServices;
class VaultSession;

class PasswordVaultToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PasswordVaultToolPage(AppServices& app, QWidget* parent = nullptr);

    VaultSession& session() { return session_; }

    // Shared with the password generator page through the session.
    bool _ensure_vault_unlocked();
    std::optional<VaultEntry> _prompt_vault_entry(const VaultEntry& entry);
    void _copy_secret_to_clipboard(const QString& secret, const QString& message);
    void _touch_vault_activity();
    void _auto_lock_vault(const QString& reason);

    // The index in the vault's list of the entry on the current row; -1 when none.
    int _selected_vault_index() const;

public slots:
    void _sync_vault_status();
    void _refresh_vault_table();
    void _unlock_vault_clicked();
    void _lock_vault();
    void _change_vault_master();
    void _add_vault_entry();
    void _edit_vault_entry();
    void _copy_vault_password();
    void _delete_vault_entry();
    void _backup_vault_file();
    void _restore_vault_file();
    void _export_vault_csv();

public:
    QLabel* vault_status_label = nullptr;
    QPushButton* vault_unlock_btn = nullptr;
    QPushButton* vault_lock_btn = nullptr;
    QPushButton* vault_master_btn = nullptr;
    QComboBox* vault_lock_combo = nullptr;
    QPushButton* vault_backup_btn = nullptr;
    QPushButton* vault_restore_btn = nullptr;
    QPushButton* vault_export_btn = nullptr;
    QLineEdit* vault_search = nullptr;
    QTableWidget* vault_table = nullptr;
    QLabel* vault_empty = nullptr; // the line shown while the table is empty
    QCheckBox* vault_show_check = nullptr;
    QPushButton* vault_add_btn = nullptr;
    QPushButton* vault_edit_btn = nullptr;
    QPushButton* vault_copy_btn = nullptr;
    QPushButton* vault_delete_btn = nullptr;
    QTimer* _vault_show_timer = nullptr; // interval shortened by tests

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _on_vault_state_changed();
    // Each button enabled only when it can act in the vault's state (none, locked, open; a row chosen).
    void _sync_vault_buttons();
    void _on_vault_show_toggled(bool checked);
    void _on_vault_show_timeout();
    void _on_vault_lock_combo_changed(int index);
    void _sync_lock_combo();
    void _clear_vault_table();
    // The selected entry's index when the vault is open and a row is selected; otherwise the warning toast.
    std::optional<int> _require_selected_entry();
    QString _proposed_output_path(const QString& file_name);

    AppServices& app_;
    VaultSession& session_;
};

QWidget* create_password_vault_tool(AppServices& app);

} // namespace tavindo
