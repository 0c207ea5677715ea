#pragma once
// Letter composition: a template, the values of its form, a tone, a sender profile, a recipient and the
// header data become a LetterDocument, the one structure every output is made from (plain text and HTML
// here; DOCX, PDF, printing and page images elsewhere). Rendering is pure text work, fast enough for every
// keystroke, and never fails on incomplete input: each gap shows LETTER_MISSING_MARK and the checklist says
// what is still missing.
//
// All functions are pure apart from existence tests of image paths and may run on any thread with their own
// copies of the inputs (the mail merge renders on a worker).

#include "common/letter_paper.h"
#include "letters/letter_book.h"
#include "letters/letter_catalogue.h"
#include "text/text_clean.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace tavindo {

// Printed in place of an empty value: "…" (U+2026).
inline const QString LETTER_MISSING_MARK = QStringLiteral("\u2026");
// The cleaning applied to the subject and every paragraph: the text page's default with links kept, except
// that Arabic letter forms are mapped by _letter_arabic_forms (which keeps the hamza of "مسئول", "تأیید",
// "هیئت", "ارائه") instead of the general map, which would misspell them in an official letter.
extern const TextCleanOptions LETTER_CLEAN_OPTIONS;
// Font family of letter_html when the caller passes none (the window passes its application font).
inline const QString LETTER_DEFAULT_FONT_FAMILY = QStringLiteral("Vazirmatn");

// The data printed at the top of the letter.
struct LetterHeaderInfo {
    QString number;     // letter number as printed
    QString date_text;  // date as printed (jalali_date_text)
    QString attachment; // attachment line as printed
    QString layout;     // one of LETTER_LAYOUTS; LETTER_LAYOUT_SIMPLE by default

    LetterHeaderInfo();
    ordered_json to_dict() const;
    static LetterHeaderInfo from_dict(const ordered_json& data);
};

// A rendered letter, split into the blocks every output prints in this order: logo, header lines, meta rows,
// address lines, subject, greeting, paragraphs, closing, signature lines, footer lines. On an image letterhead
// (letterhead_path set) the image replaces logo, header and footer and `margins` is the text area.
struct LetterDocument {
    QString layout;                             // layout of the header it was built with
    QStringList header_lines;                   // centred lines at the top
    QVector<QPair<QString, QString>> meta_rows; // (label, value): number, date, attachment
    QStringList address_lines;                  // recipient block
    QString subject;                            // without its label
    QString greeting;                           // the tone's greeting
    QStringList paragraphs;                     // one paragraph may hold several lines separated by "\n"
    QString closing;                            // the tone's closing
    QStringList signature_lines;                // signer's name and position
    QStringList footer_lines;                   // contact line under the letter
    QString logo_path;                          // logo above the header, or empty
    QString letterhead_path;                    // full-page letterhead image, or empty
    LetterMargins margins;                      // text area on the letterhead
    QStringList missing_fields;                 // labels of form fields left empty, first appearance, no repeats

    LetterDocument();
    // True when letterhead_path names an existing file at the moment of the call.
    bool uses_letterhead() const;

    // Keys as the members; meta rows as [label, value] pairs, margins as {top, bottom, left, right}.
    ordered_json to_dict() const;
    static LetterDocument from_dict(const ordered_json& data);
};

// Everything of a render besides the template and its values. An absent profile or contact leaves their
// blocks empty; names outside the catalogue (tone, length, position, layout) fall back to the defaults.
struct LetterRenderOptions {
    QString tone_name;                    // LETTER_DEFAULT_TONE
    std::optional<LetterProfile> profile; // sender
    std::optional<LetterContact> contact; // recipient
    LetterHeaderInfo header;
    QString subject_override; // replaces the template's subject when not blank
    QString extra_paragraph;  // the user's own text; each non-blank line becomes a paragraph
    QString extra_position;   // LETTER_DEFAULT_EXTRA_POSITION
    QString length;           // LETTER_DEFAULT_LENGTH
    bool tidy = true;         // clean subject and paragraphs with LETTER_CLEAN_OPTIONS

    LetterRenderOptions();
};

// The letter. Every user text (values, override, own text, profile, contact, header) first loses the
// characters XML cannot carry (U+0000–U+0008, U+000B, U+000C, U+000E–U+001F, U+FFFE, U+FFFF) and the bidi
// embedding, override and isolate controls (U+202A–U+202E, U+2066–U+2069), which would let a text show in
// another order than it reads; a carriage return (alone or before a line feed) becomes a line feed. Paths of
// the logo and the letterhead keep the bidi controls (they name files and are never printed). Never throws on
// content; sizes are checked by check_letter_input_sizes.
LetterDocument render_letter(const LetterTemplate& tpl, const LetterValues& values,
                             const LetterRenderOptions& options = LetterRenderOptions());

// Bounds of one input, in UTF-8 bytes: a text of several lines (a long form field, the own text, the manual
// text) and a one-line field.
inline constexpr int LETTER_TEXT_MAX_BYTES = 64 * 1024;
inline constexpr int LETTER_LINE_MAX_BYTES = 4 * 1024;
// Throws UserError naming the first input above its bound (template fields by their label; values of keys the
// template does not have count as one-line fields).
void check_letter_input_sizes(const LetterTemplate& tpl, const LetterValues& values,
                              const LetterRenderOptions& options = LetterRenderOptions());
// Throws UserError when `path` cannot name the file a letter is written to: empty, a folder (or ending in a
// slash) or an existing entry that is no regular file (a device, a pipe). Every letter writer calls it before
// adding an extension, so that such a target is refused instead of a file being written beside it.
void _letter_check_output_target(const QString& path);

// The whole letter as plain text: the blocks that are not blank, one empty line between blocks.
QString letter_plain_text(const LetterDocument& doc);
// Writes letter_plain_text as UTF-8 with a byte-order mark; ".txt" is appended when the path has no
// extension. Returns the path written; throws UserError when writing fails.
QString save_letter_text(const LetterDocument& doc, const QString& path);
// The right-to-left HTML of the letter for the preview, the PDF and the printout. Every text is escaped;
// `transparent` leaves out the paper background so that a letterhead painted underneath stays visible.
QString letter_html(const LetterDocument& doc, const QString& font_family = QString(), int base_pt = 11,
                    bool transparent = false);
// The structural problems of the letter, in a fixed order; empty when it is complete. A logo file that exists
// but does not decode is named last (it is left out of every output).
QStringList letter_checklist(const LetterDocument& doc);
// True when `path` names a file Qt's image reader decodes. Decoded once per version of the file (path, size
// and modification time), so that the preview can ask on every keystroke; thread-safe.
bool _letter_image_readable(const QString& path);
// The warning of an export that left out a logo it could not read.
QString _letter_logo_warning(const QString& path);

// --- Pieces of rendering, exposed for the tests and the later writers ---

using LetterTokens = QHash<QString, QString>;

// The token map of a render (tone phrases, sender, recipient, header, the template's fields, amount_words).
LetterTokens _letter_tokens(const LetterTemplate& tpl, const LetterValues& values, const LetterTone& tone,
                            const LetterProfile* profile, const LetterContact* contact, const LetterHeaderInfo& header);
// Fills every token; empty or unknown ones become the mark and their names are appended to `empty_names`.
QString _fill_letter_text(const QString& text, const LetterTokens& tokens, QStringList* empty_names = nullptr);
// Fills tokens that have a value; every other brace text stays as written.
QString _fill_letter_free_text(const QString& text, const LetterTokens& tokens);
// The user's own text as paragraphs: filled as free text, split at every line break, trimmed, blank dropped.
QStringList _letter_extra_paragraphs(const QString& text, const LetterTokens& tokens);
// Expansion paragraphs filled, keeping only those without an empty token.
QStringList _letter_expansion_paragraphs(const QStringList& paragraphs, const LetterTokens& tokens);
QStringList _letter_header_lines(const LetterProfile& profile, const QString& layout);
QStringList _letter_signature_lines(const LetterProfile& profile);
QStringList _letter_footer_lines(const LetterProfile& profile, const QString& layout);
// ARABIC_TO_PERSIAN without the entries that drop or replace a hamza or maddah (U+0623, U+0625, U+0624,
// U+0626, U+0653, U+0654).
QString _letter_arabic_forms(const QString& text);
// The tidy step of rendering: _letter_arabic_forms, then process_text with LETTER_CLEAN_OPTIONS. The
// missing-value mark keeps the spaces around it.
QString _letter_tidy(const QString& text);
// A user text made safe for every output: XML-forbidden characters and (with `strip_bidi`) the bidi embedding,
// override and isolate controls dropped, CR and CRLF turned into LF.
QString _letter_clean_user_text(const QString& text, bool strip_bidi = true);
bool _letter_is_bidi_control(char16_t c);
// "&", "<", ">" escaped (quotes too when `attribute`).
QString _letter_html_escape(const QString& text, bool attribute = false);

} // namespace tavindo
