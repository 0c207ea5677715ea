#pragma once
// The security page tests' window: the shared fake window (settings and data in a temporary folder) with its
// vault, and helpers that answer the vault dialogs.

#include "security/pages/vault_session.h"
#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"
#include "security/pages/vault_dialogs.h"
#include "security/password_vault.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <ostream>

namespace tavindo::test {

// The fake window with the window's one vault (in the fake's data folder).
class FakeVaultApp : public FakeApp {
public:
    PasswordVault& vault() { return VaultSession::of(*this).vault(); }
};

inline const QString MASTER = QStringLiteral("correct-horse-7");


inline void reset_vault_feedback() {
    reset_feedback();
    vault_dialog_seams::reset();
}



// The next new-master dialog gets `password` (and `repeat`, by default the same) and is confirmed.
inline void answer_new_master(const QString& password, const QString& repeat = QString()) {
    vault_dialog_seams::set_next_driver([password, repeat](QDialog& d) {
        auto& dialog = dynamic_cast<NewMasterDialog&>(d);
        dialog.password_edit->setText(password);
        dialog.repeat_edit->setText(repeat.isNull() ? password : repeat);
        dialog.ok_btn->click();
    });
}

// The next entry dialog gets these values and is saved.
inline void answer_entry(const QString& title, const QString& username, const QString& password,
                         const QString& note = QString()) {
    vault_dialog_seams::set_next_driver([=](QDialog& d) {
        auto& dialog = dynamic_cast<VaultEntryDialog&>(d);
        dialog.title_edit->setText(title);
        dialog.username_edit->setText(username);
        dialog.password_edit->setText(password);
        dialog.note_edit->setPlainText(note);
        dialog.save_btn->click();
    });
}

// A vault file at `path` under `master` holding `entries`, left locked.
inline void write_vault(const QString& path, const QString& master, const QList<VaultEntry>& entries) {
    PasswordVault v(path);
    v.create(master);
    v.entries = entries;
    v.save();
}

inline VaultEntry make_entry(const QString& title, const QString& username, const QString& password,
                             const QString& note = QString()) {
    VaultEntry e;
    e.title = title;
    e.username = username;
    e.password = password;
    e.note = note;
    return e;
}

} // namespace tavindo::test
