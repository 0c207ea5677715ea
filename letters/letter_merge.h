#pragma once
// Mail merge: one letter for every contact of a list, each with its own number, one file each in a folder.
// The letter page and `tavindo-cli letter merge` both run it: numbers are taken first (in list order, the
// profile's counter moving on by one per contact whether or not its letter is then written), then every
// letter is rendered from the same snapshot, named after its contact and subject and written under a free
// name, so that no file already in the folder is ever replaced. Contacts are told apart by their position in
// the list, never by their label: two contacts may share one.
//
// Word and text letters may be made on any thread from a snapshot of their own; PDF letters need Qt's text
// layout and painting and are made on the thread of the QGuiApplication only.

#include "letters/letter_render.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace tavindo {

class LetterBook;

enum class LetterMergeFormat { Docx, Text, Pdf };

struct LetterMergeFormatInfo {
    LetterMergeFormat format;
    QString label;     // shown in the window's format selector
    QString cli_key;   // the command line's option, without "--"
    QString extension; // with its dot
    bool in_window;    // offered by the window (its merge runs off the GUI thread: no PDF there)
};
// The formats in the order the window offers them (Word first).
const QVector<LetterMergeFormatInfo>& letter_merge_formats();
const LetterMergeFormatInfo& letter_merge_format_info(LetterMergeFormat format);

// Everything a merged letter is made from besides its contact and number.
struct LetterMergeSetup {
    LetterTemplate tpl;
    LetterValues values;
    LetterRenderOptions options; // its contact and header number are replaced per letter
    LetterMergeFormat format = LetterMergeFormat::Docx;
    QString font_family; // empty: LETTER_DEFAULT_FONT_FAMILY
    QString folder;      // an existing folder
};

// One made letter.
struct LetterMergeLetter {
    int index = -1; // position of its item in the merge list
    LetterMergeItem item;
    LetterDocument doc;
    QString path;         // the file written
    QStringList warnings; // pictures left out (Word and PDF)
};

// The outcome of a run: made letters and failures, each in list order.
struct LetterMergeResult {
    QVector<LetterMergeLetter> made;
    QVector<QPair<int, QString>> errors; // (position, message)
    bool stopped = false;                // cut off by should_stop before every item was tried
};

struct LetterMergeHooks {
    std::function<bool()> should_stop;                                       // checked before each letter
    std::function<void(int done, int total, const QString& label)> progress; // after each letter
    std::function<void(int index, const QString& label, const QString& message)> failed;
};

// The numbers of a merge, one item per contact in order. With `counter` each contact gets
// consume_letter_number(*counter, jalali_year), so the counter moves on by one per contact; without, every
// contact gets `fixed_number`. When the counter is exhausted, the items numbered so far are returned and
// `error` (when given) holds the reason.
QVector<LetterMergeItem> letter_merge_items(const QVector<LetterContact>& contacts, LetterProfile* counter,
                                            int jalali_year, const QString& fixed_number, QString* error = nullptr);

// The file name of a merged letter without extension: "{label} — {subject}" with spaces and em dashes removed
// from both ends, characters file names cannot hold replaced by "-", "نامه" when nothing is left.
QString letter_merge_file_stem(const QString& label, const QString& subject);

// One letter: checks the input sizes, renders it for the item's contact and number, and writes it in the
// folder under a free name. Throws UserError.
LetterMergeLetter make_merge_letter(const LetterMergeSetup& setup, const LetterMergeItem& item, int index = -1);

// Every letter in list order; a letter that fails is reported and the others are still made.
LetterMergeResult merge_letters(const LetterMergeSetup& setup, const QVector<LetterMergeItem>& items,
                                const LetterMergeHooks& hooks = {});

// The history entries of made letters, in the order they are added to the book (the list's order; each goes to
// the front, so the last letter ends up newest). They carry no recipient rows (`__to_…` values).
QVector<LetterHistoryItem> letter_merge_history(const LetterMergeSetup& setup, const QVector<LetterMergeLetter>& made,
                                                const QString& profile_name, double saved_at);
// Adds them to the book in that order (saving is the caller's business).
void add_letter_merge_history(LetterBook& book, const LetterMergeSetup& setup, const QVector<LetterMergeLetter>& made,
                              const QString& profile_name, double saved_at);

} // namespace tavindo
