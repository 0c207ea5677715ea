// The letter page's saved paragraphs (snippets).
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "kit/services.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tavindo {

using namespace letter_page_util;

// --- Snippets -------------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_snippets() {
    // The current title is kept across the rebuild, with signals blocked throughout. An empty book
    // shows the EMPTY_SNIPPETS placeholder instead. When the old title is gone, the first item is
    // chosen.
    const QString previous = snippet_combo->currentText();
    const QSignalBlocker block(snippet_combo);
    snippet_combo->clear();
    for (const LetterSnippet& s : letter_book.snippets)
        snippet_combo->addItem(s.title);
    if (letter_book.snippets.isEmpty())
        snippet_combo->addItem(EMPTY_SNIPPETS);
    const int keep = snippet_combo->findText(previous);
    snippet_combo->setCurrentIndex(keep >= 0 ? keep : 0);
}

void LetterPage::insert_letter_snippet() {
    const LetterSnippet* s = letter_book.snippet_titled(snippet_combo->currentText());
    if (!s) {
        Toast::show_message(app_.window_widget(), QStringLiteral("بند ذخیره\u200cشده\u200cای برای درج انتخاب نشده است"),
                            Tone::Warn);
        return;
    }
    const QString title = s->title;
    append_to_own_text(s->text);
    Toast::show_message(app_.window_widget(), QStringLiteral("بند «%1» درج شد").arg(title));
}

// Saves the whole own-text box as a snippet. The suggested title is its first line cut to 40
// characters, e.g. a 60-character first line offers its first 40.
void LetterPage::save_letter_snippet() {
    const QString text = extra_edit->toPlainText().trimmed();
    if (text.isEmpty()) {
        warn(app_.window_widget(), QStringLiteral("ابتدا متن دلخواه را بنویسید، بعد آن را ذخیره کنید."));
        return;
    }
    bool ok = false;
    const QString title =
        get_text_input(app_.window_widget(), QStringLiteral("ذخیره بند دلخواه"), QStringLiteral("نام این بند:"),
                       text.section(QLatin1Char('\n'), 0, 0).left(40), &ok)
            .trimmed();
    if (!ok || title.isEmpty())
        return;
    // An existing title is overwritten only after confirmation, and only its text changes; a new
    // title is appended at the end.
    if (LetterSnippet* existing = letter_book.snippet_titled(title)) {
        if (!ask(app_.window_widget(), QStringLiteral("بند «%1» از قبل وجود دارد؛ جایگزین شود؟").arg(title)))
            return;
        existing->text = text;
    } else {
        letter_book.snippets.append(LetterSnippet{title, text});
    }
    _save_letter_book();
    _refresh_letter_snippets();
    select_text(snippet_combo, title);
    Toast::show_message(app_.window_widget(), QStringLiteral("بند دلخواه ذخیره شد"));
}

void LetterPage::delete_letter_snippet() {
    const QString title = snippet_combo->currentText();
    LetterSnippet* s = letter_book.snippet_titled(title);
    if (!s) {
        Toast::show_message(app_.window_widget(), QStringLiteral("بندی برای حذف انتخاب نشده است"), Tone::Warn);
        return;
    }
    if (!ask(app_.window_widget(), QStringLiteral("بند «%1» حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(title)))
        return;
    // The index is the pointer's offset into the snippet storage.
    letter_book.snippets.remove(int(s - letter_book.snippets.data()));
    _save_letter_book();
    _refresh_letter_snippets();
    Toast::show_message(app_.window_widget(), QStringLiteral("بند حذف شد"), Tone::Info);
}

} // namespace tavindo
