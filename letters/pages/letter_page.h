#pragma once
// The letter page: composing an official letter from a template, a sender profile and a recipient, with a
// live preview, numbering, exports, the contact book, saved paragraphs, the history of saved letters and the
// mail merge. The page owns the letter book (letter_book.json in the data folder).
//
// One class, one file per responsibility: letter_page.cpp (building the page and the composer),
// letter_page_outputs.cpp (page images, exports, printing, copying, choices), letter_page_profiles.cpp,
// letter_page_contacts.cpp, letter_page_snippets.cpp, letter_page_history.cpp and letter_page_merge.cpp;
// the profile dialog has its own class in letter_profile_dialog.h.

#include "letters/letter_book.h"
#include "letters/letter_catalogue.h"
#include "letters/letter_draft.h"
#include "letters/letter_render.h"
#include "letters/pages/letter_profile_dialog.h"

#include <QDialog>
#include <QMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QShortcut;
class QStackedWidget;
class QTextBrowser;
class QTimer;
class QVBoxLayout;
class QScrollArea;
class QResizeEvent;

namespace tavindo {

class AppServices;
class Banner;
class CollapsibleCard;
class JobRunner;
class LetterPagesView;
class PathRow;
class ProgressPanel;

class LetterPage : public QWidget {
    Q_OBJECT
public:
    explicit LetterPage(AppServices& app, QWidget* parent = nullptr);

    // --- Composer ---
    void _refresh_letter_templates();
    const LetterTemplate* _current_letter_template() const;
    void _on_letter_template_changed();
    void _rebuild_letter_fields();
    LetterValues _letter_field_values() const;
    void _set_letter_field_values(const LetterValues& values);
    void _refresh_letter_profiles();
    LetterProfile* _current_letter_profile();
    void _sync_letter_profile_summary();
    LetterContact _current_letter_contact() const;
    void _sync_letter_day_range();
    void fill_letter_today();
    QString _letter_date_text() const;
    void assign_letter_number();
    void _sync_letter_attachment();
    LetterHeaderInfo _current_letter_header() const;
    std::shared_ptr<LetterDocument> _build_letter_document(bool with_manual = true);
    void reset_letter_manual_text();
    // Restarts the preview timer: the letter is rendered once typing pauses.
    void schedule_letter_preview();
    // Renders now (and cancels a pending render); on an image letterhead the page images follow after 160 ms.
    void update_letter_preview();
    // Draws the page images of an image letterhead (the pages the PDF and the printout have).
    void _refresh_letter_pages_view();
    // Ctrl+Enter: renders the letter and its page images now, toast "نامه از نو ساخته شد".
    void rebuild_letter_now();
    // The render options the form describes (everything but the template and its values).
    LetterRenderOptions _current_letter_options();
    // False (after a warning naming the input) when an input is beyond its size bound.
    bool _check_letter_inputs();
    void copy_letter_text();
    void send_letter_to_text_page();
    void export_letter_docx();
    void export_letter_pdf();
    void export_letter_txt();
    void print_current_letter();
    void _export_letter_file(const QString& extension, const QString& filter, bool pdf);
    bool _save_letter_book();
    void append_to_own_text(const QString& text);
    void save_letter_choices();
    void restore_letter_choices();

    // --- Profiles, contacts, snippets ---
    // Runs the profile dialog; absent when cancelled or the name is empty.
    std::optional<LetterProfile> _letter_profile_dialog(const LetterProfile* profile);
    void add_letter_profile();
    void edit_letter_profile();
    void delete_letter_profile();
    void _refresh_letter_contacts();
    void load_letter_contact();
    void save_letter_contact();
    void delete_letter_contact();
    void _refresh_letter_snippets();
    void insert_letter_snippet();
    void save_letter_snippet();
    void delete_letter_snippet();

    // --- History ---
    void save_letter_to_history();
    QVector<int> _visible_letter_history() const;
    void _refresh_letter_history();
    const LetterHistoryItem* _selected_letter_history();
    void _load_letter_history_item(const LetterHistoryItem& item, bool fresh);
    void open_letter_from_history();
    void duplicate_letter_from_history();
    void copy_letter_from_history();
    void delete_letter_from_history();
    void _sync_letter_history_actions();

    // --- Draft (letter_page_draft.cpp) ---
    // The form as a saved letter keeps it (template, values, recipient rows, details, own text).
    LetterHistoryItem _current_letter_form() const;
    LetterDraft _current_letter_draft() const;
    void _apply_letter_draft(const LetterDraft& draft);
    // Every change of the letter restarts the pause after which the draft is written.
    void schedule_letter_draft();
    // Writes the draft now when the letter changed since the last write (at closing, and after the pause).
    void save_letter_draft_now();
    // The offer shown at the start when a draft was kept: continue it, or start a new letter.
    void continue_letter_draft();
    void discard_letter_draft_offer();
    // Shows the offer of `offered_draft` (hidden when there is none).
    void _show_letter_draft_offer();

    // --- Mail merge ---
    void _refresh_letter_merge_list();
    void _set_letter_merge_checks(bool checked);
    QVector<LetterContact> _selected_letter_merge_contacts() const;
    void run_letter_merge();

    // Test seam: when set, the profile dialog is handed to it instead of being shown; it returns whether the
    // dialog was accepted.
    std::function<bool(LetterProfileDialog&)> profile_dialog_hook;

    LetterBook letter_book;
    // The last rendered letter with the manual edit applied; empty without a template.
    std::shared_ptr<LetterDocument> _letter_document;
    QMap<QString, QWidget*> _letter_field_widgets; // in form order by key; see _letter_field_order
    QStringList _letter_field_order;
    QTimer* _letter_preview_timer = nullptr;
    QTimer* _letter_pages_timer = nullptr;
    // Ctrl+S (Word export), Ctrl+Shift+C (copy), Ctrl+P (print), Ctrl+Return and Ctrl+Enter (rebuild).
    QList<QShortcut*> letter_shortcuts;

    Banner* book_banner = nullptr;
    QLineEdit* template_search = nullptr;
    QComboBox* category_combo = nullptr;
    QComboBox* template_combo = nullptr;
    QLabel* template_note = nullptr;
    QComboBox* profile_combo = nullptr;
    QLabel* profile_summary = nullptr;
    QComboBox* contact_combo = nullptr;
    QLineEdit* to_title_edit = nullptr;
    QLineEdit* to_org_edit = nullptr;
    QComboBox* to_style_combo = nullptr;
    QLineEdit* to_name_edit = nullptr;
    QLineEdit* to_city_edit = nullptr;
    QLineEdit* number_edit = nullptr;
    QSpinBox* year_spin = nullptr;
    QComboBox* month_combo = nullptr;
    QSpinBox* day_spin = nullptr;
    QCheckBox* spelled_date_check = nullptr;
    QList<QCheckBox*> attachment_checks;
    QSpinBox* attachment_pages_spin = nullptr;
    QLineEdit* attachment_edit = nullptr;
    QComboBox* layout_combo = nullptr;
    QComboBox* tone_combo = nullptr;
    QLabel* tone_hint = nullptr;
    QComboBox* length_combo = nullptr;
    QLabel* length_hint = nullptr;
    QLineEdit* subject_edit = nullptr;
    QWidget* fields_host = nullptr;
    QComboBox* extra_position_combo = nullptr;
    QPlainTextEdit* extra_edit = nullptr;
    QComboBox* snippet_combo = nullptr;
    Banner* checklist_banner = nullptr;
    QTextBrowser* paper = nullptr;
    LetterPagesView* pages_view = nullptr;
    QStackedWidget* preview_stack = nullptr;
    QLabel* preview_note = nullptr;
    QCheckBox* manual_check = nullptr;
    QWidget* manual_box = nullptr;
    QPlainTextEdit* manual_edit = nullptr;
    QPushButton* docx_button = nullptr;
    QPushButton* pdf_button = nullptr;
    QPushButton* print_button = nullptr;
    QLineEdit* history_search = nullptr;
    QTableWidget* history_table = nullptr;
    QLabel* history_empty = nullptr;        // the line shown while the table is empty
    QList<QPushButton*> history_actions;    // open, similar, copy, delete: they need a chosen letter
    CollapsibleCard* merge_card = nullptr;
    QListWidget* merge_list = nullptr;
    QComboBox* merge_format = nullptr;
    QCheckBox* merge_number_check = nullptr;
    QCheckBox* merge_history_check = nullptr;
    QPushButton* merge_button = nullptr;
    QLabel* merge_status = nullptr;
    ProgressPanel* merge_progress = nullptr;
    JobRunner* merge_runner = nullptr;
    QString letter_draft_file;
    std::optional<LetterDraft> offered_draft; // kept at the last run and not yet continued or set aside
    Banner* draft_offer = nullptr;
    QTimer* _letter_draft_timer = nullptr;
    static constexpr int LETTER_DRAFT_DELAY_MS = 800;
    // The form and the preview side by side from this page width on; below it a toggle shows one of them.
    static constexpr int LETTER_SIDE_BY_SIDE_WIDTH = 1040;
    bool letter_columns_side_by_side() const;
    QScrollArea* letter_form_scroll = nullptr;
    QWidget* letter_preview_column = nullptr;
    QPushButton* preview_toggle = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _make_letter_field_widget(const LetterField& field);
    // The file to write the letter to: the preview brought up to date, its inputs checked, then a save dialog
    // starting at a name from the subject (the extension added when typed without one). Empty when there is
    // no letter, an input is over its bound or the dialog was cancelled.
    QString _letter_save_path(const QString& extension, const QString& filter);
    void _after_merge(int succeeded, int failed);
    void _install_letter_shortcuts();
    // The cards of the recent letters and of the mail merge (letter_page_history.cpp, letter_page_merge.cpp).
    QWidget* _build_letter_history_card();
    QWidget* _build_letter_merge_card();

    void _build_letter_draft_offer(QVBoxLayout* layout);
    // Puts the form in a scrolling column and the preview card beside it (letter_page_columns.cpp).
    void _arrange_letter_columns(QVBoxLayout* page_layout, QWidget* preview_card);
    void _sync_letter_columns();
    // From now on a change of the form is the user's: it makes the draft.
    void _arm_letter_draft();

    AppServices& app_;
    bool built_ = false;
    bool draft_armed_ = false;
    bool draft_dirty_ = false;
    bool draft_written_ = false; // a draft of this run was written (the file no longer holds the offered one)
    LetterDraft pristine_draft_; // the form as the start left it
};

} // namespace tavindo
