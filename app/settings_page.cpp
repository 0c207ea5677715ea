/*
 * Builds the settings page and the help, shortcuts and support dialogs it opens, from
 * function-local static tables of scale choices, optional components and shortcuts and a fixed
 * table of support contacts. Each build_ function returns a modal dialog that has not been shown.
 * The show_ functions pass that dialog to run_dialog, which either runs it or, in noninteractive
 * mode, records its title, and then deletes it. The SettingsPage constructor loads current values
 * from the window's settings into its controls and only then connects them to handlers that store
 * the choice and apply it at once. showEvent reloads the vault lock minutes and the output folder,
 * since other parts of the window can change them while the page is hidden.
 */
#include "app/settings_page.h"

#include "analysis/pages/ai_check_page.h"
#include "app/main_window.h"
#include "common/digits.h"
#include "common/locations.h"
#include "common/user_error.h"
#include "kit/settings.h"
#include "kit/theme/app_look.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/spell_check.h"
#include "security/pages/vault_session.h"
#include "text/pages/text_page.h"
#include "text/text_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>

namespace tavindo {

namespace {

// Where users reach the program's makers: the one table of support addresses. A row is shown only with an
// address; none has been published yet, so the support dialog says how to get help without one.
//   symbol, label, link, shown text (e.g. "📧", "ایمیل", "mailto:…", "…")
const SupportContact SUPPORT_CONTACT_TABLE[] = {
    {QStringLiteral("📧"), QStringLiteral("ایمیل"), QString(), QString()},
    {QStringLiteral("💬"), QStringLiteral("تلگرام"), QString(), QString()},
    {QStringLiteral("🔵"), QStringLiteral("بله"), QString(), QString()},
    {QStringLiteral("🌐"), QStringLiteral("وب‌سایت"), QString(), QString()},
};

// The text ends in a colon because build_support_dialog places the crash log path in its own label
// directly below it.
const QString SUPPORT_WITHOUT_ADDRESS_TEXT =
    QStringLiteral("برای این نسخه نشانی پشتیبانی ثبت نشده است.\n"
                   "پاسخ بیشتر پرسش‌ها در راهنمای برنامه (کلید F1) آمده است. اگر خطایی پیش آمد، فایل "
                   "گزارش "
                   "خطاها "
                   "را "
                   "همراه شرح کوتاهی از مشکل برای کسی بفرستید که برنامه را در اختیارتان گذاشته است:");

// Returns a modal right-to-left dialog and hands back its vertical layout through `layout`.
// Delete-on-close stays off because run_dialog deletes the dialog itself once exec returns;
// deleting it on close as well would free it twice.
QDialog* new_dialog(QWidget* parent, const QString& title, QVBoxLayout** layout, const QMargins& margins, int spacing) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(title);
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setModal(true);
    *layout = new QVBoxLayout(dialog);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return dialog;
}

// Puts the close button in its own row below everything added so far. Clicking it accepts the
// dialog. The button is returned so callers can change it further.
QPushButton* add_close_button(QDialog* dialog, QBoxLayout* layout) {
    QPushButton* close = make_button(QStringLiteral("بستن"), ButtonKind::Filled);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addLayout(row({nullptr, close}));
    return close;
}

// A path inside right-to-left text, kept left to right (Qt's layout does not honour the isolates).
QString ltr_path(const QString& path) {
    // U+202A (left-to-right embedding) and U+202C (pop directional formatting) wrap the path. Its
    // slashes and Latin segments then keep left-to-right order inside the surrounding Persian
    // text.
    return QChar(0x202A) + path + QChar(0x202C);
}

// Takes ownership of the dialog. In noninteractive mode it records a ("dialog", title, empty)
// entry instead of blocking. Otherwise exec blocks until the user closes the dialog. In both cases
// the dialog is deleted before returning.
void run_dialog(QDialog* dialog) {
    if (dialog_seams::noninteractive())
        dialog_seams::shown().append({QStringLiteral("dialog"), dialog->windowTitle(), QString()});
    else
        dialog->exec();
    delete dialog;
}

} // namespace

// Built once, on the first call. The combo lists the choices in this order, and each item's data
// is the percent that is stored and passed to the theme.
const std::vector<ScaleChoice>& UI_SCALE_CHOICES() {
    static const std::vector<ScaleChoice> choices = {
        {QStringLiteral("کوچک"), 90},
        {QStringLiteral("متوسط"), 100},
        {QStringLiteral("بزرگ"), 115},
        {QStringLiteral("خیلی بزرگ"), 130},
    };
    return choices;
}

// Each id is passed to module_installed and module_install_command. The settings page shows one
// banner per entry, in this order.
const std::vector<OptionalComponent>& optional_components() {
    static const std::vector<OptionalComponent> components = {
        {QStringLiteral("mupdf"),
         QStringLiteral("پی‌دی‌اف به عکس و فشرده‌سازی پی‌دی‌اف")},
        {QStringLiteral("word"), QStringLiteral("تبدیل ورد به پی‌دی‌اف")},
        {QStringLiteral("qrcode"), QStringLiteral("تولید کد کیوآر")},
        {QStringLiteral("shaping"), QStringLiteral("نوشتن صحیح واترمارک فارسی روی عکس")},
        {QStringLiteral("heif"), QStringLiteral("باز کردن عکس‌های HEIC (عکس آیفون)")},
    };
    return components;
}

bool component_installed(const QString& id) {
    // HEIC/HEIF follows what start-up found (the window registers the picture core's check).
    return module_installed(id);
}

QString component_status_text(const OptionalComponent& component, bool installed) {
    // The banner shows the symbol (✅ or ⚠️) itself.
    if (installed)
        return component.purpose + QStringLiteral(": نصب است");
    return component.purpose + QStringLiteral(": نصب نیست — ") + module_install_command(component.id);
}

// The shortcuts dialog shows one line per row, in this order. The rows only describe the keys; the
// shortcuts themselves are set up elsewhere in the window.
const std::vector<ShortcutRow>& shortcut_rows() {
    static const std::vector<ShortcutRow> rows = {
        {QStringLiteral("Ctrl+1 … Ctrl+5"), QStringLiteral("پرش بین پنج بخش برنامه")},
        {QStringLiteral("Ctrl+O"), QStringLiteral("باز کردن فایل متنی (پردازش متن، بررسی متن ماشینی)")},
        {QStringLiteral("Ctrl+S"), QStringLiteral("ذخیره خروجی صفحه (متن، نامه ورد، گزارش AI)")},
        {QStringLiteral("Ctrl+Shift+V"), QStringLiteral("ورود متن از کلیپ‌بورد")},
        {QStringLiteral("Ctrl+Shift+C"), QStringLiteral("کپی خروجی صفحه")},
        {QStringLiteral("Ctrl+Enter"), QStringLiteral("اجرای عملیات اصلی همان صفحه")},
        {QStringLiteral("Ctrl+P"), QStringLiteral("چاپ نامه (صفحه نامه‌نگاری)")},
        {QStringLiteral("Ctrl+K"), QStringLiteral("رفتن به جست‌وجوی جعبه‌ابزار")},
        {QStringLiteral("Escape"), QStringLiteral("بازگشت از صفحه یک ابزار به فهرست ابزارها")},
        {QStringLiteral("F1"), QStringLiteral("راهنمای برنامه")},
    };
    return rows;
}

// Returns a new vector each call, so callers may keep or change it.
std::vector<SupportContact> support_contacts() {
    std::vector<SupportContact> shown;
    for (const SupportContact& contact : SUPPORT_CONTACT_TABLE) {
        // A row needs both a link and link text. A row with only one of them is dropped rather
        // than shown as an empty or dead link.
        if (!contact.url.isEmpty() && !contact.shown.isEmpty())
            shown.push_back(contact);
    }
    return shown;
}

// Appends one flat framed card per contact, in the given order. An empty vector adds nothing and
// returns 0.
int add_support_contact_rows(QVBoxLayout* layout, const std::vector<SupportContact>& contacts) {
    for (const SupportContact& r : contacts) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("CardFlat"));
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(12, 10, 12, 10);
        // Every contact field is HTML-escaped before substitution, so characters such as < or &
        // appear literally. The multi-argument arg fills all placeholders in one pass, so a %
        // inside a field is not treated as a placeholder.
        auto* label = new QLabel(QStringLiteral("%1&nbsp;&nbsp;<b>%2:</b>&nbsp;&nbsp;<a href=\"%3\" style=\"color:%4; "
                                                "text-decoration:none;\">%5</a>")
                                     .arg(_html_escape(r.symbol), _html_escape(r.label), _html_escape(r.url),
                                          THEME.p.primary, _html_escape(r.shown)));
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignCenter);
        // Clicking a link hands its mailto or https address to the system's handler instead of
        // emitting a signal for the program to handle.
        label->setOpenExternalLinks(true);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        box->addWidget(label);
        layout->addWidget(frame);
    }
    return int(contacts.size());
}

// Shows the bundled help HTML in a right-to-left browser, with a button that opens the same file
// in the system browser. If the file is missing or unreadable, the browser shows a plain-text
// explanation instead.
QDialog* build_help_dialog(QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    QDialog* dialog =
        new_dialog(parent, QStringLiteral("راهنمای ") + APP_DISPLAY_NAME, &layout, QMargins(18, 16, 18, 14), 10);
    // 900 × 700, or less on a smaller screen, so that the buttons stay visible.
    QSize size(900, 700);
    // For example, with a 1366×728 available area, 92% gives 1257×670 after rounding. Bounding
    // 900×700 by that yields 900×670. Without a screen the size stays 900×700.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.92);
    dialog->resize(size);
    auto* browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setLayoutDirection(Qt::RightToLeft);
    browser->setOpenExternalLinks(true);
    // The option is set on the document as a default, so it also applies to the plain-text
    // fallbacks set below.
    QTextOption direction = browser->document()->defaultTextOption();
    direction.setTextDirection(Qt::RightToLeft);
    direction.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    browser->document()->setDefaultTextOption(direction);
    layout->addWidget(browser, 1);
    QPushButton* open_btn = make_button(QStringLiteral("🌐 باز کردن در مرورگر"), ButtonKind::Outlined);
    open_btn->setObjectName(QStringLiteral("HelpOpenInBrowser"));
    const QString path = resource_path(HELP_FILE_NAME);
    // A missing file disables the open-in-browser button, because there is nothing to open.
    if (QFileInfo::exists(path)) {
        try {
            // The file's own folder becomes the search path, so relative image and link references
            // in the help HTML resolve next to it.
            browser->setSearchPaths({QFileInfo(path).absolutePath()});
            browser->setHtml(read_text_file(path));
            // Qt's HTML import ignores the page's own direction: every block runs right to left. It also
            // reads the page's line-height (a multiple of the font size in browsers) as a multiple of the
            // font's line spacing, nearly twice as loose with Vazirmatn: the dialog sets its own.
            QTextCursor cursor(browser->document());
            // Selecting the whole document and merging applies the direction and line height to
            // every block. Other properties of each block are kept.
            cursor.select(QTextCursor::Document);
            QTextBlockFormat block;
            block.setLayoutDirection(Qt::RightToLeft);
            // 125 is a percentage of the normal line height, i.e. 1.25 lines.
            block.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
            cursor.mergeBlockFormat(block);
        } catch (const UserError& e) {
            // Only a UserError is caught here. The page is replaced by the message, and the open
            // button stays enabled.
            browser->setPlainText(QStringLiteral("راهنما خوانده نشد: ") + e.message());
        }
    } else {
        browser->setPlainText(QStringLiteral(
            "فایل راهنما همراه این نسخه نیست.\n\nمی‌توانید سوالتان را "
            "از "
            "راه‌های "
            "پشتیبانی (دکمه 🛟 در نوار بالا) بپرسید."));
        open_btn->setEnabled(false);
    }
    // The lambda keeps its own copy of the path, and the dialog is the connection's context, so
    // the connection ends when the dialog is deleted.
    QObject::connect(open_btn, &QPushButton::clicked, dialog,
                     [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    QPushButton* close = make_button(QStringLiteral("بستن"), ButtonKind::Filled);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addLayout(row({open_btn, nullptr, close}));
    return dialog;
}

// Lists shortcut_rows with the description on the right and the key combination on the left.
QDialog* build_shortcuts_dialog(QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    QDialog* dialog = new_dialog(parent, QStringLiteral("میانبرهای صفحه‌کلید"), &layout,
                                 QMargins(22, 18, 22, 16), 8);
    dialog->setMinimumWidth(520);
    layout->addWidget(make_label(QStringLiteral("⌨️ میانبرهای صفحه‌کلید"),
                                 QStringLiteral("SectionTitle"), Qt::AlignCenter));
    for (const ShortcutRow& r : shortcut_rows()) {
        // The key label is forced left to right so "Ctrl+Shift+V" keeps its order. Its minimum
        // width of 150 lines up the key column across rows.
        QLabel* keys = make_label(r.keys, QStringLiteral("Code"), Qt::AlignLeft | Qt::AlignVCenter);
        keys->setMinimumWidth(150);
        keys->setLayoutDirection(Qt::LeftToRight);
        // One line each: the dialog is as wide as its longest description.
        QLabel* text = make_label(r.description, QString(), Qt::AlignRight | Qt::AlignVCenter);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        // Stretch factor 1 lets the description take the spare width, so the key labels stay at
        // the edge.
        line->addWidget(text, 1);
        line->addWidget(keys);
        layout->addLayout(line);
    }
    add_close_button(dialog, layout);
    return dialog;
}

// Chooses between two layouts: a list of contacts when any exist, or, when the vector is empty,
// guidance to the help document and the crash log.
QDialog* build_support_dialog(QWidget* parent, const std::vector<SupportContact>& contacts) {
    QVBoxLayout* layout = nullptr;
    QDialog* dialog = new_dialog(parent, QStringLiteral("ارتباط با پشتیبانی"), &layout, QMargins(24, 20, 24, 18), 14);
    dialog->setMinimumWidth(400);
    layout->addWidget(make_label(QStringLiteral("🛟 ارتباط با پشتیبانی"),
                                 QStringLiteral("SectionTitle"), Qt::AlignCenter));
    // The contact branch returns early with only an intro line, the contact rows and a close
    // button.
    if (!contacts.empty()) {
        layout->addWidget(make_label(
            QStringLiteral(
                "برای سوال، گزارش مشکل یا پیشنهاد، از یکی از راه‌های زیر "
                "پیام بدهید:"),
            QStringLiteral("Muted"), Qt::AlignCenter, true));
        add_support_contact_rows(layout, contacts);
        add_close_button(dialog, layout);
        return dialog;
    }
    // No address published: say where help is and what to send to whoever gave out the program.
    QLabel* notice = make_label(SUPPORT_WITHOUT_ADDRESS_TEXT, QString(), Qt::AlignRight | Qt::AlignVCenter, true);
    notice->setMinimumWidth(440);
    layout->addWidget(notice);
    // The path is made selectable with the mouse so the user can copy it and find the file to
    // send.
    QLabel* log_path = make_label(ltr_path(crash_log_path()), QString(), Qt::AlignCenter, true);
    log_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(log_path);
    QPushButton* help = make_button(QStringLiteral("❓ راهنمای برنامه"), ButtonKind::Outlined);
    help->setObjectName(QStringLiteral("SupportHelp"));
    // Opens the help dialog on top of this one, with this dialog as parent. Closing help returns
    // to the support dialog, which stays open.
    QObject::connect(help, &QPushButton::clicked, dialog, [dialog] { show_help_dialog(dialog); });
    QPushButton* close = make_button(QStringLiteral("بستن"), ButtonKind::Filled);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addLayout(row({help, nullptr, close}));
    return dialog;
}

// Each show_ function builds a fresh dialog, so the content reflects the state at the time of the
// call.
void show_help_dialog(QWidget* parent) {
    run_dialog(build_help_dialog(parent));
}
void show_shortcuts_dialog(QWidget* parent) {
    run_dialog(build_shortcuts_dialog(parent));
}
// Uses the default argument, so the contact list comes from support_contacts().
void show_support_dialog(QWidget* parent) {
    run_dialog(build_support_dialog(parent));
}

// When no crash log exists yet, only an info message is shown. Otherwise the file is opened with
// the system's handler, and a toast confirms it even in noninteractive mode, where nothing is
// opened.
void open_crash_log(QWidget* parent) {
    const QString path = crash_log_path();
    if (!QFileInfo::exists(path)) {
        info(parent, QStringLiteral("خوشبختانه هیچ خطای ثبت‌شده‌ای وجود ندارد."),
             QStringLiteral("گزارش خطا"));
        return;
    }
    if (!dialog_seams::noninteractive())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    Toast::show_message(parent, QStringLiteral("فایل گزارش خطاها باز شد"), Tone::Info);
}

// Builds the cards top to bottom in display order. Each control gets its stored value first and is
// connected afterwards, so the initial selections do not trigger the handlers.
SettingsPage::SettingsPage(MainWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
    QVBoxLayout* layout = _page_shell(this, QStringLiteral("⚙️ تنظیمات و درباره"), QString());

    auto* output_card =
        new Card(QStringLiteral("پوشه خروجی پیش‌فرض"),
                 QStringLiteral(
                     "ابزارها این پوشه را به‌عنوان مقصد پیشنهاد می‌کنند."));
    output_dir_btn = make_button(QStringLiteral("📁 تغییر"), ButtonKind::Outlined);
    // The edit is read-only; only the change button alters it.
    output_dir_edit = new QLineEdit(window_._default_output_dir());
    output_dir_edit->setReadOnly(true);
    output_card->add(row({output_dir_btn, output_dir_edit}, 10, 1));
    // Whatever text the edit holds after the chooser returns is stored as the remembered output
    // folder.
    connect(output_dir_btn, &QPushButton::clicked, this, [this] {
        window_._choose_dir_into(output_dir_edit);
        window_._remember_output_dir(output_dir_edit->text());
    });
    layout->addWidget(output_card);

    auto* components_card = new Card(QStringLiteral("کتابخانه‌های اختیاری"),
                                     QStringLiteral("هرکدام فقط برای ابزار خودش لازم است."));
    for (const OptionalComponent& component : optional_components()) {
        // The install state is read once, when the page is built. showEvent does not refresh these
        // banners.
        const bool installed = component_installed(component.id);
        auto* banner = new Banner(component_status_text(component, installed), installed ? Tone::Success : Tone::Warn);
        banner->text_label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
        component_banners.push_back(banner);
        components_card->add(banner);
    }
    layout->addWidget(components_card);

    auto* font_card =
        new Card(QStringLiteral("اندازه فونت برنامه"),
                 QStringLiteral("برای نمایشگرهای ۴K یا وقتی متن‌ها ریز به نظر "
                                "می‌رسند. بی‌درنگ "
                                "اعمال می‌شود."));
    font_combo = new QComboBox;
    // For example, a stored 115 matches the third choice and selects "بزرگ". A value not among the
    // choices leaves font_index at -1.
    const int stored_percent = read_setting_int(window_.settings(), settings_keys::UI_FONT_PERCENT);
    int font_index = -1;
    for (const ScaleChoice& choice : UI_SCALE_CHOICES()) {
        font_combo->addItem(choice.label, choice.percent);
        if (choice.percent == stored_percent)
            font_index = font_combo->count() - 1;
    }
    // If there is no match, findData selects the item whose percent equals UI_SCALE_DEFAULT.
    font_combo->setCurrentIndex(font_index >= 0 ? font_index : font_combo->findData(UI_SCALE_DEFAULT));
    font_card->add(field_row(QStringLiteral("اندازه فونت:"), {font_combo, nullptr}));
    // The connection is made after the index is set, so loading the stored size does not write it
    // back or show a toast.
    connect(font_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &SettingsPage::_on_font_changed);
    layout->addWidget(font_card);

    auto* vault_card =
        new Card(QStringLiteral("امنیت گاوصندوق رمزها"), QStringLiteral("اگر گاوصندوق باز بماند، رمزها روی صفحه "
                                                                        "می‌مانند؛ این مدت را "
                                                                        "کوتاه "
                                                                        "بگذارید."));
    vault_lock_combo = new QComboBox;
    for (const VaultLockChoice& choice : vault_lock_choices())
        vault_lock_combo->addItem(choice.label, choice.minutes);
    // Sets the initial selection with signals blocked, before the change handler is connected.
    _sync_vault_lock_combo();
    vault_card->add(
        field_row(QStringLiteral("قفل خودکار پس از بی‌کاری:"), {vault_lock_combo, nullptr}));
    connect(vault_lock_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SettingsPage::_on_vault_lock_changed);
    layout->addWidget(vault_card);

    auto* spell_card = new Card(QStringLiteral("غلط‌یاب املایی"),
                                QStringLiteral("واژه‌های نادرست متن ورودی و کادرهای نامه‌نگاری هنگام نوشتن زیرخط "
                                               "می‌خورند؛ با کلیک راست پیشنهادها را ببینید."));
    spell_check_box = new QCheckBox(QStringLiteral("بررسی املای فارسی هنگام نوشتن"));
    // Any nonzero stored value means spell checking is on.
    spell_check_box->setChecked(read_setting_int(window_.settings(), settings_keys::SPELL_CHECK) != 0);
    spell_card->add(spell_check_box);
    connect(spell_check_box, &QCheckBox::toggled, this, &SettingsPage::_on_spell_check_toggled);
    layout->addWidget(spell_card);

    auto* data_card = new Card(QStringLiteral("داده‌ها، راهنما و گزارش خطا"));
    const QString data_dir = window_.data_dir();
    data_card->add(make_label(
        QStringLiteral(
            "پوشه داده‌های برنامه (گاوصندوق رمز و دفترچه نامه‌ها):\n") +
            ltr_path(data_dir),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    data_dir_btn = make_button(QStringLiteral("📂 باز کردن پوشه داده‌ها"), ButtonKind::Outlined);
    help_btn = make_button(QStringLiteral("❓ راهنمای برنامه"), ButtonKind::Outlined, QStringLiteral("میانبر: F1"));
    crash_log_btn = make_button(
        QStringLiteral("📄 گزارش خطاها"), ButtonKind::Outlined,
        QStringLiteral(
            "فایل ثبت خطاهای پیش‌بینی‌نشده — برای ارسال به پشتیبانی"));
    shortcuts_btn = make_button(QStringLiteral("⌨️ فهرست میانبرها"), ButtonKind::Outlined);
    reset_btn = make_button(QStringLiteral("↩️ بازنشانی تنظیمات"), ButtonKind::Danger);
    data_card->add(row({data_dir_btn, help_btn, crash_log_btn, nullptr}));
    data_card->add(row({shortcuts_btn, reset_btn, nullptr}));
    // The dialogs and the crash log opener get the main window as parent, not this page.
    connect(data_dir_btn, &QPushButton::clicked, this, [this] { open_in_explorer(window_.data_dir()); });
    connect(help_btn, &QPushButton::clicked, this, [this] { show_help_dialog(&window_); });
    connect(crash_log_btn, &QPushButton::clicked, this, [this] { open_crash_log(&window_); });
    connect(shortcuts_btn, &QPushButton::clicked, this, [this] { show_shortcuts_dialog(&window_); });
    connect(reset_btn, &QPushButton::clicked, this, [this] { window_._reset_all_settings(); });
    layout->addWidget(data_card);

    auto* about_card = new Card(QStringLiteral("درباره ") + APP_DISPLAY_NAME);
    // The version's digits are converted by persianize_digits before being joined into the text.
    about_card->add(make_label(QStringLiteral("نسخه ") + persianize_digits(APP_VERSION) +
                                   QStringLiteral(" — ساخته‌شده توسط ") + APP_AUTHOR +
                                   QStringLiteral("\nمسیر داده‌های برنامه: ") + ltr_path(data_dir),
                               QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    // Adds one link row per support contact that has an address; when there is none, the about
    // card shows only the version text.
    add_support_contact_rows(about_card->body(), support_contacts());
    layout->addWidget(about_card);
    layout->addStretch(1);
}

// The vault page and the output folder chooser can change these values while the settings page is
// hidden, so they are reloaded every time it is shown.
void SettingsPage::showEvent(QShowEvent* event) {
    _sync_vault_lock_combo();
    output_dir_edit->setText(window_._default_output_dir());
    QWidget::showEvent(event);
}

void SettingsPage::_sync_vault_lock_combo() {
    // If the stored minutes are not among the choices, the default minutes are selected. If
    // neither is found, the index stays -1 and nothing is selected.
    int index = vault_lock_combo->findData(read_vault_lock_minutes(window_.settings()));
    if (index < 0)
        index = vault_lock_combo->findData(settings_keys::VAULT_LOCK_MINUTES.default_value.toInt());
    // Blocking signals keeps _on_vault_lock_changed from running and storing the value it was just
    // given.
    const QSignalBlocker blocker(vault_lock_combo);
    vault_lock_combo->setCurrentIndex(index);
}

void SettingsPage::_on_font_changed(int index) {
    // An index of -1 gives an invalid QVariant, and the handler then stores nothing.
    const QVariant data = font_combo->itemData(index);
    if (!data.isValid())
        return;
    const int percent = data.toInt();
    // The setting is stored and the theme updated before any widget is refreshed, so the refreshed
    // fonts use the new percent.
    write_setting(window_.settings(), settings_keys::UI_FONT_PERCENT, percent);
    THEME.set_font_percent(percent);
    // The text page may not exist, and findChild returns null when no AICheckPage exists; each
    // refresh is skipped in that case.
    if (window_.text_page) {
        use_app_font(window_.text_page->input_edit, 12);
        use_app_font(window_.text_page->output_edit, 12);
    }
    if (auto* ai = window_.findChild<AICheckPage*>())
        use_app_font(ai->ai_input, 12);
    // The event carries the theme's percent after set_font_percent, not the raw combo value.
    emit window_.events().font_percent_changed(THEME.font_percent);
    Toast::show_message(&window_, QStringLiteral("اندازه فونت برنامه تغییر کرد"));
}

void SettingsPage::_on_vault_lock_changed(int index) {
    // An index of -1 gives invalid data, and the handler returns without changing anything.
    const QVariant data = vault_lock_combo->itemData(index);
    if (!data.isValid())
        return;
    // The vault page reads the stored minutes each time it is shown; the session restarts its idle timer.
    VaultSession::of(window_).set_lock_minutes(data.toInt());
}

// The choice is stored even when no spelling service exists yet. Only a service that already
// exists is switched at once.
void SettingsPage::_on_spell_check_toggled(bool on) {
    write_setting(window_.settings(), settings_keys::SPELL_CHECK, on ? 1 : 0);
    if (SpellService* service = SpellService::existing())
        service->set_enabled(on);
}

} // namespace tavindo
