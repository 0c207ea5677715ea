#pragma once
// A window stand-in for the security page tests: settings and the vault in a temporary folder, a host widget
// for the pages and their toasts, and helpers that answer the vault dialogs.

#include "app/app_events.h"
#include "app/services.h"
#include "app/widgets/dialogs.h"
#include "app/widgets/feedback.h"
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

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tavindo::test {

class FakeVaultApp : public AppServices {
public:
    FakeVaultApp()
        : settings_(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat),
          vault_(dir_.filePath(QStringLiteral("passwords.vault"))) {
        host_.resize(1000, 900);
        new QVBoxLayout(&host_);
    }
    QSettings& settings() override { return settings_; }
    AppEvents& events() override { return events_; }
    PasswordVault& vault() override { return vault_; }
    QWidget* window_widget() override { return &host_; }
    void set_status(const QString& text, int) override { status = text; }
    std::pair<ProgressPanel*, JobRunner*> _new_progress() override { return {nullptr, nullptr}; }
    void _run_batch(JobRunner*, const QStringList&, BatchJob::Handler, QLabel*, std::function<QString(int, int)>,
                    const QString&, const QString&) override {}
    void _offer_open_folder(const QString&) override {}
    QString _default_output_dir() override { return dir_.path(); }
    void _remember_output_dir(const QString&) override {}
    PathRow* _make_output_row(const QString&) override { return nullptr; }
    void send_to_text_page(const QString&, const QString&) override {}
    void open_tool(int index) override { opened_tools.append(index); }

    template <typename Page> Page* host(Page* page) {
        host_.layout()->addWidget(page);
        host_.show();
        return page;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QString status;
    QList<int> opened_tools;

private:
    QTemporaryDir dir_;
    QSettings settings_;
    AppEvents events_;
    PasswordVault vault_;
    QWidget host_; // destroyed first: the pages never outlive the vault
};

inline const QString MASTER = QStringLiteral("correct-horse-7");

// The newest toast still showing: its text and kind (empty when there is none).
inline std::pair<QString, QString> last_toast() {
    const auto& active = Toast::active();
    if (active.isEmpty() || !active.last())
        return {};
    return {active.last()->text(), active.last()->kind()};
}

inline void reset_feedback() {
    Toast::dismiss_all();
    dialog_seams::reset();
    vault_dialog_seams::reset();
    QApplication::clipboard()->setText(QStringLiteral("<untouched>"));
}

inline QString clipboard_text() {
    return QApplication::clipboard()->text();
}

// Boxes of one kind recorded since the last reset.
inline QList<dialog_seams::Shown> shown_of(const QString& kind) {
    QList<dialog_seams::Shown> out;
    for (const auto& s : dialog_seams::shown())
        if (s.kind == kind)
            out.append(s);
    return out;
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
