#pragma once
// The letter composer's own persistent data, letter_book.json in the application-data folder: sender
// profiles (letterhead, signature, margins and a letter-number counter each), the contact book, saved
// paragraphs (snippets) and the history of saved letters; plus the small functions that turn book records
// into letter text (next number, Jalali dates, the recipient block, the attachment line).
//
// The book is used on the GUI thread only; a worker (mail merge) works on copies taken when it starts.

#include "common/json.h"
#include "persian/calendars.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <limits>
#include <optional>

namespace tavindo {

inline constexpr double LETTER_PAGE_WIDTH_MM = 210.0;
inline constexpr double LETTER_PAGE_HEIGHT_MM = 297.0;
inline constexpr int LETTER_BOOK_VERSION = 2;
inline constexpr int LETTER_HISTORY_LIMIT = 300;
// The largest counter (a stored value beyond it is read as this, never as a smaller number); see
// consume_letter_number.
inline constexpr qint64 LETTER_NUMBER_MAX = std::numeric_limits<qint64>::max();

// Form values by field key (also the type of every map of texts the letters code passes around).
using LetterValues = QMap<QString, QString>;

// The text area of a page on an image letterhead, in millimetres from the edges of an A4 sheet.
struct LetterMargins {
    double top = 45.0;
    double bottom = 30.0;
    double left = 20.0;
    double right = 20.0;

    // Never below 20 mm, even when the margins add up to more than the page.
    double body_width_mm() const;
    double body_height_mm() const;
    bool operator==(const LetterMargins& o) const {
        return top == o.top && bottom == o.bottom && left == o.left && right == o.right;
    }
};

// One sender.
struct LetterProfile {
    QString name;         // unique in the book; "پروفایل" when loaded empty
    QString org_name;     // header, signature, token sender_org
    QString person_name;  // signature, token sender_name, personal header
    QString person_title; // signature, token sender_title
    QString phone;
    QString email;
    QString website;
    QString address;
    QString logo_path;       // organisational and company layouts
    QString number_prefix;   // put before every letter number of this profile
    qint64 next_number = 1;  // counter of the next letter number, >= 1; only ever moves forward
    QString letterhead_path; // full-page letterhead image
    double margin_top = 45.0;
    double margin_bottom = 30.0;
    double margin_left = 20.0;
    double margin_right = 20.0;

    LetterMargins margins() const;
    // True when letterhead_path names an existing file at the moment of the call.
    bool has_letterhead() const;

    ordered_json to_dict() const;
    static LetterProfile from_dict(const ordered_json& data);
};

// One recipient in the contact book.
struct LetterContact {
    QString label; // unique in the book; "مخاطب" when loaded empty
    QString name;
    QString title; // position addressed
    QString org;
    QString style = QStringLiteral("جناب آقای"); // one of LETTER_ADDRESS_STYLES
    QString city;                                // kept in the book, never printed
    QString note;                                // kept in the file only

    ordered_json to_dict() const;
    static LetterContact from_dict(const ordered_json& data);
};

// One saved letter, with everything needed to rebuild its form.
struct LetterHistoryItem {
    double saved_at = 0.0; // seconds since the Unix epoch
    QString template_key;
    QString title;
    QString subject;
    QString recipient; // address lines joined with " — "
    QString number;
    QString date_text;
    QString tone;   // defaults to LETTER_DEFAULT_TONE
    QString layout; // defaults to LETTER_LAYOUT_SIMPLE
    QString length; // defaults to LETTER_DEFAULT_LENGTH
    QString profile;
    QString attachment;
    QString extra;          // the user's own text, unprocessed
    QString extra_position; // defaults to LETTER_DEFAULT_EXTRA_POSITION
    LetterValues values;    // form values; letters saved from the page add __to_name, __to_title, __to_org,
                            // __to_style and __to_city
    QString text;           // the whole letter as plain text

    LetterHistoryItem();
    ordered_json to_dict() const;
    static LetterHistoryItem from_dict(const ordered_json& data);
};

// One saved paragraph of the user's own text (tokens are filled like the user's own text).
struct LetterSnippet {
    QString title; // unique; "بند" when loaded empty
    QString text;

    ordered_json to_dict() const;
    static LetterSnippet from_dict(const ordered_json& data);
};

// One letter of a mail merge (never stored).
struct LetterMergeItem {
    LetterContact contact;
    QString number; // letter number for this contact; may be empty

    QString display_text() const { return contact.label; }
};

// Gives every contact after the first of an equal label the label with " ۲", " ۳", … (the first number no
// contact of the list uses), so that every contact can be found by its label. The book does this on load.
void make_contact_labels_unique(QVector<LetterContact>& contacts);

// letter_book.json in the application-data folder.
QString letter_book_path();

// The owner of the file. Nothing is read until load().
class LetterBook {
public:
    explicit LetterBook(const QString& path = QString()); // empty: letter_book_path()

    QString path;
    QVector<LetterProfile> profiles;
    QVector<LetterContact> contacts;
    QVector<LetterSnippet> snippets;
    QVector<LetterHistoryItem> history; // newest first
    // Text of the last load failure (Persian), empty after a successful load.
    QString load_error;
    // When the last load found a damaged file: where it was moved ("….damaged-YYYYMMDD-HHMMSS"), so that the
    // page can name it; empty otherwise, and empty when moving it failed (then save() retries and refuses to
    // overwrite the damaged file).
    QString set_aside_path;

    // Replaces the four lists from the file with the repairs of the from_dict functions; never throws. Equal
    // names within a list (profile names, contact labels, snippet titles) are made unique as
    // make_contact_labels_unique does, since every lookup goes by name.
    // A missing file is an empty book without error. A file that cannot be read or parsed, or whose top level
    // is not an object, gives an empty book and load_error, and is set aside at once so that no later save
    // overwrites it (unless `set_aside` is false: a reader that never saves, like the command line, leaves
    // the file where it is).
    void load(bool set_aside = true);
    // Writes the whole book atomically (version, profiles, contacts, snippets, the first 300 history entries;
    // UTF-8, one space of indent). Throws UserError when writing fails; the previous file then stays intact.
    void save();
    // The same bytes save() writes (ending with a line feed).
    QByteArray to_json_bytes() const;
    // The object save() writes.
    ordered_json to_dict() const;
    // Replaces the lists from an object exactly as load() does after parsing.
    void load_dict(const ordered_json& data);

    LetterProfile* profile_named(const QString& name);
    LetterContact* contact_labeled(const QString& label);
    LetterSnippet* snippet_titled(const QString& title);

    // Inserts at the front and keeps at most LETTER_HISTORY_LIMIT entries.
    void add_history(const LetterHistoryItem& item);
    // Replaces the profile at `index` by an edited copy, keeping the larger of the two counters so that a
    // number once issued is never issued again. Does nothing for an invalid index.
    void replace_profile(int index, LetterProfile edited);

private:
    bool damaged_pending_ = false; // a damaged file is still at `path` (moving it aside failed)
};

// The number the profile's counter gives now, without advancing it: prefix, year, "/", the counter padded to
// four digits, all in Persian digits ("م/۱۴۰۵/۰۰۱۲"). Empty when the profile is absent.
QString letter_number_preview(const LetterProfile* profile, int jalali_year);
// The number the counter gives now, and advances the counter by one (saving the book is the caller's
// business). Throws UserError when the counter has reached LETTER_NUMBER_MAX.
QString consume_letter_number(LetterProfile& profile, int jalali_year);

// Today's local date in the Jalali calendar.
Ymd today_jalali();
// "۱۴۰۵/۰۵/۰۲", or spelled "۲ مرداد ۱۴۰۵" (month name empty outside 1 to 12).
QString jalali_date_text(int year, int month, int day, bool spelled = false);

// Days the day selector offers for a Jalali month: the month's length in that year, 31 when the month is
// outside 1 to 12. A day above it is lowered to it (Aban has 30 days: day 31 of month 8 becomes 30).
int letter_month_days(int year, int month);
int clamp_letter_day(int year, int month, int day);

// The recipient block: 0 to 2 lines (position line, then name line). An absent contact gives none.
QStringList letter_address_lines(const LetterContact* contact);

// The attachment boxes of the letter page, in order.
extern const QStringList LETTER_ATTACHMENT_CHOICES;
// The attachment line: the checked names joined with "، ", then "{n} برگ" (Persian digits) when pages > 0,
// the two parts joined with " — ". Empty when nothing is checked and pages is 0.
QString letter_attachment_text(const QStringList& checked, int pages);

// A margin as read from a file: the fallback when it is not a number or lies outside 0 to 120 mm, else the
// value rounded to one decimal.
double _letter_margin_value(const ordered_json& raw, double fallback);

} // namespace tavindo
