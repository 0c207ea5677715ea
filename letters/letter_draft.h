#pragma once
// The letter being written, kept as the user types (letter_draft.json in the application-data folder), so that
// a letter closed half-written (window closed, program ended, computer switched off) can be continued at the
// next start. One draft at a time; it is a copy of the form, never a letter of the history.

#include "letters/letter_book.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavindo {

inline constexpr int LETTER_DRAFT_VERSION = 1;

struct LetterDraft {
    double saved_at = 0.0; // seconds since the Unix epoch
    // Template, form values (with the recipient rows under __to_*), number, tone, layout, length, profile,
    // attachment text, own text and its position, as a saved letter keeps them.
    LetterHistoryItem form;
    QString subject;       // the subject typed over the template's own
    int year = 0;          // the date selectors; 0 = not kept (today is used)
    int month = 0;
    int day = 0;
    bool spelled_date = true;
    QStringList attachments; // the ticked attachment boxes, by their names
    int attachment_pages = 0;
    bool manual = false;     // the final text was edited by hand
    QString manual_text;

    // The title a user recognises the draft by: the subject, else the template's title.
    QString label() const;

    ordered_json to_dict() const;
    static LetterDraft from_dict(const ordered_json& data);
};

// letter_draft.json in `data_dir`.
QString letter_draft_path(const QString& data_dir);
// The draft stored at `path`; absent when there is none. A file that cannot be read or is not a draft is set
// aside (…damaged-YYYYMMDD-HHMMSS) so that it is never taken for a letter, and absent is returned.
std::optional<LetterDraft> load_letter_draft(const QString& path);
// Writes the draft atomically; throws UserError (the previous draft then stays as it was).
void save_letter_draft(const QString& path, const LetterDraft& draft);
// Removes the stored draft, if any.
void remove_letter_draft(const QString& path);

} // namespace tavindo
