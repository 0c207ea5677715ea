#pragma once
// The dialogs of the password vault: a new master password (with strength and generator) and one saved
// entry; and the runner that lets tests act on them instead of a modal loop.

#include "security/vault_entry.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QProgressBar;
class QPushButton;

namespace tavindo {

// Sets the bar to `score` (0..4) in the palette colour named by `roles[score]`, with rounded ends.
void show_strength_on_bar(QProgressBar* bar, int score, const QStringList& roles, int radius);

class NewMasterDialog : public QDialog {
    Q_OBJECT
public:
    NewMasterDialog(const QString& title, const QString& hint, QWidget* parent = nullptr);
    ~NewMasterDialog() override;

    QString password() const;
    void _generate_master();
    void _update_master_strength();
    // Accepts when the first field is long enough and both fields agree; otherwise warns and stays open.
    void _confirm_master();
    void _toggle_master_echo(bool show);

    QLabel* hint_label = nullptr;
    QLineEdit* password_edit = nullptr;
    QPushButton* generate_btn = nullptr;
    QProgressBar* strength_bar = nullptr;
    QLabel* strength_label = nullptr;
    QLineEdit* repeat_edit = nullptr;
    QCheckBox* show_check = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* ok_btn = nullptr;
};

class VaultEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit VaultEntryDialog(const VaultEntry& entry, QWidget* parent = nullptr);
    ~VaultEntryDialog() override;

    // The typed values: title, user name and note stripped, the password exactly as typed, created_at of
    // the given entry (now when that was 0).
    VaultEntry entry() const;

    QLineEdit* title_edit = nullptr;
    QLineEdit* username_edit = nullptr;
    QLineEdit* password_edit = nullptr;
    QPushButton* generate_btn = nullptr;
    QCheckBox* show_check = nullptr;
    QTextEdit* note_edit = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

private:
    double created_at_ = 0;
};

// Runs the dialog modally and returns whether it was accepted. In non-interactive mode (tests) the next
// queued driver acts on the dialog instead (clicks, typing); with none queued the dialog counts as
// cancelled. Each run is recorded in dialog_seams::shown() as kind "dialog" with the window title.
bool run_vault_dialog(QDialog& dialog);

namespace vault_dialog_seams {
void set_next_driver(std::function<void(QDialog&)> driver);
void reset();
} // namespace vault_dialog_seams

} // namespace tavindo
