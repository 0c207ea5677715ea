#pragma once
// The built-in vocabulary of the official-letter composer: categories, kinds, layouts, lengths, positions of
// the user's own text, tones, expansion paragraphs, forms of address, standard phrases, form fields and
// letter templates, with their four lookups.
//
// The names (categories, kinds, layouts, ...) are constants here; the prose (tones, expansions, phrases,
// fields, templates) is data in letters/data/*.json, compiled into the program as a Qt resource and read
// once, on first use (thread-safe). Everything is read-only afterwards: the GUI thread and the mail-merge
// worker read it without locking. All texts are compared exactly; the zero-width non-joiner (U+200C) inside
// words is part of the text.

#include "common/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

namespace tavindo {

// --- Categories, in the order of every list ---
extern const QString LETTER_CAT_ORG;         // "سازمانی"
extern const QString LETTER_CAT_HR;          // "منابع انسانی"
extern const QString LETTER_CAT_FINANCE;     // "مالی"
extern const QString LETTER_CAT_LEGAL;       // "حقوقی و قراردادها"
extern const QString LETTER_CAT_PROCUREMENT; // "خرید و تدارکات"
extern const QString LETTER_CAT_PROJECT;     // "پروژه و فنی"
extern const QString LETTER_CAT_MEDIA;       // "نمایشگاهی و رسانه‌ای"
extern const QString LETTER_CAT_MEETING;     // "جلسات"
extern const QString LETTER_CAT_GOV;         // "دولتی"
extern const QString LETTER_CAT_DISCIPLINE;  // "انضباطی"
extern const QString LETTER_CAT_LOGISTICS;   // "لجستیک"
extern const QString LETTER_CAT_BANK;        // "بانکی و بیمه‌ای"
extern const QStringList LETTER_CATEGORIES;  // the twelve, in the order above

// --- Kinds: the function a letter performs (22, in order). "تأیید" has expansions but no template. ---
extern const QStringList LETTER_KINDS;

// --- Header layouts (what each prints: letter_render.h) ---
extern const QString LETTER_LAYOUT_SIMPLE;   // "اداری ساده" (default of a header and of a history entry)
extern const QString LETTER_LAYOUT_ORG;      // "رسمی سازمانی"
extern const QString LETTER_LAYOUT_COMPANY;  // "شرکتی"
extern const QString LETTER_LAYOUT_PERSONAL; // "شخصی"
extern const QString LETTER_LAYOUT_BARE;     // "بدون سربرگ"
extern const QString LETTER_LAYOUT_IMAGE;    // "سربرگ تصویری"
extern const QStringList LETTER_LAYOUTS;

// --- Body lengths: short drops every optional paragraph, long adds the kind's expansion paragraphs ---
extern const QString LETTER_LEN_SHORT;  // "کوتاه"
extern const QString LETTER_LEN_NORMAL; // "استاندارد"
extern const QString LETTER_LEN_LONG;   // "مفصل"
extern const QStringList LETTER_LENGTHS;
extern const QString LETTER_DEFAULT_LENGTH;
// Length → the hint shown under the length selector.
extern const QHash<QString, QString> LETTER_LENGTH_HINTS;

// --- Where the user's own text goes ---
extern const QString LETTER_EXTRA_END;   // "پایان متن" (default)
extern const QString LETTER_EXTRA_START; // "ابتدای متن"
extern const QString LETTER_EXTRA_ONLY;  // "جایگزین کل متن"
extern const QStringList LETTER_EXTRA_POSITIONS;
extern const QString LETTER_DEFAULT_EXTRA_POSITION;

// --- Forms of address; the first is a contact's default, "بدون عنوان" prints the name alone ---
extern const QStringList LETTER_ADDRESS_STYLES;
extern const QString LETTER_ADDRESS_NO_TITLE; // "بدون عنوان"

// Advice shown in the information banner of the letter page.
extern const QString LETTER_STYLE_HINT;

// The marker that opens an optional body paragraph: "؟" (U+061F). It is never printed.
inline constexpr char16_t _OPTIONAL = u'\u061F';

// A register of the letter. The five phrase fields are the tokens {greeting} {opening} {request} {closing}
// {honorific}; greeting and closing are also printed above and below the body.
struct LetterTone {
    QString name;
    QString greeting;
    QString opening;
    QString request;
    QString closing;
    QString honorific;
    QString hint; // shown under the tone selector; may be empty

    ordered_json to_dict() const;
    static LetterTone from_dict(const ordered_json& data);
};

// Long-form paragraphs of a kind: `lead` before the template body, `tail` after it. Tokens are allowed; a
// paragraph with any empty token is dropped when the letter is rendered (never marked).
struct LetterExpansion {
    QStringList lead;
    QStringList tail;

    ordered_json to_dict() const;
    static LetterExpansion from_dict(const ordered_json& data);
};

// One form field. `key` is also the token name in template texts.
struct LetterField {
    QString key;
    QString label;
    QString kind = QStringLiteral("text"); // text, long, date, number, choice
    QStringList choices;                   // for choice; the first is preselected by the form
    QString placeholder;
    bool required = true; // only effect: the form shows " (اختیاری)" after the label when false

    ordered_json to_dict() const;
    static LetterField from_dict(const ordered_json& data);
};

// The five field kinds, in the order above.
extern const QStringList LETTER_FIELD_KINDS;

// One letter template. `fields` are field specs: an optional prefix ("~" optional here, "!" required here),
// the key, and optionally "|" and a label for this template only. A body paragraph that begins with
// _OPTIONAL is left out when any of its tokens is empty or when the length is short.
struct LetterTemplate {
    QString key;
    QString title;
    QString category;
    QString kind;
    QString subject;
    QStringList body;
    QStringList fields;
    QString keywords; // Latin search words separated by spaces
    QString note;     // advice shown under the selector; may be empty

    ordered_json to_dict() const;
    static LetterTemplate from_dict(const ordered_json& data);
};

// (purpose, phrase) pairs the page offers for copying into the user's text; rendering never inserts them.
struct LetterPhrase {
    QString purpose;
    QString phrase;
};

// The whole catalogue, built once from the data files.
struct LetterCatalogue {
    QVector<LetterTone> tones;                               // LETTER_TONES, in order
    QStringList tone_names;                                  // LETTER_TONE_NAMES
    QVector<LetterField> fields;                             // LETTER_FIELD_DEFS in declaration order
    QHash<QString, int> field_index;                         // key -> index into fields
    QVector<LetterTemplate> templates;                       // LETTER_TEMPLATES in catalogue order
    QHash<QString, int> template_index;                      // key -> index into templates (LETTER_TEMPLATE_BY_KEY)
    QStringList template_search_texts;                       // per template: the _search_key of its joined search text
    QVector<std::pair<QString, LetterExpansion>> expansions; // LETTER_EXPANSIONS in registration order
    LetterExpansion default_expansion;                       // LETTER_EXPANSION_DEFAULT
    QVector<LetterPhrase> standard_phrases;                  // LETTER_STANDARD_PHRASES
};

// The catalogue (built on first call; aborts the program when the compiled-in data is malformed, which the
// catalogue tests rule out).
const LetterCatalogue& letter_catalogue();

// Short names for the tables.
const QVector<LetterTone>& letter_tones();
const QStringList& letter_tone_names();
const QVector<LetterTemplate>& letter_templates();
const QVector<LetterField>& letter_field_defs();
const QVector<LetterPhrase>& letter_standard_phrases();
extern const QString LETTER_DEFAULT_TONE; // "اداری استاندارد", the first tone

// The tone with exactly this name; the first tone for an empty or unknown name.
const LetterTone& letter_tone_by_name(const QString& name);
// The expansion registered for the kind, or the default expansion.
const LetterExpansion& letter_expansion_of(const QString& kind);
// The shared definition of a field key, or nullptr.
const LetterField* letter_field_def(const QString& key);
// The field a template's field spec denotes: a copy of the shared definition with this template's label and
// prefix applied; an undefined key gives a required text field whose key and label are the key.
LetterField letter_field_of(const QString& spec);
// The template with this key, or nullptr.
const LetterTemplate* letter_template_by_key(const QString& key);
// In catalogue order: the templates of `category` (all when empty) whose joined title, category, kind,
// keywords and subject contain `query` after both pass through _search_key (all when the query is empty).
QVector<const LetterTemplate*> letter_templates_of(const QString& category = QString(),
                                                   const QString& query = QString());

// The names of the tokens in a text, in order of appearance (repeats kept). A token is "{" + a name matching
// [A-Za-z_][A-Za-z0-9_]* + "}"; any other brace text is plain text.
QStringList letter_token_names(const QString& text);
// Internal scanner shared with rendering: when a token starts at `pos`, returns its name's length and sets
// `length` to the whole token's length; -1 otherwise.
int _letter_token_at(const QString& text, int pos, int* length);

} // namespace tavindo
