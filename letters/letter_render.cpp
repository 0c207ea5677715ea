// Letter composition: tokens, filling, the body by length and position, tidying, the sender and recipient
// blocks, and the plain-text and HTML forms of the document.
#include "letters/letter_render.h"

#include "common/digits.h"
#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "persian/number_words.h"
#include "text/text_clean.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QUrl>

namespace tavindo {

namespace {

// Builds the process_text options that _letter_tidy uses. Links, hyperlinks, HTML tags, diacritics
// and emoji are left as typed. Letter spacing, digits, zero-width non-joiners, quotes, brackets,
// blank lines and line ends are normalised. The Arabic-to-Persian letter step is off here because
// _letter_arabic_forms runs before process_text and keeps the hamza forms.
TextCleanOptions make_clean_options() {
    TextCleanOptions o;
    o.remove_links = false;
    o.remove_hyperlinks = false;
    o.remove_html_tags = false;
    o.arabic_to_persian = false; // done by _letter_arabic_forms, which keeps hamza forms
    o.fix_yeh_kaf = true;
    o.remove_diacritics = false;
    o.remove_emoji = false;
    o.convert_digits = true;
    o.latinize_digits = false;
    o.fix_zwnj = true;
    o.remove_zwnj = false;
    o.collapse_spaces = true;
    o.fix_punctuation_spacing = true;
    o.unify_quotes = true;
    o.unify_brackets = true;
    o.collapse_blank_lines = true;
    o.trim_lines = true;
    return o;
}

// Labels of the meta rows that render_letter adds. letter_checklist finds the date row by
// comparing a row's label with META_DATE, so both places must use this one constant.
const QString META_NUMBER = QStringLiteral("شماره");
const QString META_DATE = QStringLiteral("تاریخ");
const QString META_ATTACHMENT = QStringLiteral("پیوست");

// A text made only of whitespace counts as blank. Blank texts are dropped: tidied paragraphs,
// plain-text blocks and HTML paragraph lines.
bool is_blank(const QString& text) {
    return strip_whitespace(text).isEmpty();
}

QString trimmed(const QString& text) {
    return strip_whitespace(text);
}

// Cleans the profile in place, on render_letter's own copy. Printable fields have their bidi
// controls stripped. The two file paths keep theirs (see below).
void clean_profile(LetterProfile& p) {
    for (QString* field : {&p.name, &p.org_name, &p.person_name, &p.person_title, &p.phone, &p.email, &p.website,
                           &p.address, &p.number_prefix})
        *field = _letter_clean_user_text(*field);
    // Paths name files: they are never printed, and changing them would lose the picture.
    for (QString* path : {&p.logo_path, &p.letterhead_path})
        *path = _letter_clean_user_text(*path, /*strip_bidi=*/false);
}

// Cleans every text field of the recipient, with bidi controls stripped, on render_letter's own
// copy of the contact.
void clean_contact(LetterContact& c) {
    for (QString* field : {&c.label, &c.name, &c.title, &c.org, &c.style, &c.city, &c.note})
        *field = _letter_clean_user_text(*field);
}

} // namespace

// Built once during static initialisation from make_clean_options and shared by every _letter_tidy
// call.
const TextCleanOptions LETTER_CLEAN_OPTIONS = make_clean_options();

// A header that is default-constructed or read without a "layout" key uses the simple layout.
LetterHeaderInfo::LetterHeaderInfo() : layout(LETTER_LAYOUT_SIMPLE) {}

LetterDocument::LetterDocument() : layout(LETTER_LAYOUT_SIMPLE) {}

LetterRenderOptions::LetterRenderOptions()
    : tone_name(LETTER_DEFAULT_TONE), extra_position(LETTER_DEFAULT_EXTRA_POSITION), length(LETTER_DEFAULT_LENGTH) {}

// True only when a path is set and it names an existing regular file. Whether the file decodes as
// an image is not checked here.
bool LetterDocument::uses_letterhead() const {
    return !letterhead_path.isEmpty() && QFileInfo(letterhead_path).isFile();
}

// Serialises every field as JSON in a fixed key order. Each meta row becomes a two-element array
// [label, value], and the margins become a nested object with four sides. from_dict reads back
// exactly this shape.
ordered_json LetterDocument::to_dict() const {
    auto list = [](const QStringList& items) {
        ordered_json out = ordered_json::array();
        for (const QString& item : items)
            out.push_back(item.toStdString());
        return out;
    };
    ordered_json meta = ordered_json::array();
    for (const auto& row : meta_rows)
        meta.push_back(ordered_json::array({row.first.toStdString(), row.second.toStdString()}));
    return ordered_json{
        {"layout", layout.toStdString()},
        {"header_lines", list(header_lines)},
        {"meta_rows", meta},
        {"address_lines", list(address_lines)},
        {"subject", subject.toStdString()},
        {"greeting", greeting.toStdString()},
        {"paragraphs", list(paragraphs)},
        {"closing", closing.toStdString()},
        {"signature_lines", list(signature_lines)},
        {"footer_lines", list(footer_lines)},
        {"logo_path", logo_path.toStdString()},
        {"letterhead_path", letterhead_path.toStdString()},
        {"margins",
         ordered_json{
             {"top", margins.top}, {"bottom", margins.bottom}, {"left", margins.left}, {"right", margins.right}}},
        {"missing_fields", list(missing_fields)},
    };
}

ordered_json LetterHeaderInfo::to_dict() const {
    return ordered_json{{"number", number.toStdString()},
                        {"date_text", date_text.toStdString()},
                        {"attachment", attachment.toStdString()},
                        {"layout", layout.toStdString()}};
}

// A missing key gives an empty string for number, date and attachment. For layout, the
// default-constructed value is passed as the fallback, so it stays LETTER_LAYOUT_SIMPLE.
LetterHeaderInfo LetterHeaderInfo::from_dict(const ordered_json& data) {
    LetterHeaderInfo h;
    h.number = json_qstring(data, "number");
    h.date_text = json_qstring(data, "date_text");
    h.attachment = json_qstring(data, "attachment");
    h.layout = json_qstring(data, "layout", h.layout);
    return h;
}

// Rebuilds a document from to_dict's shape without failing on bad input. A key that is missing or
// has the wrong JSON type leaves that field at its default. Non-string list items are skipped. A
// meta row is kept only when it is an array of exactly two strings.
LetterDocument LetterDocument::from_dict(const ordered_json& data) {
    // Returns an empty list when data is not an object or the key does not hold an array. The
    // is_object test comes before find.
    auto list = [&data](const char* key) {
        QStringList out;
        auto it = data.is_object() ? data.find(key) : data.end();
        if (it != data.end() && it->is_array()) {
            for (const auto& item : *it) {
                if (item.is_string())
                    out << QString::fromStdString(item.get<std::string>());
            }
        }
        return out;
    };
    LetterDocument doc;
    doc.layout = json_qstring(data, "layout", doc.layout);
    doc.header_lines = list("header_lines");
    // contains is checked before data["meta_rows"] because data is const. Indexing a const JSON
    // object with a missing key is undefined in nlohmann::json, so the check must come first.
    if (data.is_object() && data.contains("meta_rows") && data["meta_rows"].is_array()) {
        for (const auto& row : data["meta_rows"]) {
            if (row.is_array() && row.size() == 2 && row[0].is_string() && row[1].is_string())
                doc.meta_rows.append({QString::fromStdString(row[0].get<std::string>()),
                                      QString::fromStdString(row[1].get<std::string>())});
        }
    }
    doc.address_lines = list("address_lines");
    doc.subject = json_qstring(data, "subject");
    doc.greeting = json_qstring(data, "greeting");
    doc.paragraphs = list("paragraphs");
    doc.closing = json_qstring(data, "closing");
    doc.signature_lines = list("signature_lines");
    doc.footer_lines = list("footer_lines");
    doc.logo_path = json_qstring(data, "logo_path");
    doc.letterhead_path = json_qstring(data, "letterhead_path");
    // Each side of the margins falls back to its current default when absent. A margins object
    // that lacks only some sides keeps the defaults for those sides.
    if (data.is_object() && data.contains("margins")) {
        const ordered_json& m = data["margins"];
        doc.margins.top = json_get<double>(m, "top", doc.margins.top);
        doc.margins.bottom = json_get<double>(m, "bottom", doc.margins.bottom);
        doc.margins.left = json_get<double>(m, "left", doc.margins.left);
        doc.margins.right = json_get<double>(m, "right", doc.margins.right);
    }
    doc.missing_fields = list("missing_fields");
    return doc;
}

// --- User text ---

bool _letter_is_bidi_control(char16_t c) {
    // Matches the bidi embedding and override controls U+202A to U+202E and the isolates U+2066 to
    // U+2069.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Copies text one UTF-16 unit at a time and normalises line ends. CR LF and a lone CR each become
// one LF, so "a\r\nb" and "a\rb" both give "a\nb". Tab and LF are kept. With strip_bidi false,
// bidi controls pass through unchanged.
QString _letter_clean_user_text(const QString& text, bool strip_bidi) {
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            out += QLatin1Char('\n');
            // The LF after a CR is consumed here, so CR LF yields one line break rather than an
            // empty line.
            if (i + 1 < n && text[i + 1].unicode() == u'\n')
                ++i;
            continue;
        }
        // Unicode's own line and paragraph separators (and NEL) end a line like a typed line break; a
        // byte-order mark pasted mid-text, other control characters and non-characters are dropped.
        if (c == 0x2028 || c == 0x2029 || c == 0x85) {
            out += QLatin1Char('\n');
            continue;
        }
        // Drops C0 controls other than tab and LF, DEL, the C1 range up to 0x9F (NEL was already
        // turned into LF above), the byte-order mark U+FEFF, and U+FFFE and U+FFFF.
        if ((c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF || c == 0xFFFE ||
            c == 0xFFFF)
            continue;
        if (strip_bidi && _letter_is_bidi_control(c))
            continue;
        out += text[i];
    }
    return out;
}

// Always escapes &, < and >. Quotes are escaped only when attribute is true, because text content
// may hold them literally but they would end a quoted attribute value. Each character is handled
// once, so an existing "&amp;" becomes "&amp;amp;". For example, a"b gives a&quot;b in an
// attribute and a"b in text.
QString _letter_html_escape(const QString& text, bool attribute) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'\'':
            out += attribute ? QLatin1String("&#39;") : QLatin1String("'");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Maps Arabic letter forms to their Persian equivalents using the ARABIC_TO_PERSIAN table. The
// hamza-bearing letters and combining marks listed below are excluded, so words written with them
// keep their spelling. The map is a function-local static, built once; C++ guarantees that this
// initialisation is thread-safe. Characters without an entry are copied unchanged, and one
// character may be replaced by a string.
QString _letter_arabic_forms(const QString& text) {
    static const QHash<char16_t, QString> map = [] {
        QHash<char16_t, QString> m;
        for (const CharReplacement& r : ARABIC_TO_PERSIAN) {
            switch (r.from) {
            case 0x0623: // alef with hamza above: "تأیید", "مأموریت"
            case 0x0625: // alef with hamza below: "إعلام" in Arabic phrases
            case 0x0624: // waw with hamza: "مؤسسه"
            case 0x0626: // yeh with hamza: "مسئول", "هیئت", "ارائه"
            case 0x0653: // maddah above
            case 0x0654: // hamza above: "ۀ" written in two characters
                continue;
            default:
                m.insert(r.from, QString::fromUtf16(r.to));
            }
        }
        return m;
    }();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        auto it = map.constFind(c.unicode());
        if (it == map.constEnd())
            out += c;
        else
            out += it.value();
    }
    return out;
}

// Tidies filled text in three steps: letter forms first, then process_text, with
// LETTER_MISSING_MARK swapped for one noncharacter during cleaning and restored afterwards.
// Because the mark is a single guard character during cleaning, spacing rules treat it as one
// symbol and cannot split or close up its parts.
QString _letter_tidy(const QString& text) {
    // A noncharacter stands for the mark during cleaning, so that punctuation spacing leaves the gap visible.
    static const QChar guard(0xFDD0);
    QString work = _letter_arabic_forms(text);
    work.replace(LETTER_MISSING_MARK, QString(guard));
    work = process_text(work, LETTER_CLEAN_OPTIONS);
    work.replace(guard, LETTER_MISSING_MARK);
    return work;
}

// --- Tokens and filling ---

LetterTokens _letter_tokens(const LetterTemplate& tpl, const LetterValues& values, const LetterTone& tone,
                            const LetterProfile* profile, const LetterContact* contact,
                            const LetterHeaderInfo& header) {
    // Maps token names to their values. The map holds the tone's phrases, the sender and recipient
    // fields (empty strings when there is no profile or contact), the header number and date, each
    // template field's trimmed value, and amount_words. Template fields are inserted after the
    // fixed tokens, so a field with the same name as a fixed token replaces it.
    LetterTokens t;
    t.reserve(24);
    t.insert(QStringLiteral("greeting"), tone.greeting);
    t.insert(QStringLiteral("opening"), tone.opening);
    t.insert(QStringLiteral("request"), tone.request);
    t.insert(QStringLiteral("closing"), tone.closing);
    t.insert(QStringLiteral("honorific"), tone.honorific);
    const QString org = profile ? trimmed(profile->org_name) : QString();
    const QString person = profile ? trimmed(profile->person_name) : QString();
    // With no organisation name, sender_org falls back to the person's name. For example, org ""
    // and person "X" give sender_org "X".
    t.insert(QStringLiteral("sender_org"), org.isEmpty() ? person : org);
    t.insert(QStringLiteral("sender_name"), person);
    t.insert(QStringLiteral("sender_title"), profile ? trimmed(profile->person_title) : QString());
    t.insert(QStringLiteral("recipient_name"), contact ? trimmed(contact->name) : QString());
    t.insert(QStringLiteral("recipient_title"), contact ? trimmed(contact->title) : QString());
    t.insert(QStringLiteral("recipient_org"), contact ? trimmed(contact->org) : QString());
    t.insert(QStringLiteral("letter_number"), header.number);
    t.insert(QStringLiteral("today"), header.date_text);
    // amount_words is filled only when the template declares a field named "amount" and that
    // field's value is not empty. If number_to_persian_words throws on the value, the missing mark
    // is used instead, so one bad amount does not stop the whole letter from rendering.
    bool has_amount_field = false;
    for (const QString& spec : tpl.fields) {
        const QString key = letter_field_of(spec).key;
        t.insert(key, trimmed(values.value(key)));
        has_amount_field = has_amount_field || key == QLatin1String("amount");
    }
    QString words;
    const QString amount = t.value(QStringLiteral("amount"));
    if (has_amount_field && !amount.isEmpty()) {
        try {
            words = number_to_persian_words(amount);
        } catch (const std::exception&) {
            words = LETTER_MISSING_MARK;
        }
    }
    t.insert(QStringLiteral("amount_words"), words);
    return t;
}

// Replaces each token with its value. A token that is unknown or has an empty value becomes
// LETTER_MISSING_MARK, and its name is appended to empty_names; duplicates are kept, in order. A
// '{' where _letter_token_at finds no token (it returns a negative length) is copied through
// unchanged. last marks where the uncopied text begins. Example: "{a} {b}" with a="X" and b empty
// gives "X " followed by the mark, and empty_names ["b"].
QString _fill_letter_text(const QString& text, const LetterTokens& tokens, QStringList* empty_names) {
    QString out;
    out.reserve(text.size() + 64);
    int last = 0;
    int i = 0;
    while ((i = text.indexOf(QLatin1Char('{'), i)) >= 0) {
        int length = 0;
        const int name_length = _letter_token_at(text, i, &length);
        if (name_length < 0) {
            ++i;
            continue;
        }
        // Copies the literal text between the previous token and this one before writing the
        // value.
        out += QStringView(text).mid(last, i - last);
        const QString name = text.mid(i + 1, name_length);
        const QString value = tokens.value(name);
        if (value.isEmpty()) {
            out += LETTER_MISSING_MARK;
            if (empty_names)
                empty_names->append(name);
        } else {
            out += value;
        }
        i += length;
        last = i;
    }
    out += QStringView(text).mid(last);
    return out;
}

// Fills text the user typed freely. Only tokens with a non-empty value are replaced. Unknown or
// empty ones stay in the text as written, braces included, and are neither marked nor reported.
// last moves only on a replacement, so a kept token is copied through with the surrounding text.
QString _fill_letter_free_text(const QString& text, const LetterTokens& tokens) {
    QString out;
    out.reserve(text.size() + 32);
    int last = 0;
    int i = 0;
    while ((i = text.indexOf(QLatin1Char('{'), i)) >= 0) {
        int length = 0;
        const int name_length = _letter_token_at(text, i, &length);
        if (name_length < 0) {
            ++i;
            continue;
        }
        const QString value = tokens.value(text.mid(i + 1, name_length));
        if (!value.isEmpty()) {
            out += QStringView(text).mid(last, i - last);
            out += value;
            last = i + length;
        }
        i += length;
    }
    out += QStringView(text).mid(last);
    return out;
}

// Turns the free text into paragraphs. Tokens are filled first. Then CR LF, CR, vertical tab, form
// feed, the file, group and record separators, NEL and the Unicode line and paragraph separators
// all become LF. Each trimmed non-empty line becomes one paragraph, so "a\n\n b " gives ["a",
// "b"].
QStringList _letter_extra_paragraphs(const QString& text, const LetterTokens& tokens) {
    QString filled = _fill_letter_free_text(text, tokens);
    filled.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    filled.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const char16_t sep : {u'\u000B', u'\u000C', u'\u001C', u'\u001D', u'\u001E', u'\u0085', u'\u2028', u'\u2029'})
        filled.replace(QChar(sep), QLatin1Char('\n'));
    QStringList out;
    for (const QString& line : filled.split(QLatin1Char('\n'))) {
        const QString t = trimmed(line);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Keeps an expansion paragraph only when every token in it has a value. A single empty token drops
// the whole paragraph, and its missing names are not reported.
QStringList _letter_expansion_paragraphs(const QStringList& paragraphs, const LetterTokens& tokens) {
    QStringList out;
    for (const QString& paragraph : paragraphs) {
        QStringList empty;
        const QString filled = _fill_letter_text(paragraph, tokens, &empty);
        if (empty.isEmpty())
            out << filled;
    }
    return out;
}

// --- Sender blocks ---

QStringList _letter_header_lines(const LetterProfile& profile, const QString& layout) {
    // Builds the sender lines at the top of the letter. The bare layout has none. Personal gives
    // the person's name and address, company gives the organisation and website, and every other
    // layout gives only the organisation. Empty entries are removed, so an incomplete profile
    // simply yields fewer lines.
    QStringList lines;
    if (layout == LETTER_LAYOUT_BARE)
        return lines;
    if (layout == LETTER_LAYOUT_PERSONAL)
        lines << trimmed(profile.person_name) << trimmed(profile.address);
    else if (layout == LETTER_LAYOUT_COMPANY)
        lines << trimmed(profile.org_name) << trimmed(profile.website);
    else
        lines << trimmed(profile.org_name);
    lines.removeAll(QString());
    return lines;
}

// The signature block is the name on one line, then the title. When both title and organisation
// are present they are joined with a space, e.g. title "T" and org "O" give "T O". Empty entries
// are removed, so a profile with no name or title gives an empty block, which letter_checklist
// reports.
QStringList _letter_signature_lines(const LetterProfile& profile) {
    const QString name = trimmed(profile.person_name);
    const QString title = trimmed(profile.person_title);
    const QString org = trimmed(profile.org_name);
    QStringList lines{name, !title.isEmpty() && !org.isEmpty() ? title + QLatin1Char(' ') + org : title};
    lines.removeAll(QString());
    return lines;
}

// Only the org and company layouts have a footer. Address, phone and email are each given a
// Persian label. The website is added only for org, because the company layout already shows it in
// the header. All parts go on one line, separated by a bar with three spaces on each side. With no
// parts there is no footer at all.
QStringList _letter_footer_lines(const LetterProfile& profile, const QString& layout) {
    if (layout != LETTER_LAYOUT_ORG && layout != LETTER_LAYOUT_COMPANY)
        return {};
    QStringList parts;
    const QString address = trimmed(profile.address);
    const QString phone = trimmed(profile.phone);
    const QString email = trimmed(profile.email);
    const QString website = trimmed(profile.website);
    if (!address.isEmpty())
        parts << QStringLiteral("نشانی: ") + address;
    if (!phone.isEmpty())
        parts << QStringLiteral("تلفن: ") + phone;
    if (!email.isEmpty())
        parts << QStringLiteral("رایانامه: ") + email;
    if (layout == LETTER_LAYOUT_ORG && !website.isEmpty())
        parts << website;
    if (parts.isEmpty())
        return {};
    return {parts.join(QStringLiteral("   |   "))};
}

// --- Rendering ---

LetterDocument render_letter(const LetterTemplate& tpl, const LetterValues& raw_values,
                             const LetterRenderOptions& options) {
    // Every user text is made safe once, here.
    LetterValues values;
    // Every user-entered value is cleaned once, on copies, before anything else uses it. Options
    // and raw_values are not modified, and the helpers below receive cleaned text.
    for (auto it = raw_values.constBegin(); it != raw_values.constEnd(); ++it)
        values.insert(it.key(), _letter_clean_user_text(it.value()));
    std::optional<LetterProfile> profile = options.profile;
    if (profile)
        clean_profile(*profile);
    std::optional<LetterContact> contact = options.contact;
    if (contact)
        clean_contact(*contact);
    LetterHeaderInfo header = options.header;
    header.number = _letter_clean_user_text(header.number);
    header.date_text = _letter_clean_user_text(header.date_text);
    header.attachment = _letter_clean_user_text(header.attachment);
    const QString subject_override = _letter_clean_user_text(options.subject_override);
    const QString extra_text = _letter_clean_user_text(options.extra_paragraph);

    // 1-2: tone, tokens, length and position.
    const LetterTone& tone = letter_tone_by_name(options.tone_name);
    // These pointers point into the local optionals above and stay valid until render_letter
    // returns.
    const LetterProfile* profile_ptr = profile ? &*profile : nullptr;
    const LetterContact* contact_ptr = contact ? &*contact : nullptr;
    const LetterTokens tokens = _letter_tokens(tpl, values, tone, profile_ptr, contact_ptr, header);
    QStringList missing;
    // A length or extra position that is not in the known set falls back to the default instead of
    // failing.
    const QString length = LETTER_LENGTHS.contains(options.length) ? options.length : LETTER_DEFAULT_LENGTH;
    const QString position = LETTER_EXTRA_POSITIONS.contains(options.extra_position) ? options.extra_position
                                                                                     : LETTER_DEFAULT_EXTRA_POSITION;

    // 3-6: the body.
    const QStringList extra = _letter_extra_paragraphs(extra_text, tokens);
    // Only a non-empty extra text with the "only" position discards the template body, including
    // any long-letter expansions. An empty extra text with "only" still gives the template body.
    const bool replaced = !extra.isEmpty() && position == LETTER_EXTRA_ONLY;
    QStringList paragraphs;
    if (!replaced) {
        for (const QString& raw : tpl.body) {
            // A body paragraph that starts with the _OPTIONAL marker is optional. It is skipped in
            // short letters, and it is also dropped when any of its tokens is empty, so its gaps
            // are never reported. A required paragraph keeps the mark in each gap and reports the
            // names.
            const bool optional = raw.startsWith(QChar(_OPTIONAL));
            const QString text = optional ? raw.mid(1) : raw;
            if (optional && length == LETTER_LEN_SHORT)
                continue;
            QStringList empty;
            const QString filled = _fill_letter_text(text, tokens, &empty);
            if (optional && !empty.isEmpty())
                continue;
            paragraphs << filled;
            missing << empty;
        }
        // Long letters wrap the body in the kind's lead and tail paragraphs. Those paragraphs are
        // included only when all their tokens are filled.
        if (length == LETTER_LEN_LONG) {
            const LetterExpansion& expansion = letter_expansion_of(tpl.kind);
            paragraphs = _letter_expansion_paragraphs(expansion.lead, tokens) + paragraphs +
                         _letter_expansion_paragraphs(expansion.tail, tokens);
        }
    }
    // The "start" position puts the extra paragraphs before the body and "end" puts them after it.
    // Any other validated position uses the extra paragraphs alone.
    if (!extra.isEmpty()) {
        if (position == LETTER_EXTRA_START)
            paragraphs = extra + paragraphs;
        else if (position == LETTER_EXTRA_END)
            paragraphs += extra;
        else
            paragraphs = extra;
    }

    // 7: subject.
    const QString override_text = trimmed(subject_override);
    QString subject;
    // A subject override is filled with tokens, but its empty tokens are not reported. Only the
    // template subject adds its missing names.
    if (override_text.isEmpty()) {
        QStringList empty;
        subject = _fill_letter_text(tpl.subject, tokens, &empty);
        missing << empty;
    } else {
        subject = _fill_letter_text(override_text, tokens);
    }

    // 8: tidy.
    if (options.tidy) {
        subject = _letter_tidy(subject);
        QStringList cleaned;
        for (const QString& paragraph : paragraphs) {
            const QString c = _letter_tidy(paragraph);
            if (!is_blank(c))
                cleaned << c;
        }
        paragraphs = cleaned;
    }

    // 9-10: the document and its meta rows.
    LetterDocument doc;
    // Greeting and closing are taken from the tone as they are, without token filling or tidying.
    doc.layout = header.layout;
    doc.subject = subject;
    doc.greeting = tone.greeting;
    doc.paragraphs = paragraphs;
    doc.closing = tone.closing;
    doc.address_lines = letter_address_lines(contact_ptr);
    // The bare layout has no meta rows. Other layouts add number, date and attachment in that
    // order, each only when non-empty.
    if (header.layout != LETTER_LAYOUT_BARE) {
        if (!header.number.isEmpty())
            doc.meta_rows.append({META_NUMBER, header.number});
        if (!header.date_text.isEmpty())
            doc.meta_rows.append({META_DATE, header.date_text});
        if (!header.attachment.isEmpty())
            doc.meta_rows.append({META_ATTACHMENT, header.attachment});
    }

    // 11: sender blocks.
    if (profile_ptr) {
        // An image layout with an existing letterhead file takes the letterhead's path and margins
        // plus the signature only, with no header, logo or footer lines. An image layout without a
        // letterhead falls back to the org layout's text header, logo and footer.
        if (header.layout == LETTER_LAYOUT_IMAGE && profile_ptr->has_letterhead()) {
            doc.letterhead_path = profile_ptr->letterhead_path;
            doc.margins = profile_ptr->margins();
            doc.signature_lines = _letter_signature_lines(*profile_ptr);
        } else {
            const QString effective = header.layout == LETTER_LAYOUT_IMAGE ? LETTER_LAYOUT_ORG : header.layout;
            if (effective == LETTER_LAYOUT_ORG || effective == LETTER_LAYOUT_COMPANY)
                doc.logo_path = profile_ptr->logo_path;
            doc.header_lines = _letter_header_lines(*profile_ptr, effective);
            doc.signature_lines = _letter_signature_lines(*profile_ptr);
            doc.footer_lines = _letter_footer_lines(*profile_ptr, effective);
        }
    }

    // 12: missing fields, by label, once each, in order of first appearance.
    QHash<QString, QString> labels;
    // Template field keys are mapped to labels. Missing names are then listed by label, once each,
    // in order of first appearance. Names that are not declared as template fields are not listed.
    for (const QString& spec : tpl.fields) {
        const LetterField field = letter_field_of(spec);
        labels.insert(field.key, field.label);
    }
    for (const QString& name : missing) {
        auto it = labels.constFind(name);
        if (it != labels.constEnd() && !doc.missing_fields.contains(it.value()))
            doc.missing_fields << it.value();
    }
    return doc;
}

// --- Outputs ---

QString letter_plain_text(const LetterDocument& doc) {
    // Builds the plain-text form in reading order. Each multi-line part becomes one block with
    // newline-separated lines, and each paragraph is its own block. Blocks are separated by a
    // blank line, and blank blocks are skipped. The subject carries the Persian "subject:" prefix
    // only when it is not empty.
    QStringList meta;
    for (const auto& row : doc.meta_rows)
        meta << row.first + QStringLiteral(": ") + row.second;
    QStringList blocks;
    blocks << doc.header_lines.join(QLatin1Char('\n')) << meta.join(QLatin1Char('\n'))
           << doc.address_lines.join(QLatin1Char('\n'))
           << (doc.subject.isEmpty() ? QString() : QStringLiteral("موضوع: ") + doc.subject) << doc.greeting;
    blocks << doc.paragraphs;
    blocks << doc.closing << doc.signature_lines.join(QLatin1Char('\n')) << doc.footer_lines.join(QLatin1Char('\n'));
    QStringList kept;
    for (const QString& block : blocks) {
        if (!is_blank(block))
            kept << block;
    }
    return kept.join(QStringLiteral("\n\n"));
}

void check_letter_input_sizes(const LetterTemplate& tpl, const LetterValues& values,
                              const LetterRenderOptions& options) {
    // Throws UserError when a text is longer than max_bytes in UTF-8. The message gives the
    // field's name and the limit in kilobytes, written in Persian digits.
    auto check = [](const QString& text, int max_bytes, const QString& name) {
        // UTF-8 takes at most three bytes per UTF-16 unit: only texts near the bound are encoded.
        if (text.size() * 3 <= max_bytes || text.toUtf8().size() <= max_bytes)
            return;
        throw UserError(QStringLiteral("«%1» بیش از اندازه بلند است (بیشتر از %2 کیلوبایت)؛ آن را کوتاه\u200cتر کنید.")
                            .arg(name, persianize_digits(QString::number(max_bytes / 1024))));
    };
    QHash<QString, LetterField> fields;
    for (const QString& spec : tpl.fields) {
        const LetterField field = letter_field_of(spec);
        fields.insert(field.key, field);
    }
    // Values of declared fields use the text limit when the field's kind is "long" and the line
    // limit otherwise. Keys that are not template fields get the line limit and are named by their
    // raw key.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const auto field = fields.constFind(it.key());
        if (field == fields.constEnd())
            check(it.value(), LETTER_LINE_MAX_BYTES, it.key());
        else
            check(it.value(), field->kind == QLatin1String("long") ? LETTER_TEXT_MAX_BYTES : LETTER_LINE_MAX_BYTES,
                  field->label);
    }
    check(options.extra_paragraph, LETTER_TEXT_MAX_BYTES, QStringLiteral("متن دلخواه"));
    check(options.subject_override, LETTER_LINE_MAX_BYTES, QStringLiteral("موضوع"));
    check(options.header.number, LETTER_LINE_MAX_BYTES, QStringLiteral("شماره نامه"));
    check(options.header.date_text, LETTER_LINE_MAX_BYTES, QStringLiteral("تاریخ"));
    check(options.header.attachment, LETTER_LINE_MAX_BYTES, QStringLiteral("پیوست"));
    if (const std::optional<LetterProfile>& p = options.profile) {
        const std::pair<const QString*, QString> texts[] = {{&p->name, QStringLiteral("نام پروفایل")},
                                                            {&p->org_name, QStringLiteral("نام سازمان")},
                                                            {&p->person_name, QStringLiteral("نام امضاکننده")},
                                                            {&p->person_title, QStringLiteral("سمت امضاکننده")},
                                                            {&p->phone, QStringLiteral("تلفن")},
                                                            {&p->email, QStringLiteral("رایانامه")},
                                                            {&p->website, QStringLiteral("وبگاه")},
                                                            {&p->address, QStringLiteral("نشانی")},
                                                            {&p->number_prefix, QStringLiteral("پیش\u200cشماره نامه")},
                                                            {&p->logo_path, QStringLiteral("مسیر لوگو")},
                                                            {&p->letterhead_path, QStringLiteral("مسیر تصویر سربرگ")}};
        for (const auto& [text, name] : texts)
            check(*text, LETTER_LINE_MAX_BYTES, name);
    }
    if (const std::optional<LetterContact>& c = options.contact) {
        const std::pair<const QString*, QString> texts[] = {
            {&c->label, QStringLiteral("نام مخاطب در دفترچه")}, {&c->name, QStringLiteral("نام گیرنده")},
            {&c->title, QStringLiteral("سمت گیرنده")},          {&c->org, QStringLiteral("سازمان گیرنده")},
            {&c->style, QStringLiteral("عنوان خطاب")},          {&c->city, QStringLiteral("شهر")},
            {&c->note, QStringLiteral("یادداشت مخاطب")}};
        for (const auto& [text, name] : texts)
            check(*text, LETTER_LINE_MAX_BYTES, name);
    }
}

void _letter_check_output_target(const QString& path) {
    // Rejects an output path that is empty or only whitespace, ends in a slash or names an
    // existing directory, or names something that exists but is not a regular file. A path that
    // does not exist yet passes. The path is isolated left-to-right inside the Persian message.
    if (path.trimmed().isEmpty())
        throw UserError(QStringLiteral("مسیر فایل خروجی نامه خالی است."));
    const QFileInfo info(path);
    if (path.endsWith(QLatin1Char('/')) || info.isDir())
        throw UserError(QStringLiteral("«%1» یک پوشه است؛ مسیر خروجی باید نام یک فایل باشد.").arg(ltr_isolate(path)));
    if (info.exists() && !info.isFile())
        throw UserError(QStringLiteral("«%1» فایل معمولی نیست (دستگاه یا لوله)؛ مسیر خروجی باید نام یک فایل باشد.")
                            .arg(ltr_isolate(path)));
}

// Validates the target, then appends ".txt" only when the name has no suffix, so "a.doc" stays
// "a.doc". The text is written with a byte-order mark, and the path actually written is returned.
QString save_letter_text(const LetterDocument& doc, const QString& path) {
    _letter_check_output_target(path);
    QString final_path = path;
    if (QFileInfo(path).suffix().isEmpty())
        final_path += QStringLiteral(".txt");
    write_text_file_with_bom(final_path, letter_plain_text(doc));
    return final_path;
}

// Reports whether an image decodes. Results are cached per path and reused only while the file's
// modification time and size are unchanged, so a replaced file is decoded again. An empty path or
// a non-file returns false without touching the cache.
bool _letter_image_readable(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    struct Known {
        QDateTime modified;
        qint64 size;
        bool readable;
    };
    static QMutex mutex;
    static QHash<QString, Known> known;
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    {
        QMutexLocker lock(&mutex);
        auto it = known.constFind(path);
        if (it != known.constEnd() && it->modified == modified && it->size == size)
            return it->readable;
    }
    QImageReader reader(path);
    const bool readable = !reader.read().isNull();
    QMutexLocker lock(&mutex);
    known.insert(path, Known{modified, size, readable});
    return readable;
}

QString _letter_logo_warning(const QString& path) {
    // The path is isolated left-to-right so that a Latin path does not reorder the surrounding
    // Persian sentence.
    return QStringLiteral("تصویر لوگو «%1» خوانده نشد؛ نامه بدون لوگو نوشته شد.").arg(ltr_isolate(path));
}

// Builds Qt rich-text HTML in this order: logo, header lines, rule, meta rows, address, subject,
// greeting, paragraphs, closing, signature, rule, footer. Every text passes through
// _letter_html_escape. With transparent set, the body background colour is left out so the page
// can be drawn over a letterhead. Font sizes are relative to base_pt: at 11 the header is 14, the
// meta rows 10 and the footer 9.
QString letter_html(const LetterDocument& doc, const QString& font_family, int base_pt, bool transparent) {
    // The family goes inside a quoted style value: keep only characters that cannot end it.
    QString family;
    for (const QChar c : font_family.isEmpty() ? LETTER_DEFAULT_FONT_FAMILY : font_family) {
        if (c != QLatin1Char('\'') && c != QLatin1Char('"') && c != QLatin1Char('<') && c != QLatin1Char('>') &&
            c != QLatin1Char('&') && c != QLatin1Char(';') && c != QLatin1Char('\\') && c.unicode() >= 0x20)
            family += c;
    }
    const QString pt = QString::number(base_pt);
    // The rule is a 1-pixel-high hr with no border and a background colour, so it draws as a thin
    // coloured line.
    const QString rule =
        QStringLiteral("<hr style=\"height:1px; border-width:0; background-color:%1;\" />").arg(LETTER_PAPER_RULE);
    auto esc = [](const QString& text) { return _letter_html_escape(text); };

    QStringList out;
    out << QStringLiteral("<body dir=\"rtl\" style=\"%1color:%2; font-family:'%3'; font-size:%4pt;\">")
               .arg(transparent ? QString() : QStringLiteral("background-color:%1; ").arg(LETTER_PAPER_BG),
                    LETTER_PAPER_FG, family, pt);
    // A logo that does not decode is left out, not drawn as a broken picture (the checklist names it).
    const bool logo = _letter_image_readable(doc.logo_path);
    if (logo) {
        // The logo is referenced by a percent-encoded file URL and then escaped again as an
        // attribute value. It is drawn 64 pixels high.
        const QString src = QString::fromLatin1(QUrl::fromLocalFile(doc.logo_path).toEncoded());
        out << QStringLiteral("<p align=\"center\" style=\"margin-bottom:4px;\"><img src=\"%1\" height=\"64\" /></p>")
                   .arg(_letter_html_escape(src, true));
    }
    for (const QString& line : doc.header_lines)
        out << QStringLiteral("<p align=\"center\" style=\"margin:0 0 2px 0; font-size:%1pt;\"><b>%2</b></p>")
                   .arg(QString::number(base_pt + 3), esc(line));
    // The rule under the header depends on the header lines or on logo_path being set, not on
    // whether the logo decoded.
    if (!doc.header_lines.isEmpty() || !doc.logo_path.isEmpty())
        out << rule;
    for (const auto& row : doc.meta_rows)
        out << QStringLiteral("<p align=\"right\" style=\"margin:0; font-size:%1pt; color:%2;\">%3: %4</p>")
                   .arg(QString::number(base_pt - 1), LETTER_PAPER_MUTED, esc(row.first), esc(row.second));
    // A blank paragraph separates the meta rows from the recipient's address.
    if (!doc.meta_rows.isEmpty())
        out << QStringLiteral("<p style=\"margin:0;\">&nbsp;</p>");
    for (const QString& line : doc.address_lines)
        out << QStringLiteral("<p align=\"right\" style=\"margin:0;\"><b>%1</b></p>").arg(esc(line));
    if (!doc.subject.isEmpty())
        out << QStringLiteral("<p align=\"right\" style=\"margin-top:10px; margin-bottom:10px;\"><b>موضوع: %1</b></p>")
                   .arg(esc(doc.subject));
    if (!doc.greeting.isEmpty())
        out << QStringLiteral("<p align=\"right\" style=\"margin:0 0 8px 0;\">%1</p>").arg(esc(doc.greeting));
    // Line breaks inside a paragraph become <br />, and its blank lines are dropped. A paragraph
    // made only of blank lines produces no output. Paragraphs are justified with a 22-pixel
    // first-line indent.
    for (const QString& paragraph : doc.paragraphs) {
        QStringList lines;
        for (const QString& line : paragraph.split(QLatin1Char('\n'))) {
            if (!is_blank(line))
                lines << esc(line);
        }
        if (!lines.isEmpty())
            out << QStringLiteral("<p align=\"justify\" style=\"margin:0 0 8px 0; text-indent:22px;\">%1</p>")
                       .arg(lines.join(QStringLiteral("<br />")));
    }
    if (!doc.closing.isEmpty())
        out << QStringLiteral("<p align=\"justify\" style=\"margin:10px 0 0 0;\">%1</p>").arg(esc(doc.closing));
    // A blank paragraph separates the closing from the signature. Signature lines are aligned
    // left, the far side in right-to-left text.
    if (!doc.signature_lines.isEmpty())
        out << QStringLiteral("<p style=\"margin:0;\">&nbsp;</p>");
    for (const QString& line : doc.signature_lines)
        out << QStringLiteral("<p align=\"left\" style=\"margin:0;\"><b>%1</b></p>").arg(esc(line));
    if (!doc.footer_lines.isEmpty())
        out << rule;
    for (const QString& line : doc.footer_lines)
        out << QStringLiteral("<p align=\"center\" style=\"margin:0; font-size:%1pt; color:%2;\">%3</p>")
                   .arg(QString::number(base_pt - 2), LETTER_PAPER_MUTED, esc(line));
    out << QStringLiteral("</body>");
    return out.join(QLatin1Char('\n'));
}

// Lists problems as Persian messages, in a fixed order. The checks are: blank subject, no
// recipient, no body, no signature, unfilled fields (joined with the Persian comma), no date row
// outside the bare layout, image layout without an existing letterhead file, and a logo file that
// exists but does not decode. An empty list means none were found.
QStringList letter_checklist(const LetterDocument& doc) {
    QStringList out;
    if (is_blank(doc.subject))
        out << QStringLiteral("موضوع نامه خالی است.");
    if (doc.address_lines.isEmpty())
        out << QStringLiteral("گیرنده نامه مشخص نشده است.");
    if (doc.paragraphs.isEmpty())
        out << QStringLiteral("متن نامه خالی است.");
    if (doc.signature_lines.isEmpty())
        out << QStringLiteral("بلوک امضا خالی است؛ نام و سمت فرستنده را در پروفایل کامل کنید.");
    if (!doc.missing_fields.isEmpty())
        out << QStringLiteral("این فیلدها پر نشده\u200cاند: ") + doc.missing_fields.join(QStringLiteral("، "));
    bool has_date = false;
    for (const auto& row : doc.meta_rows)
        has_date = has_date || row.first == META_DATE;
    if (!has_date && doc.layout != LETTER_LAYOUT_BARE)
        out << QStringLiteral("تاریخ نامه خالی است.");
    if (doc.layout == LETTER_LAYOUT_IMAGE && !doc.uses_letterhead())
        out << QStringLiteral("برای قالب «سربرگ تصویری» باید در پروفایل فرستنده یک تصویر سربرگ موجود انتخاب شود؛ "
                              "فعلاً سربرگ متنی چاپ می\u200cشود.");
    // A logo path that names no existing file is not reported here; only an existing file that
    // fails to decode is.
    if (!doc.logo_path.isEmpty() && QFileInfo(doc.logo_path).isFile() && !_letter_image_readable(doc.logo_path))
        out << QStringLiteral("تصویر لوگو «%1» خوانده نشد؛ در نامه چاپ نمی\u200cشود. در پروفایل فرستنده تصویر "
                              "دیگری انتخاب کنید.")
                   .arg(ltr_isolate(doc.logo_path));
    return out;
}

} // namespace tavindo
