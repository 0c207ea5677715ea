/*
 * Builds a page that generates one or many random passwords and acts on them. The constructor lays
 * out an options card, whose slider and spin box keep the length in step, and a result card, then
 * connects each button to a slot. Generation fills the read-only output with the first password,
 * rates its strength and lists all of them; copy, copy-all and save stay disabled until the output
 * holds text. Copying goes through the VaultSession, and saving needs that session's vault
 * unlocked before an edited entry is appended and written.
 */
#include "security/pages/password_generator_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "common/user_error.h"
#include "security/pages/vault_dialogs.h"
#include "security/pages/vault_session.h"
#include "security/password_generator.h"
#include "common/digits.h"
#include "common/unicode.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>

#include "kit/widgets/digit_spin_box.h"

namespace tavindo {

namespace {
constexpr int PASSWORD_DEFAULT_LENGTH = 16;
constexpr int PASSWORD_MAX_COUNT = 50;
// Shared by copy and save when nothing has been generated yet.
const QString GENERATE_FIRST = QStringLiteral("ابتدا یک رمز عبور تولید کنید");

} // namespace

PasswordGeneratorToolPage::PasswordGeneratorToolPage(AppServices& app, QWidget* parent)
    : QWidget(parent), app_(app), session_(VaultSession::of(app)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* options = new Card(QStringLiteral("تنظیمات رمز"));
    pw_length_slider = new QSlider(Qt::Horizontal);
    pw_length_slider->setRange(PASSWORD_MIN_LENGTH, PASSWORD_MAX_LENGTH);
    pw_length_slider->setValue(PASSWORD_DEFAULT_LENGTH);
    pw_length_spin = new DigitSpinBox(PASSWORD_MIN_LENGTH, PASSWORD_MAX_LENGTH, PASSWORD_DEFAULT_LENGTH);
    options->add(field_row(QStringLiteral("طول رمز:"), {pw_length_slider, pw_length_spin}));
    pw_upper_check = new QCheckBox(QStringLiteral("حروف بزرگ (A-Z)"));
    pw_lower_check = new QCheckBox(QStringLiteral("حروف کوچک (a-z)"));
    // Ranges made only of digits and symbols would be laid out right to left inside the Persian label ("9-0"):
    // isolated left to right, they read as typed.
    pw_digits_check = new QCheckBox(QStringLiteral("اعداد (%1)").arg(ltr_isolate(QStringLiteral("0-9"))));
    pw_symbols_check = new QCheckBox(QStringLiteral("نمادها (%1)").arg(ltr_isolate(QStringLiteral("!@#$..."))));
    // All four character classes start checked.
    for (QCheckBox* check : {pw_upper_check, pw_lower_check, pw_digits_check, pw_symbols_check})
        check->setChecked(true);
    options->add(row({pw_upper_check, pw_lower_check, pw_digits_check, pw_symbols_check, nullptr}, 18));
    pw_ambiguous_check = new QCheckBox(QStringLiteral("حذف نویسه‌های گیج‌کننده (I l 1 O 0 ...)"));
    options->add(pw_ambiguous_check);
    pw_count_spin = new DigitSpinBox(1, PASSWORD_MAX_COUNT, 1);
    options->add(field_row(QStringLiteral("تعداد رمز:"), {pw_count_spin, nullptr}));
    pw_generate_btn = make_button(QStringLiteral("🔐 تولید رمز عبور"), ButtonKind::Filled);
    options->add(row({pw_generate_btn, nullptr}));
    layout->addWidget(options);

    auto* result = new Card(QStringLiteral("نتیجه"));
    pw_copy_btn = make_button(QStringLiteral("📋 کپی"), ButtonKind::Success);
    pw_output = new QLineEdit;
    pw_output->setObjectName(QStringLiteral("Code"));
    pw_output->setReadOnly(true);
    pw_output->setAlignment(Qt::AlignCenter);
    // Left to right, so a password of Latin letters, digits and symbols reads in typed order on a
    // right-to-left page.
    pw_output->setLayoutDirection(Qt::LeftToRight);
    result->add(row({pw_copy_btn, pw_output}, 10, 1));
    pw_strength_bar = new QProgressBar;
    // The range 0 to 4 matches the strength score set below, with one tone name per score.
    pw_strength_bar->setRange(0, 4);
    pw_strength_bar->setValue(0);
    pw_strength_bar->setTextVisible(false);
    pw_strength_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignCenter);
    result->add({pw_strength_bar, pw_strength_label});
    pw_list = new QListWidget;
    pw_list->setMinimumHeight(150);
    pw_list->setLayoutDirection(Qt::LeftToRight);
    // Hidden until a run produces more than one password.
    pw_list->hide();
    result->add(pw_list);
    pw_save_btn = make_button(QStringLiteral("🗝️ ذخیره در گاوصندوق"), ButtonKind::Outlined);
    pw_copy_all_btn = make_button(QStringLiteral("📋 کپی همه رمزها"), ButtonKind::Outlined);
    result->add(row({pw_save_btn, pw_copy_all_btn, nullptr}));
    layout->addWidget(result);
    layout->addStretch(1);

    // The two connections feed each other, but setValue emits valueChanged only when the value
    // actually changes, so the echo stops after one round.
    connect(pw_length_slider, &QSlider::valueChanged, pw_length_spin, &QSpinBox::setValue);
    connect(pw_length_spin, qOverload<int>(&QSpinBox::valueChanged), pw_length_slider, &QSlider::setValue);
    connect(pw_generate_btn, &QPushButton::clicked, this, &PasswordGeneratorToolPage::run_generate_password);
    connect(pw_copy_btn, &QPushButton::clicked, this, &PasswordGeneratorToolPage::copy_generated_password);
    connect(pw_copy_all_btn, &QPushButton::clicked, this, &PasswordGeneratorToolPage::_copy_all_passwords);
    connect(pw_save_btn, &QPushButton::clicked, this, &PasswordGeneratorToolPage::_save_password_to_vault);
    // The output starts empty, so the result buttons start disabled.
    _sync_result_buttons();
}

void PasswordGeneratorToolPage::_sync_result_buttons() {
    const bool has_password = !pw_output->text().isEmpty();
    for (QPushButton* button : {pw_copy_btn, pw_copy_all_btn, pw_save_btn})
        button->setEnabled(has_password);
}

void PasswordGeneratorToolPage::run_generate_password() {
    QStringList passwords;
    try {
        // Every password is generated before any widget changes, so if generate_password throws,
        // the earlier output, list and strength stay as they were.
        for (int i = 0; i < pw_count_spin->value(); ++i)
            passwords.append(generate_password(pw_length_spin->value(), pw_upper_check->isChecked(),
                                               pw_lower_check->isChecked(), pw_digits_check->isChecked(),
                                               pw_symbols_check->isChecked(), pw_ambiguous_check->isChecked()));
    } catch (const UserError& e) {
        warn(this, e.message());
        return;
    }
    // first() relies on at least one password, which the count spin's lower bound of 1 provides.
    pw_output->setText(passwords.first());
    const PasswordStrength strength = password_strength(passwords.first());
    // Scores 0 and 1 map to error, 2 to warning, and 3 and 4 to success.
    show_strength_on_bar(pw_strength_bar, strength.score,
                         {QStringLiteral("error"), QStringLiteral("error"), QStringLiteral("warning"),
                          QStringLiteral("success"), QStringLiteral("success")},
                         6);
    pw_strength_label->setText(QStringLiteral("قدرت رمز: ") + strength.label);
    pw_list->clear();
    // The list holds every password, even a single one while it is hidden.
    pw_list->addItems(passwords);
    pw_list->setVisible(passwords.size() > 1);
    _sync_result_buttons();
}

void PasswordGeneratorToolPage::copy_generated_password() {
    if (pw_output->text().isEmpty()) {
        Toast::show_message(this, GENERATE_FIRST, Tone::Warn);
        return;
    }
    session_._copy_secret_to_clipboard(pw_output->text(), QStringLiteral("رمز عبور کپی شد"));
}

void PasswordGeneratorToolPage::_copy_all_passwords() {
    QStringList passwords;
    for (int i = 0; i < pw_list->count(); ++i)
        passwords.append(pw_list->item(i)->text());
    // Because the list also keeps a lone password, this fallback applies only when the list is
    // empty while the output is not.
    if (passwords.isEmpty() && !pw_output->text().isEmpty())
        passwords.append(pw_output->text());
    if (passwords.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابتدا رمز عبور تولید کنید"), Tone::Warn);
        return;
    }
    // All passwords go out as one newline-separated text through the same session copy used for a
    // single password.
    session_._copy_secret_to_clipboard(passwords.join(QLatin1Char('\n')),
                                       QStringLiteral("%1 رمز کپی شد").arg(passwords.size()));
}

void PasswordGeneratorToolPage::_save_password_to_vault() {
    if (pw_output->text().isEmpty()) {
        Toast::show_message(this, GENERATE_FIRST, Tone::Warn);
        return;
    }
    // Stops here if the vault is not unlocked.
    if (!session_._ensure_vault_unlocked())
        return;
    VaultEntry blank;
    blank.password = pw_output->text();
    // The entry dialog opens with the generated password filled in; if no entry comes back,
    // nothing is saved.
    std::optional<VaultEntry> entry = session_._prompt_vault_entry(blank);
    PasswordVault& vault = session_.vault();
    // The vault is checked again after the dialog, so nothing is appended to a vault that is no
    // longer unlocked.
    if (!entry || !vault.is_unlocked())
        return;
    // The title is copied before the entry is moved into the list.
    const QString title = entry->title;
    vault.entries.append(std::move(*entry));
    const bool saved = session_.save_vault();
    // entries_changed is emitted whether or not saving succeeded, since the entry is already in
    // memory; only the toast depends on success.
    emit session_.entries_changed();
    if (saved)
        Toast::show_message(this, QStringLiteral("رمز «%1» در گاوصندوق ذخیره شد").arg(title));
}

QWidget* create_password_generator_tool(AppServices& app) {
    return new PasswordGeneratorToolPage(app);
}

} // namespace tavindo
