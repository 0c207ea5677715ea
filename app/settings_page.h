#pragma once
// The settings and about page, and the shell's dialogs around it: help, keyboard shortcuts, support,
// the crash-log opener and the reset of every stored preference.

#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavindo {

class Banner;
class MainWindow;

struct ScaleChoice {
    QString label;
    int percent;
};
// Font-size choices in combo order.
const std::vector<ScaleChoice>& UI_SCALE_CHOICES();

// One optional component as the settings page lists it.
struct OptionalComponent {
    QString id;      // "mupdf", "word", "qrcode", "shaping", "heif"
    QString purpose; // what it is needed for
};
const std::vector<OptionalComponent>& optional_components();
// Whether the component is usable in this run (HEIF: what register_extra_image_formats() found at start-up).
bool component_installed(const QString& id);
// "{purpose}: نصب است" or "{purpose}: نصب نیست — {install command}" (the banner adds ✅ or ⚠️).
QString component_status_text(const OptionalComponent& component, bool installed);

struct ShortcutRow {
    QString keys;
    QString description;
};
const std::vector<ShortcutRow>& shortcut_rows();

struct SupportContact {
    QString symbol;
    QString label;
    QString url;   // mailto: or https: link
    QString shown; // the link's text
};
// The support addresses that exist (rows of the one table in settings_page.cpp that have an address).
std::vector<SupportContact> support_contacts();
// One framed rich-text link per contact appended to `layout`; returns how many.
int add_support_contact_rows(QVBoxLayout* layout, const std::vector<SupportContact>& contacts);

// The dialogs, built but not shown (the screenshot renderer and tests look at them).
QDialog* build_help_dialog(QWidget* parent);
QDialog* build_shortcuts_dialog(QWidget* parent);
// Without contacts it says where help is (the help document, the crash log) instead of listing addresses.
QDialog* build_support_dialog(QWidget* parent, const std::vector<SupportContact>& contacts = support_contacts());
// Shown modally; without interaction (tests) the dialog's title is recorded as a shown "dialog".
void show_help_dialog(QWidget* parent);
void show_shortcuts_dialog(QWidget* parent);
void show_support_dialog(QWidget* parent);
void open_crash_log(QWidget* parent);

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(MainWindow& window, QWidget* parent = nullptr);

    QLineEdit* output_dir_edit = nullptr;
    QPushButton* output_dir_btn = nullptr;
    std::vector<Banner*> component_banners;
    QComboBox* font_combo = nullptr;
    QComboBox* vault_lock_combo = nullptr;
    QCheckBox* spell_check_box = nullptr;
    QPushButton* data_dir_btn = nullptr;
    QPushButton* help_btn = nullptr;
    QPushButton* crash_log_btn = nullptr;
    QPushButton* shortcuts_btn = nullptr;
    QPushButton* reset_btn = nullptr;

    void _on_font_changed(int index);
    void _on_vault_lock_changed(int index);
    // Stores the spelling switch and turns the marks on or off in every field.
    void _on_spell_check_toggled(bool on);
    // Selects the stored vault lock minutes without running the change handler (the vault page may have
    // changed them).
    void _sync_vault_lock_combo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainWindow& window_;
};

} // namespace tavindo
