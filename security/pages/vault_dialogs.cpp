/*
 * Builds the master-password and entry dialogs, and runs any vault dialog either modally or
 * through a queue of test drivers. Each dialog lays out its widgets in a right-to-left vertical
 * layout and wires its buttons and fields to its own slots. The widgets are public fields, so
 * callers and drivers can read or operate them directly. Both destructors overwrite their password
 * fields before the widgets are destroyed. In non-interactive mode each run takes exactly one
 * driver from a process-wide FIFO queue, so tests must queue drivers in the order the dialogs will
 * appear.
 */
#include "security/pages/vault_dialogs.h"

#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/kit.h"
#include "common/unicode.h"
#include "security/password_generator.h"
#include "security/password_vault.h"
#include "security/secure_memory.h"
#include "common/digits.h"
#include "text/text_clean.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <deque>

namespace tavindo {

namespace {

// Any name not listed falls back to primary. That includes the empty string that roles.value()
// returns for a missing index.
QString palette_role(const QString& role) {
    const Palette& p = THEME.p;
    if (role == QLatin1String("error"))
        return p.error;
    if (role == QLatin1String("warning"))
        return p.warning;
    if (role == QLatin1String("tertiary"))
        return p.tertiary;
    if (role == QLatin1String("success"))
        return p.success;
    return p.primary;
}

// Left-to-right direction keeps Latin passwords in their typed order inside the right-to-left
// dialogs.
QLineEdit* password_field() {
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setMinimumWidth(230);
    return edit;
}

// Overwrites what a line edit holds before the dialog goes away (best effort: Qt may keep other copies).
void wipe_field(QLineEdit* edit) {
    if (!edit)
        return;
    QString text = edit->text();
    edit->clear();
    wipe_string(text);
}

// A function-local static, so the queue is constructed on first use; the front driver serves the
// next non-interactive run.
std::deque<std::function<void(QDialog&)>>& drivers() {
    static std::deque<std::function<void(QDialog&)>> queue;
    return queue;
}

} // namespace

// The score is clamped before it indexes `roles`: a score of 7 becomes 4 and uses roles[4]. A list
// shorter than the score gives an empty role and therefore the primary colour. The same radius
// rounds both the chunk and the bar frame.
void show_strength_on_bar(QProgressBar* bar, int score, const QStringList& roles, int radius) {
    score = std::clamp(score, 0, 4);
    bar->setValue(score);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; border-radius: %2px; }"
                                      "QProgressBar { border-radius: %2px; }")
                           .arg(palette_role(roles.value(score)))
                           .arg(radius));
}

// ---------------------------------------------------------------------------------------------------------

NewMasterDialog::NewMasterDialog(const QString& title, const QString& hint, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    // The Persian labels and messages read right to left; password_field() overrides this for the
    // two entry fields.
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    hint_label = make_label(hint, QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    layout->addWidget(hint_label);
    password_edit = password_field();
    generate_btn = make_button(QStringLiteral("🎲 تولید رمز قوی"), ButtonKind::Outlined);
    layout->addLayout(field_row(QStringLiteral("رمز اصلی:"), {password_edit, generate_btn}));
    strength_bar = new QProgressBar;
    strength_bar->setRange(0, 4);
    strength_bar->setTextVisible(false);
    strength_bar->setMaximumHeight(10);
    strength_bar->setMinimumHeight(10);
    layout->addWidget(strength_bar);
    strength_label = make_label(QString(), QStringLiteral("ResultSmall"), Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(strength_label);
    repeat_edit = password_field();
    layout->addLayout(field_row(QStringLiteral("تکرار رمز:"), {repeat_edit}));
    show_check = new QCheckBox(QStringLiteral("نمایش رمز"));
    layout->addWidget(show_check);
    layout->addWidget(new Banner(QStringLiteral("اگر این رمز را فراموش کنید هیچ راهی برای بازیابی محتوای گاوصندوق "
                                                "نیست؛ جایی بیرون از این برنامه هم یادداشتش کنید."),
                                 Tone::Warn));
    cancel_btn = make_button(QStringLiteral("انصراف"), ButtonKind::Text);
    ok_btn = make_button(QStringLiteral("✅ تأیید"), ButtonKind::Filled);
    // Only ok_btn may be the default, so Enter in a field confirms instead of firing the generator
    // or cancel.
    cancel_btn->setAutoDefault(false);
    generate_btn->setAutoDefault(false);
    ok_btn->setDefault(true);
    layout->addLayout(row({cancel_btn, nullptr, ok_btn}));

    connect(generate_btn, &QPushButton::clicked, this, &NewMasterDialog::_generate_master);
    connect(password_edit, &QLineEdit::textChanged, this, &NewMasterDialog::_update_master_strength);
    connect(show_check, &QCheckBox::toggled, this, &NewMasterDialog::_toggle_master_echo);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_btn, &QPushButton::clicked, this, &NewMasterDialog::_confirm_master);
    // Run once up front so the bar and label show the empty-password state before anything is
    // typed.
    _update_master_strength();
}

NewMasterDialog::~NewMasterDialog() {
    wipe_field(password_edit);
    wipe_field(repeat_edit);
}

QString NewMasterDialog::password() const {
    return password_edit->text();
}

// Both fields get the same 20-character value, so the match check in _confirm_master passes.
// Checking the box fires toggled when it was unchecked, which shows both fields so the user can
// note the password.
void NewMasterDialog::_generate_master() {
    QString generated = generate_password(20);
    password_edit->setText(generated);
    repeat_edit->setText(generated);
    wipe_string(generated);
    show_check->setChecked(true);
}

// Runs on every change of the first field only; the repeat field does not affect the display.
// Scores 0 and 1 share the error colour. Example: "abc" has pool 26 and entropy 3 × 4.70 ≈ 14.1,
// so it gets score 0, the error colour and, being short, the minimum-length note.
void NewMasterDialog::_update_master_strength() {
    const QString text = password_edit->text();
    const PasswordStrength strength = password_strength(text);
    show_strength_on_bar(strength_bar, strength.score,
                         {QStringLiteral("error"), QStringLiteral("error"), QStringLiteral("warning"),
                          QStringLiteral("tertiary"), QStringLiteral("success")},
                         5);
    QString label = QStringLiteral("قدرت: ") + strength.label;
    // Counts code points rather than UTF-16 units, so a character outside the BMP such as an emoji
    // counts as one.
    if (code_point_count(text) < VAULT_MIN_MASTER_LENGTH)
        label += persianize_digits(QStringLiteral(" — حداقل %1 نویسه لازم است").arg(VAULT_MIN_MASTER_LENGTH));
    strength_label->setText(label);
}

// Length is checked before equality. Both checks use the text exactly as typed, with no trimming.
// Returning early skips accept(), so the dialog stays open with the input intact.
void NewMasterDialog::_confirm_master() {
    if (code_point_count(password_edit->text()) < VAULT_MIN_MASTER_LENGTH) {
        warn(this,
             persianize_digits(QStringLiteral("رمز اصلی باید حداقل %1 نویسه باشد.").arg(VAULT_MIN_MASTER_LENGTH)));
        return;
    }
    if (password_edit->text() != repeat_edit->text()) {
        warn(this, QStringLiteral("دو رمز واردشده یکسان نیستند."));
        return;
    }
    accept();
}

// One mode for both fields, so they are always shown or hidden together.
void NewMasterDialog::_toggle_master_echo(bool show) {
    const QLineEdit::EchoMode mode = show ? QLineEdit::Normal : QLineEdit::Password;
    password_edit->setEchoMode(mode);
    repeat_edit->setEchoMode(mode);
}

// ---------------------------------------------------------------------------------------------------------

VaultEntryDialog::VaultEntryDialog(const VaultEntry& entry, QWidget* parent)
    : QDialog(parent), created_at_(entry.created_at) {
    setWindowTitle(QStringLiteral("رمز ذخیره‌شده"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    title_edit = new QLineEdit(entry.title);
    title_edit->setPlaceholderText(QStringLiteral("مثال: ایمیل کاری، اینستاگرام، بانک"));
    layout->addLayout(field_row(QStringLiteral("عنوان:"), {title_edit}));
    username_edit = new QLineEdit(entry.username);
    layout->addLayout(field_row(QStringLiteral("نام کاربری:"), {username_edit}));
    password_edit = password_field();
    password_edit->setText(entry.password);
    generate_btn = make_button(QStringLiteral("🎲 تولید رمز قوی"), ButtonKind::Outlined);
    layout->addLayout(field_row(QStringLiteral("رمز:"), {password_edit, generate_btn}));
    show_check = new QCheckBox(QStringLiteral("نمایش رمز"));
    layout->addWidget(show_check);
    note_edit = new QTextEdit;
    // Plain text only, so pasted formatted text brings no markup into the note.
    note_edit->setAcceptRichText(false);
    note_edit->setPlainText(entry.note);
    note_edit->setMaximumHeight(90);
    note_edit->setPlaceholderText(QStringLiteral("یادداشت (اختیاری)"));
    layout->addLayout(field_row(QStringLiteral("یادداشت:"), {note_edit}));
    cancel_btn = make_button(QStringLiteral("انصراف"), ButtonKind::Text);
    save_btn = make_button(QStringLiteral("💾 ذخیره"), ButtonKind::Filled);
    cancel_btn->setAutoDefault(false);
    generate_btn->setAutoDefault(false);
    save_btn->setDefault(true);
    layout->addLayout(row({cancel_btn, nullptr, save_btn}));

    // This dialog has no repeat field, so only the password field is filled, here with 18
    // characters. The local copy is wiped after being handed to the field.
    connect(generate_btn, &QPushButton::clicked, this, [this] {
        QString generated = generate_password(18);
        password_edit->setText(generated);
        wipe_string(generated);
    });
    connect(show_check, &QCheckBox::toggled, this,
            [this](bool show) { password_edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    // Save accepts without any checks; the empty-title check is done by
    // VaultSession::_prompt_vault_entry after the dialog closes.
    connect(save_btn, &QPushButton::clicked, this, &QDialog::accept);
}

// Only the password is wiped; title, user name and note are not handled as secrets here.
VaultEntryDialog::~VaultEntryDialog() {
    wipe_field(password_edit);
}

// The password is not stripped, so leading and trailing spaces stay part of it. created_at_ keeps
// the edited entry's timestamp; 0 marks a new entry, which is stamped with vault_now() when this
// is read.
VaultEntry VaultEntryDialog::entry() const {
    VaultEntry out;
    out.title = strip_whitespace(title_edit->text());
    out.username = strip_whitespace(username_edit->text());
    out.password = password_edit->text();
    out.note = strip_whitespace(note_edit->toPlainText());
    out.created_at = created_at_ != 0 ? created_at_ : vault_now();
    return out;
}

// ---------------------------------------------------------------------------------------------------------

bool run_vault_dialog(QDialog& dialog) {
    // The result is set to Rejected first. A driver that neither accepts nor rejects then counts
    // as a cancel, as does a dialog object reused from an earlier run.
    dialog.setResult(QDialog::Rejected);
    if (!dialog_seams::noninteractive())
        return dialog.exec() == QDialog::Accepted;
    // The run is recorded before the queue is checked, so a run with no driver queued still
    // appears in shown().
    dialog_seams::shown().append({QStringLiteral("dialog"), dialog.windowTitle(), QString()});
    if (drivers().empty())
        return false;
    // The driver is taken out and popped before it runs. Any further dialogs it triggers therefore
    // receive the next queued drivers, not this one again.
    const std::function<void(QDialog&)> driver = std::move(drivers().front());
    drivers().pop_front();
    driver(dialog);
    return dialog.result() == QDialog::Accepted;
}

namespace vault_dialog_seams {
// Each queued driver is used by exactly one later run.
void set_next_driver(std::function<void(QDialog&)> driver) {
    drivers().push_back(std::move(driver));
}
// Clears leftover drivers, e.g. between tests, so they cannot act on a later test's dialogs.
void reset() {
    drivers().clear();
}
} // namespace vault_dialog_seams

} // namespace tavindo
