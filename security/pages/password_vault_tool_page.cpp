/*
 * Builds the password vault page as three cards: status and lock time, backup, and a searchable
 * table of entries. All of it works on a VaultSession taken from the app services. Unlocking,
 * prompting, clipboard copying and auto-locking are passed to that session. The page then redraws
 * when the session emits locking, state_changed or entries_changed. Each table row keeps its
 * entry's index into vault.entries in the first cell's UserRole, so edit, copy and delete still
 * reach the right entry while a search hides rows. After every status update, _sync_vault_buttons
 * sets which buttons are enabled and the empty-table hint. A single-shot timer turns password
 * display off again.
 */
#include "security/pages/password_vault_tool_page.h"

#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "security/pages/vault_session.h"
#include "security/password_vault.h"
#include "security/secure_memory.h"
#include "common/digits.h"
#include "common/unicode.h"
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

// Toast texts used both by _edit_vault_entry and by _require_selected_entry.
const QString SELECT_ROW_FIRST = QStringLiteral("ابتدا یک ردیف را انتخاب کنید");
const QString OPEN_VAULT_FIRST = QStringLiteral("ابتدا گاوصندوق را باز کنید");

// Leaves out Qt::ItemIsEditable, so cells can be selected but never edited in place. The table
// owns the item once setItem receives it.
QTableWidgetItem* table_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

PasswordVaultToolPage::PasswordVaultToolPage(AppServices& app, QWidget* parent)
    : QWidget(parent), app_(app), session_(VaultSession::of(app)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    layout->addWidget(new Banner(
        QStringLiteral("رمزهای ذخیره‌شده روی همین کامپیوتر و رمزگذاری‌شده نگه داشته می‌شوند؛ برای دیدن آن‌ها باید «رمز "
                       "اصلی» را وارد کنید. اگر رمز اصلی را فراموش کنید، هیچ راهی برای بازیابی محتوا وجود ندارد — این "
                       "یعنی حتی کسی که به فایل دسترسی پیدا کند هم نمی‌تواند بازش کند."),
        Tone::Warn));

    auto* status_card = new Card(QStringLiteral("وضعیت گاوصندوق"));
    vault_status_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    vault_unlock_btn = make_button(QStringLiteral("🔓 باز کردن گاوصندوق"), ButtonKind::Filled);
    vault_lock_btn = make_button(QStringLiteral("🔒 بستن (قفل کردن)"), ButtonKind::Outlined);
    vault_master_btn = make_button(QStringLiteral("تغییر رمز اصلی"), ButtonKind::Text);
    vault_lock_combo = new QComboBox;
    // Each combo item carries its minutes as item data. _on_vault_lock_combo_changed reads that
    // value back, and _sync_lock_combo matches it against the stored value.
    for (const VaultLockChoice& choice : vault_lock_choices())
        vault_lock_combo->addItem(choice.label, choice.minutes);
    status_card->add(vault_status_label);
    status_card->add(row({vault_unlock_btn, vault_lock_btn, vault_master_btn, nullptr}));
    status_card->add(field_row(QStringLiteral("قفل خودکار پس از بی‌کاری:"), {vault_lock_combo, nullptr}));
    layout->addWidget(status_card);

    auto* backup_card = new Card(QStringLiteral("پشتیبان و خروجی"),
                                 QStringLiteral("فایل گاوصندوق فقط روی همین کامپیوتر است؛ اگر دیسک خراب شود یا سیستم "
                                                "از نو نصب شود، بدون پشتیبان همه رمزها از دست می‌رود."));
    vault_backup_btn = make_button(QStringLiteral("📦 پشتیبان‌گیری"), ButtonKind::Outlined,
                                   QStringLiteral("کپی همان فایل رمزشده — بدون رمز اصلی قابل خواندن نیست"));
    vault_restore_btn =
        make_button(QStringLiteral("♻️ بازگرداندن از پشتیبان"), ButtonKind::Outlined);
    vault_export_btn = make_button(QStringLiteral("📄 خروجی CSV (رمزگشایی‌شده)"), ButtonKind::Danger,
                                   QStringLiteral("برای مهاجرت به رمزدان دیگر؛ فایل خروجی هیچ محافظتی ندارد"));
    backup_card->add(row({vault_backup_btn, vault_restore_btn, vault_export_btn, nullptr}));
    layout->addWidget(backup_card);

    auto* list_card = new Card(QStringLiteral("رمزهای ذخیره‌شده"));
    vault_search = new QLineEdit;
    vault_search->setObjectName(QStringLiteral("Search"));
    vault_search->setPlaceholderText(QStringLiteral("جست‌وجو در عنوان و نام کاربری..."));
    vault_search->setClearButtonEnabled(true);
    vault_table = new QTableWidget(0, 4);
    vault_table->setHorizontalHeaderLabels(
        {QStringLiteral("عنوان"), QStringLiteral("نام کاربری"), QStringLiteral("رمز"), QStringLiteral("یادداشت")});
    vault_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    vault_table->verticalHeader()->hide();
    vault_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vault_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    vault_table->setSelectionMode(QAbstractItemView::SingleSelection);
    vault_table->setMinimumHeight(280);
    vault_show_check = new QCheckBox(
        persianize_digits(QStringLiteral("نمایش رمزها به‌صورت متن (به‌جای ●●●) — پس از %1 ثانیه خودکار خاموش می‌شود")
                              .arg(VAULT_SHOW_SECONDS)));
    vault_add_btn = make_button(QStringLiteral("+ افزودن رمز جدید"), ButtonKind::Filled);
    vault_edit_btn = make_button(QStringLiteral("✏️ ویرایش"), ButtonKind::Outlined);
    vault_copy_btn = make_button(QStringLiteral("📋 کپی رمز انتخاب‌شده"), ButtonKind::Success);
    vault_delete_btn = make_button(QStringLiteral("🗑️ حذف"), ButtonKind::Danger);
    list_card->add(vault_search);
    list_card->body()->addWidget(vault_table, 1);
    // The hint's text is not fixed here: _sync_vault_buttons rewrites it on every sync to match
    // the vault's state.
    vault_empty = install_empty_hint(vault_table, QString());
    list_card->add(vault_show_check);
    list_card->add(row({vault_add_btn, vault_edit_btn, vault_copy_btn, vault_delete_btn, nullptr}));
    layout->addWidget(list_card, 1);

    // Turns password display off VAULT_SHOW_SECONDS after the check box is ticked.
    // _on_vault_show_toggled starts and stops it.
    _vault_show_timer = new QTimer(this);
    _vault_show_timer->setSingleShot(true);
    _vault_show_timer->setInterval(VAULT_SHOW_SECONDS * 1000);

    connect(vault_unlock_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_unlock_vault_clicked);
    connect(vault_lock_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_lock_vault);
    connect(vault_master_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_change_vault_master);
    // qOverload picks the int overload of currentIndexChanged, the form
    // _on_vault_lock_combo_changed takes.
    connect(vault_lock_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PasswordVaultToolPage::_on_vault_lock_combo_changed);
    connect(vault_backup_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_backup_vault_file);
    connect(vault_restore_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_restore_vault_file);
    connect(vault_export_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_export_vault_csv);
    // Every keystroke in the search box rebuilds the table. Qt drops the QString argument because
    // the slot takes none.
    connect(vault_search, &QLineEdit::textChanged, this, &PasswordVaultToolPage::_refresh_vault_table);
    // The row and column from the double-click are dropped: the edit slot reads the current row
    // itself.
    connect(vault_table, &QTableWidget::cellDoubleClicked, this, &PasswordVaultToolPage::_edit_vault_entry);
    // Edit, copy and delete follow the selection because every change of current cell re-checks
    // the buttons.
    connect(vault_table, &QTableWidget::currentCellChanged, this, &PasswordVaultToolPage::_sync_vault_buttons);
    connect(vault_show_check, &QCheckBox::toggled, this, &PasswordVaultToolPage::_on_vault_show_toggled);
    connect(_vault_show_timer, &QTimer::timeout, this, &PasswordVaultToolPage::_on_vault_show_timeout);
    connect(vault_add_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_add_vault_entry);
    connect(vault_edit_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_edit_vault_entry);
    connect(vault_copy_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_copy_vault_password);
    connect(vault_delete_btn, &QPushButton::clicked, this, &PasswordVaultToolPage::_delete_vault_entry);
    // When the session announces it is locking, the rows holding titles and passwords are removed
    // from the table.
    connect(&session_, &VaultSession::locking, this, [this] { vault_table->setRowCount(0); });
    connect(&session_, &VaultSession::state_changed, this, &PasswordVaultToolPage::_on_vault_state_changed);
    connect(&session_, &VaultSession::entries_changed, this, &PasswordVaultToolPage::_refresh_vault_table);

    // Leaving the vault page for another tool page (or the catalogue) locks it.
    connect(&app.events(), &AppEvents::tool_page_changed, this, [this](const QString& tool_id) {
        if (tool_id != VAULT_TOOL_ID)
            session_._auto_lock_vault(QStringLiteral("خروج از صفحه گاوصندوق"));
    });

    // Both syncs run once so the page starts in the session's current state. _sync_lock_combo
    // blocks signals, so this does not write the setting back.
    _sync_lock_combo();
    _sync_vault_status();
}

// --- shared operations -----------------------------------------------------------------------------------

bool PasswordVaultToolPage::_ensure_vault_unlocked() {
    return session_._ensure_vault_unlocked();
}

std::optional<VaultEntry> PasswordVaultToolPage::_prompt_vault_entry(const VaultEntry& entry) {
    return session_._prompt_vault_entry(entry);
}

void PasswordVaultToolPage::_copy_secret_to_clipboard(const QString& secret, const QString& message) {
    session_._copy_secret_to_clipboard(secret, message);
}

void PasswordVaultToolPage::_touch_vault_activity() {
    session_._touch_vault_activity();
}

void PasswordVaultToolPage::_auto_lock_vault(const QString& reason) {
    session_._auto_lock_vault(reason);
}

// --- status, table, timers -------------------------------------------------------------------------------

void PasswordVaultToolPage::_sync_vault_status() {
    PasswordVault& vault = session_.vault();
    // Isolated left to right, so that a leading "/" or a Persian folder name keeps its place.
    const QString path = ltr_isolate(QDir::toNativeSeparators(vault.path()));
    // The vault is checked in this order: no file, open, locked. Because exists() comes first, a
    // missing file never shows as a locked vault.
    if (!vault.exists())
        vault_status_label->setText(
            QStringLiteral("گاوصندوقی ساخته نشده است. با اولین «باز کردن»، یک رمز اصلی انتخاب می‌کنید."));
    else if (vault.is_unlocked())
        vault_status_label->setText(QStringLiteral("🔓 باز است — %1 رمز ذخیره‌شده\nمحل فایل: %2")
                                        .arg(persianize_digits(QString::number(vault.entries.size())), path));
    else
        vault_status_label->setText(
            QStringLiteral("🔒 قفل است. برای دیدن رمزها، رمز اصلی را وارد کنید.\nمحل فایل: %1").arg(path));
    // Button states and the empty hint are refreshed after every status change, so callers need
    // only call this method.
    _sync_vault_buttons();
}

void PasswordVaultToolPage::_sync_vault_buttons() {
    PasswordVault& vault = session_.vault();
    const bool exists = vault.exists();
    const bool open = vault.is_unlocked();
    // Requiring an open vault keeps a stale row from a locked vault from enabling the row buttons.
    const bool selected = open && _selected_vault_index() >= 0;
    // Opening (which creates the first vault) is offered until the vault is open; restoring a backup and the
    // lock-time choice work in every state; everything else needs a vault that exists, is open or has a row chosen.
    vault_unlock_btn->setEnabled(!open);
    vault_lock_btn->setEnabled(open);
    vault_master_btn->setEnabled(open);
    vault_backup_btn->setEnabled(exists);
    vault_export_btn->setEnabled(open);
    vault_search->setEnabled(open);
    vault_show_check->setEnabled(open);
    vault_add_btn->setEnabled(open);
    vault_edit_btn->setEnabled(selected);
    vault_copy_btn->setEnabled(selected);
    vault_delete_btn->setEnabled(selected);
    // The empty table says why it is empty and what to do.
    if (!exists)
        vault_empty->setText(QStringLiteral("هنوز گاوصندوقی ساخته نشده است؛ «باز کردن» یکی با رمز اصلی دلخواه شما "
                                            "می‌سازد."));
    else if (!open)
        vault_empty->setText(QStringLiteral("گاوصندوق قفل است؛ برای دیدن رمزها آن را با رمز اصلی باز کنید."));
    else if (vault.entries.isEmpty())
        vault_empty->setText(QStringLiteral("هنوز رمزی ذخیره نشده است؛ با «+ افزودن رمز جدید» شروع کنید."));
    else
        vault_empty->setText(QStringLiteral("رمزی با این جست‌وجو پیدا نشد."));
}

void PasswordVaultToolPage::_refresh_vault_table() {
    PasswordVault& vault = session_.vault();
    // With the vault locked, no rows are built and only the status is refreshed.
    if (!vault.is_unlocked()) {
        vault_table->setRowCount(0);
        _sync_vault_status();
        return;
    }
    // Both the query and the entry text go through _search_key. An entry is kept when its title,
    // username and note, joined by spaces, contain the query. An empty query keeps every entry.
    const QString query = _search_key(vault_search->text());
    const bool show = vault_show_check->isChecked();
    // Read before setRowCount(0), which loses the current row. That is why the selection has to be
    // captured here.
    const int selected = _selected_vault_index(); // stays selected when still listed
    vault_table->setRowCount(0);
    for (int i = 0; i < vault.entries.size(); ++i) {
        const VaultEntry& entry = vault.entries.at(i);
        if (!query.isEmpty() &&
            !_search_key(entry.title + QLatin1Char(' ') + entry.username + QLatin1Char(' ') + entry.note)
                 .contains(query))
            continue;
        const int r = vault_table->rowCount();
        vault_table->insertRow(r);
        QTableWidgetItem* title = table_item(entry.title);
        // This stores the entry's index in vault.entries, not its table row. For example, if only
        // entries 0 and 3 match, row 1 holds 3.
        title->setData(Qt::UserRole, i);
        vault_table->setItem(r, 0, title);
        vault_table->setItem(r, 1, table_item(entry.username));
        // A shown password is isolated left to right so that symbols at its ends stay where they are typed.
        vault_table->setItem(
            r, 2,
            table_item(show ? QChar(0x2066) + entry.password + QChar(0x2069) : vault_masked_password(entry.password)));
        vault_table->setItem(r, 3, table_item(entry.note));
        // Brings back the earlier selection if that entry still passes the filter. setCurrentCell
        // emits currentCellChanged, which re-syncs the buttons.
        if (i == selected)
            vault_table->setCurrentCell(r, 0);
    }
    _sync_vault_status();
}

// Returns -1 when no row is current or the first cell is missing. It also returns -1 when the
// stored index is no longer inside vault.entries, such as after entries were removed.
int PasswordVaultToolPage::_selected_vault_index() const {
    const int r = vault_table->currentRow();
    if (r < 0)
        return -1;
    const QTableWidgetItem* title = vault_table->item(r, 0);
    if (!title)
        return -1;
    const int index = title->data(Qt::UserRole).toInt();
    return index >= 0 && index < session_.vault().entries.size() ? index : -1;
}

// The signal blocker stops the uncheck from reaching _on_vault_show_toggled, which would rebuild
// the table. The timer is therefore stopped here by hand.
void PasswordVaultToolPage::_clear_vault_table() {
    vault_table->setRowCount(0);
    {
        const QSignalBlocker blocker(vault_show_check);
        vault_show_check->setChecked(false);
    }
    _vault_show_timer->stop();
}

// On lock, the rows go and display resets to masked, so the next unlock starts with passwords
// hidden.
void PasswordVaultToolPage::_on_vault_state_changed() {
    if (!session_.vault().is_unlocked())
        _clear_vault_table();
    _sync_vault_status();
}

// The table is rebuilt first so the passwords switch between plain text and mask at once. Each
// tick restarts the full countdown.
void PasswordVaultToolPage::_on_vault_show_toggled(bool checked) {
    _refresh_vault_table();
    if (checked)
        _vault_show_timer->start();
    else
        _vault_show_timer->stop();
}

void PasswordVaultToolPage::_on_vault_show_timeout() {
    // Does nothing if the user has already unticked the box. Otherwise setChecked(false) emits
    // toggled, which masks the table and stops the timer.
    if (!vault_show_check->isChecked())
        return;
    vault_show_check->setChecked(false);
    Toast::show_message(this, QStringLiteral("نمایش رمزها برای امنیت خاموش شد"), Tone::Info);
}

void PasswordVaultToolPage::_sync_lock_combo() {
    const int stored = session_.lock_minutes();
    // Index 1 is used when the stored minutes match no choice. The loop does not stop early, so if
    // values repeat, the last match wins.
    int index = 1; // five minutes
    for (int i = 0; i < vault_lock_choices().size(); ++i) {
        if (vault_lock_choices().at(i).minutes == stored)
            index = i;
    }
    // Blocked so that setting the index does not call set_lock_minutes with the value it was just
    // read from.
    const QSignalBlocker blocker(vault_lock_combo);
    vault_lock_combo->setCurrentIndex(index);
}

void PasswordVaultToolPage::_on_vault_lock_combo_changed(int index) {
    // The combo reports -1 when it has no current item, which has no minutes to store.
    if (index < 0)
        return;
    session_.set_lock_minutes(vault_lock_combo->itemData(index).toInt());
}

void PasswordVaultToolPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _sync_lock_combo();   // the settings page may have changed it meanwhile
    _sync_vault_status(); // and the vault file may have come or gone
}

// --- status card -----------------------------------------------------------------------------------------

void PasswordVaultToolPage::_unlock_vault_clicked() {
    if (!_ensure_vault_unlocked())
        return;
    // The table is filled once the vault is open. The toast only appears when
    // _ensure_vault_unlocked reports success.
    _refresh_vault_table();
    Toast::show_message(this, QStringLiteral("گاوصندوق باز شد"));
}

void PasswordVaultToolPage::_lock_vault() {
    session_.lock_silently();
    Toast::show_message(this, QStringLiteral("گاوصندوق قفل شد"), Tone::Info);
}

void PasswordVaultToolPage::_change_vault_master() {
    if (!_ensure_vault_unlocked())
        return;
    // Gets the new master password from the session. If it returns no value, nothing is changed.
    std::optional<QString> master = session_._ask_new_master_password(
        QStringLiteral("تغییر رمز اصلی"),
        persianize_digits(
            QStringLiteral("رمز اصلی جدید را انتخاب کنید (حداقل %1 نویسه).").arg(VAULT_MIN_MASTER_LENGTH)));
    if (!master)
        return;
    // The new master text is wiped on both the failure and the success path. Only a UserError is
    // caught and shown as a warning.
    try {
        session_.vault().change_master(*master);
    } catch (const UserError& e) {
        wipe_string(*master);
        warn(this, e.message());
        return;
    }
    wipe_string(*master);
    Toast::show_message(this, QStringLiteral("رمز اصلی تغییر کرد"));
}

// --- entries ---------------------------------------------------------------------------------------------

void PasswordVaultToolPage::_add_vault_entry() {
    if (!_ensure_vault_unlocked())
        return;
    std::optional<VaultEntry> entry = _prompt_vault_entry(VaultEntry());
    PasswordVault& vault = session_.vault();
    // Checked again because the vault can lock while the entry dialog is open. The new entry is
    // then dropped.
    if (!entry || !vault.is_unlocked())
        return;
    // The title is copied before the move, because the toast needs it after *entry is emptied.
    const QString title = entry->title;
    vault.entries.append(std::move(*entry));
    const bool saved = session_.save_vault();
    _refresh_vault_table(); // shows what the next save will write even when this one failed
    if (saved)
        Toast::show_message(this, QStringLiteral("رمز «%1» ذخیره شد").arg(title));
}

void PasswordVaultToolPage::_edit_vault_entry() {
    if (!_ensure_vault_unlocked())
        return;
    const int index = _selected_vault_index();
    if (index < 0) {
        Toast::show_message(this, SELECT_ROW_FIRST, Tone::Warn);
        return;
    }
    PasswordVault& vault = session_.vault();
    std::optional<VaultEntry> entry = _prompt_vault_entry(vault.entries.at(index));
    // The index is re-checked against the current entries, since the list or lock state can change
    // while the dialog is open.
    if (!entry || !vault.is_unlocked() || index >= vault.entries.size())
        return;
    vault.entries[index] = std::move(*entry);
    const bool saved = session_.save_vault();
    _refresh_vault_table();
    if (saved)
        Toast::show_message(this, QStringLiteral("تغییرات ذخیره شد"));
}

std::optional<int> PasswordVaultToolPage::_require_selected_entry() {
    if (!session_.vault().is_unlocked()) {
        Toast::show_message(this, OPEN_VAULT_FIRST, Tone::Warn);
        return std::nullopt;
    }
    const int index = _selected_vault_index();
    if (index < 0) {
        Toast::show_message(this, SELECT_ROW_FIRST, Tone::Warn);
        return std::nullopt;
    }
    return index;
}

void PasswordVaultToolPage::_copy_vault_password() {
    const std::optional<int> index = _require_selected_entry();
    if (!index)
        return;
    // Goes through the session's clipboard copy, then calls _touch_vault_activity.
    _copy_secret_to_clipboard(session_.vault().entries.at(*index).password, QStringLiteral("رمز کپی شد"));
    _touch_vault_activity();
}

void PasswordVaultToolPage::_delete_vault_entry() {
    const std::optional<int> index = _require_selected_entry();
    if (!index)
        return;
    PasswordVault& vault = session_.vault();
    const QString title = vault.entries.at(*index).title;
    if (!ask(this, QStringLiteral("رمز «%1» برای همیشه حذف شود؟").arg(title), QStringLiteral("تأیید حذف")))
        return;
    if (!vault.is_unlocked() || *index >= vault.entries.size()) // locked while the question was open
        return;
    vault_table->setCurrentItem(nullptr); // the indexes after this one move up
    // The removed entry is kept in a one-item list so wipe_entries can wipe its fields before it
    // goes out of scope.
    QList<VaultEntry> removed{vault.entries.takeAt(*index)};
    wipe_entries(removed);
    // The entry is already gone from memory when the save runs. If the save fails, only the
    // success toast is skipped.
    const bool saved = session_.save_vault();
    _refresh_vault_table();
    if (saved)
        Toast::show_message(this, QStringLiteral("حذف شد"));
}

// Factory for the tool registry. The page is created with no parent.
QWidget* create_password_vault_tool(AppServices& app) {
    return new PasswordVaultToolPage(app);
}

} // namespace tavindo
