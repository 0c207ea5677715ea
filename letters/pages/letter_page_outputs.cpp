// The letter page's outputs: the page images of an image letterhead, Word, PDF and text exports, printing,
// copying, the letter book's save and the remembered choices.
#include "letters/letter_docx.h"
#include "letters/letter_pages.h"
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"
#include "letters/pages/letter_printing.h"

#include "common/digits.h"
#include "common/json.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "kit/services.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace tavindo {

using namespace letter_page_util;

// Renders only when the document uses an image letterhead; otherwise it returns and leaves the
// view and note as they were. It works on a copy of the shared pointer, so the document stays
// alive through the render even if _letter_document is replaced.
void LetterPage::_refresh_letter_pages_view() {
    const std::shared_ptr<LetterDocument> doc = _letter_document;
    if (!doc || !doc->uses_letterhead())
        return;
    try {
        // At most LETTER_PREVIEW_MAX_PAGES images come back, so reaching that count means the
        // letter may run longer.
        const QVector<QImage> images =
            letter_page_images(*doc, APP_FONT_FAMILY, 11, LETTER_PREVIEW_DPI, LETTER_PREVIEW_MAX_PAGES);
        pages_view->set_pages(images);
        QString note = LETTERHEAD_NOTE;
        // A one-page letter gets only the letterhead note. From two pages on, the count is added,
        // e.g. 3 pages shows the number in Persian digits. Reaching the cap adds a suffix saying
        // there may be more.
        if (images.size() > 1) {
            QString count = persianize_digits(QString::number(images.size())) + QStringLiteral(" صفحه");
            if (images.size() >= LETTER_PREVIEW_MAX_PAGES)
                count += QStringLiteral(" یا بیشتر");
            note += QLatin1Char('\n') +
                    QStringLiteral("متن نامه در %1 جا شده است؛ اگر باید یک\u200cصفحه\u200cای بماند، طول متن را "
                                   "«کوتاه» کنید، متن دلخواه را کوتاه\u200cتر بنویسید یا حاشیه\u200cها را کمتر "
                                   "بگیرید.")
                        .arg(count);
        }
        preview_note->setText(note);
    } catch (const std::exception& e) {
        // The view is emptied so that stale pages do not sit beside the error note.
        pages_view->set_pages({});
        preview_note->setText(QStringLiteral("ساخت پیش\u200cنمایش سربرگ تصویری ممکن نشد: ") +
                              QString::fromUtf8(e.what()));
    }
}

// --- Outputs --------------------------------------------------------------------------------------------------

namespace {
// The current letter, rendered now when a preview is still pending; a toast when there is none.
} // namespace

void LetterPage::copy_letter_text() {
    // Rendering any pending preview first keeps the copied text current. A null _letter_document
    // afterwards gets the no-template toast.
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    QApplication::clipboard()->setText(letter_plain_text(*_letter_document));
    Toast::show_message(app_.window_widget(), QStringLiteral("متن نامه کپی شد"));
}

void LetterPage::send_letter_to_text_page() {
    // Renders a pending preview first, like the copy action, then passes the plain text with the
    // message to show.
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    app_.send_to_text_page(letter_plain_text(*_letter_document),
                           QStringLiteral("متن نامه به صفحه پردازش متن منتقل شد"));
}

// Returns an empty path when there is no document, when an input fails its size check, or when the
// dialog is cancelled; callers stop on empty. On a non-empty return, _letter_document has just
// been refreshed.
QString LetterPage::_letter_save_path(const QString& extension, const QString& filter) {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return QString();
    }
    if (!_check_letter_inputs())
        return QString();
    // The default name is the subject, falling back to the template title, made file-safe. For
    // example, an empty subject under template title X starts the dialog at X.docx in the default
    // output folder.
    QString name = _letter_document->subject.trimmed();
    if (name.isEmpty())
        if (const LetterTemplate* tpl = _current_letter_template())
            name = tpl->title;
    const QString start =
        QDir(app_._default_output_dir()).filePath(letter_file_stem(name) + QLatin1Char('.') + extension);
    QString path = get_save_file_name(app_.window_widget(), QStringLiteral("ذخیره نامه"), start, filter);
    if (!path.isEmpty()) {
        // A name typed without a suffix gets the requested extension, e.g. letter becomes
        // letter.pdf. A name with any suffix, even a different one, is kept as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + extension;
        // The folder is remembered only when a path was chosen.
        app_._remember_output_dir(QFileInfo(path).absolutePath());
    }
    return path;
}

// Shared by the Word and PDF exports, with pdf choosing the writer. Only UserError is caught.
// Picture warnings gathered by the writer are shown only after a successful save.
void LetterPage::_export_letter_file(const QString& extension, const QString& filter, bool pdf) {
    const QString path = _letter_save_path(extension, filter);
    if (path.isEmpty())
        return;
    QStringList warnings;
    try {
        // The toast and status show the path the writer returns, not the dialog's path.
        const QString written = pdf ? save_letter_pdf(*_letter_document, path, APP_FONT_FAMILY, &warnings)
                                    : save_letter_docx(*_letter_document, path, APP_FONT_FAMILY, &warnings);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه در «%1» ذخیره شد").arg(ltr_isolate(written)));
        app_.set_status(QStringLiteral("نامه ذخیره شد: ") + ltr_isolate(written));
    } catch (const UserError& e) {
        warn(app_.window_widget(), (pdf ? QStringLiteral("ساخت پی\u200cدی\u200cاف ممکن نشد:\n")
                                        : QStringLiteral("ذخیره فایل ورد ممکن نشد:\n")) +
                                       e.message());
        return;
    }
    // An unreadable letterhead or logo is left out of the file: say which.
    if (!warnings.isEmpty())
        warn(app_.window_widget(), warnings.join(QLatin1Char('\n')), QStringLiteral("تصویر خوانده نشد"));
}

void LetterPage::export_letter_docx() {
    _export_letter_file(QStringLiteral("docx"), QStringLiteral("سند ورد (*.docx)"), false);
}

void LetterPage::export_letter_pdf() {
    _export_letter_file(QStringLiteral("pdf"), QStringLiteral("پی\u200cدی\u200cاف (*.pdf)"), true);
}

void LetterPage::print_current_letter() {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    // Without interaction, the print is only recorded as a shown-dialog entry carrying the
    // subject, and nothing is printed.
    if (dialog_seams::noninteractive()) {
        // Tests: the print preview is a dialog of its own that no seam answers.
        dialog_seams::shown().append({QStringLiteral("print"), QString(), _letter_document->subject});
        return;
    }
    print_letter(*_letter_document, app_.window_widget(), APP_FONT_FAMILY);
}

void LetterPage::export_letter_txt() {
    // Text export has no letterhead, so no picture warnings are gathered, and unlike Word and PDF
    // it sets no app status.
    const QString path = _letter_save_path(QStringLiteral("txt"), QStringLiteral("فایل متنی (*.txt)"));
    if (path.isEmpty())
        return;
    try {
        const QString written = save_letter_text(*_letter_document, path);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه در «%1» ذخیره شد").arg(ltr_isolate(written)));
    } catch (const UserError& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره فایل متنی ممکن نشد:\n") + e.message());
    }
}

// Returns false silently when no template is current. Otherwise the size limits are checked on a
// local copy of the options, so adding the manual text leaves the page's state unchanged.
bool LetterPage::_check_letter_inputs() {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl)
        return false;
    try {
        LetterRenderOptions options = _current_letter_options();
        // The manual text is one more text of several lines.
        if (manual_check->isChecked())
            options.extra_paragraph += manual_edit->toPlainText();
        check_letter_input_sizes(*tpl, _letter_field_values(), options);
        return true;
    } catch (const UserError& e) {
        warn(app_.window_widget(), e.message());
        return false;
    }
}

// A failed save warns and returns false. The in-memory book keeps its changes either way, and the
// callers here go on regardless of the result.
bool LetterPage::_save_letter_book() {
    try {
        letter_book.save();
        return true;
    } catch (const UserError& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره دفترچه نامه\u200cها ممکن نشد:\n") + e.message());
        return false;
    }
}

// Trailing whitespace is removed before the newline and the whole result is trimmed. For example,
// "a \n" plus "b" gives "a\nb", and appending to an empty box gives just the new text.
void LetterPage::append_to_own_text(const QString& text) {
    QString current = extra_edit->toPlainText();
    while (!current.isEmpty() && current.back().isSpace())
        current.chop(1);
    extra_edit->setPlainText((current + QLatin1Char('\n') + text).trimmed());
}

// Stores the five combos' texts, not their indexes, as a JSON object under LETTER_CHOICES;
// restoring matches them by text.
void LetterPage::save_letter_choices() {
    ordered_json data = ordered_json::object();
    data["tone"] = tone_combo->currentText().toStdString();
    data["layout"] = layout_combo->currentText().toStdString();
    data["length"] = length_combo->currentText().toStdString();
    data["profile"] = profile_combo->currentText().toStdString();
    data["extra_position"] = extra_position_combo->currentText().toStdString();
    write_setting(app_.settings(), settings_keys::LETTER_CHOICES,
                  QString::fromUtf8(QByteArray::fromStdString(data.dump())));
}

void LetterPage::restore_letter_choices() {
    const QString stored = read_setting_json(app_.settings(), settings_keys::LETTER_CHOICES);
    if (stored.isEmpty())
        return;
    // With exceptions off, bad JSON parses to a discarded value that is not an object, so a
    // corrupt setting is ignored.
    const ordered_json saved = ordered_json::parse(stored.toUtf8().toStdString(), nullptr, false);
    if (!saved.is_object())
        return;
    const std::pair<const char*, QComboBox*> combos[] = {{"tone", tone_combo},
                                                         {"layout", layout_combo},
                                                         {"length", length_combo},
                                                         {"profile", profile_combo},
                                                         {"extra_position", extra_position_combo}};
    // A key that is missing, not a string, or names text no longer in its combo leaves that combo
    // unchanged.
    for (const auto& [key, combo] : combos) {
        auto it = saved.find(key);
        if (it != saved.end() && it->is_string())
            select_text(combo, QString::fromStdString(it->get<std::string>()));
    }
}

} // namespace tavindo
