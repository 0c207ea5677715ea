// The letter catalogue: the names as constants, the prose read once from the compiled-in data files.
#include "letters/letter_catalogue.h"

#include "text/text_helpers.h"

#include <QFile>
#include <QtGlobal>

// Resources of a static library must be registered by name, outside any namespace.
static void init_letters_data_resource() {
    // Runs first in build_catalogue, so the ":/letters/data/..." paths that read_data opens are
    // registered before the first file is read; read_data aborts the program when a file cannot be
    // opened.
    Q_INIT_RESOURCE(letters_data);
}

namespace tavindo {

const QString LETTER_CAT_ORG = QStringLiteral("سازمانی");
const QString LETTER_CAT_HR = QStringLiteral("منابع انسانی");
const QString LETTER_CAT_FINANCE = QStringLiteral("مالی");
const QString LETTER_CAT_LEGAL = QStringLiteral("حقوقی و قراردادها");
const QString LETTER_CAT_PROCUREMENT = QStringLiteral("خرید و تدارکات");
const QString LETTER_CAT_PROJECT = QStringLiteral("پروژه و فنی");
const QString LETTER_CAT_MEDIA = QStringLiteral("نمایشگاهی و رسانه\u200cای");
const QString LETTER_CAT_MEETING = QStringLiteral("جلسات");
const QString LETTER_CAT_GOV = QStringLiteral("دولتی");
const QString LETTER_CAT_DISCIPLINE = QStringLiteral("انضباطی");
const QString LETTER_CAT_LOGISTICS = QStringLiteral("لجستیک");
const QString LETTER_CAT_BANK = QStringLiteral("بانکی و بیمه\u200cای");
// Filtering in letter_templates_of compares a template's category with the caller's string
// exactly. Each template's category comes from its data file's "category" value, not from this
// list, so a file whose value differs from these constants in any character, the U+200C included,
// is never matched by these names.
const QStringList LETTER_CATEGORIES = {
    LETTER_CAT_ORG,         LETTER_CAT_HR,         LETTER_CAT_FINANCE,   LETTER_CAT_LEGAL,
    LETTER_CAT_PROCUREMENT, LETTER_CAT_PROJECT,    LETTER_CAT_MEDIA,     LETTER_CAT_MEETING,
    LETTER_CAT_GOV,         LETTER_CAT_DISCIPLINE, LETTER_CAT_LOGISTICS, LETTER_CAT_BANK,
};

// Letter kinds are plain strings. letter_expansion_of compares them exactly with the "kind" of
// each registered expansion, so a kind spelled differently here or in the data falls back to the
// default expansion.
const QStringList LETTER_KINDS = {
    QStringLiteral("درخواست"), QStringLiteral("اطلاع\u200cرسانی"),
    QStringLiteral("پیگیری"),  QStringLiteral("پاسخ"),
    QStringLiteral("معرفی"),   QStringLiteral("دعوت"),
    QStringLiteral("اعتراض"),  QStringLiteral("شکایت"),
    QStringLiteral("تشکر"),    QStringLiteral("اخطار"),
    QStringLiteral("گزارش"),   QStringLiteral("استعلام"),
    QStringLiteral("تأیید"),   QStringLiteral("گواهی"),
    QStringLiteral("ابلاغ"),   QStringLiteral("ارجاع"),
    QStringLiteral("پیشنهاد"), QStringLiteral("اعلام آمادگی"),
    QStringLiteral("لغو"),     QStringLiteral("تمدید"),
    QStringLiteral("اصلاح"),   QStringLiteral("ارسال مدارک"),
};

const QString LETTER_LAYOUT_SIMPLE = QStringLiteral("اداری ساده");
const QString LETTER_LAYOUT_ORG = QStringLiteral("رسمی سازمانی");
const QString LETTER_LAYOUT_COMPANY = QStringLiteral("شرکتی");
const QString LETTER_LAYOUT_PERSONAL = QStringLiteral("شخصی");
const QString LETTER_LAYOUT_BARE = QStringLiteral("بدون سربرگ");
const QString LETTER_LAYOUT_IMAGE = QStringLiteral("سربرگ تصویری");
const QStringList LETTER_LAYOUTS = {LETTER_LAYOUT_SIMPLE,   LETTER_LAYOUT_ORG,  LETTER_LAYOUT_COMPANY,
                                    LETTER_LAYOUT_PERSONAL, LETTER_LAYOUT_BARE, LETTER_LAYOUT_IMAGE};

const QString LETTER_LEN_SHORT = QStringLiteral("کوتاه");
const QString LETTER_LEN_NORMAL = QStringLiteral("استاندارد");
const QString LETTER_LEN_LONG = QStringLiteral("مفصل");
const QStringList LETTER_LENGTHS = {LETTER_LEN_SHORT, LETTER_LEN_NORMAL, LETTER_LEN_LONG};
// Copies LETTER_LEN_NORMAL, which is defined earlier in this file. Namespace-scope objects of one
// translation unit are initialized in order of definition, so moving this line above that
// definition would copy a not-yet-constructed string.
const QString LETTER_DEFAULT_LENGTH = LETTER_LEN_NORMAL;
// Keyed by the three length constants; looking up any other string yields no hint.
const QHash<QString, QString> LETTER_LENGTH_HINTS = {
    {LETTER_LEN_SHORT, QStringLiteral("فقط بندهای ضروری؛ بندهای اختیاری (سابقه، توضیح تکمیلی و ...) حتی اگر پر "
                                      "شده باشند چاپ نمی\u200cشوند. مناسب نامه داخلی و ارجاع.")},
    {LETTER_LEN_NORMAL, QStringLiteral("ساختار متعارف نامه اداری: مقدمه، متن و درخواست. مناسب بیشتر نامه\u200cها.")},
    {LETTER_LEN_LONG, QStringLiteral("متن اصلی به\u200cهمراه بندهای تفصیلی (مقدمه، توضیح تکمیلی، اعلام آمادگی و "
                                     "درخواست پاسخ مکتوب). این بندها عمومی\u200cاند؛ پیش از ارسال بخوانید و هر بند "
                                     "نامناسب را با «متن دلخواه» جایگزین کنید.")},
};

const QString LETTER_EXTRA_END = QStringLiteral("پایان متن");
const QString LETTER_EXTRA_START = QStringLiteral("ابتدای متن");
const QString LETTER_EXTRA_ONLY = QStringLiteral("جایگزین کل متن");
const QStringList LETTER_EXTRA_POSITIONS = {LETTER_EXTRA_END, LETTER_EXTRA_START, LETTER_EXTRA_ONLY};
const QString LETTER_DEFAULT_EXTRA_POSITION = LETTER_EXTRA_END;

const QString LETTER_ADDRESS_NO_TITLE = QStringLiteral("بدون عنوان");
const QStringList LETTER_ADDRESS_STYLES = {
    QStringLiteral("جناب آقای"),       QStringLiteral("سرکار خانم"),      QStringLiteral("جناب آقای دکتر"),
    QStringLiteral("سرکار خانم دکتر"), QStringLiteral("جناب آقای مهندس"), QStringLiteral("سرکار خانم مهندس"),
    LETTER_ADDRESS_NO_TITLE,
};

const QString LETTER_STYLE_HINT = QStringLiteral(
    "نامه اداری حرفه\u200cای را با عبارت\u200cهایی مثل «به استحضار عالی می\u200cرساند»، «معروض می\u200cدارد» و "
    "«مستدعی است» سنگین نکنید. سبک امروزی مکاتبات اداری ایران رسمی، محترمانه، مستقیم و قابل پیگیری است؛ لحن "
    "«اداری استاندارد» برای بیشتر نامه\u200cها مناسب\u200cترین انتخاب است.");

// LetterField::from_dict checks every parsed kind against this list and replaces any kind not in
// it with "text".
const QStringList LETTER_FIELD_KINDS = {QStringLiteral("text"), QStringLiteral("long"), QStringLiteral("date"),
                                        QStringLiteral("number"), QStringLiteral("choice")};

const QString LETTER_DEFAULT_TONE = QStringLiteral("اداری استاندارد");

// --- Records ---

namespace {

// Returns an empty list when `object` is not an object, when the key is missing, or when its value
// is not an array. Non-string items are skipped silently, so ["a", 3, "b"] gives ["a", "b"].
QStringList json_string_list(const ordered_json& object, const char* key) {
    QStringList out;
    if (!object.is_object())
        return out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const auto& item : *it) {
        if (item.is_string())
            out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

// Always yields a JSON array, even for an empty list, so json_string_list reads the result back
// unchanged.
ordered_json string_list_json(const QStringList& list) {
    ordered_json out = ordered_json::array();
    for (const QString& item : list)
        out.push_back(item.toStdString());
    return out;
}

} // namespace

ordered_json LetterTone::to_dict() const {
    return ordered_json{{"name", name.toStdString()},       {"greeting", greeting.toStdString()},
                        {"opening", opening.toStdString()}, {"request", request.toStdString()},
                        {"closing", closing.toStdString()}, {"honorific", honorific.toStdString()},
                        {"hint", hint.toStdString()}};
}

LetterTone LetterTone::from_dict(const ordered_json& data) {
    LetterTone tone;
    tone.name = json_qstring(data, "name");
    tone.greeting = json_qstring(data, "greeting");
    tone.opening = json_qstring(data, "opening");
    tone.request = json_qstring(data, "request");
    tone.closing = json_qstring(data, "closing");
    tone.honorific = json_qstring(data, "honorific");
    tone.hint = json_qstring(data, "hint");
    return tone;
}

ordered_json LetterExpansion::to_dict() const {
    return ordered_json{{"lead", string_list_json(lead)}, {"tail", string_list_json(tail)}};
}

LetterExpansion LetterExpansion::from_dict(const ordered_json& data) {
    LetterExpansion expansion;
    // An empty lead text registers no lead paragraph.
    for (const QString& lead : json_string_list(data, "lead")) {
        if (!lead.isEmpty())
            expansion.lead << lead;
    }
    expansion.tail = json_string_list(data, "tail");
    return expansion;
}

ordered_json LetterField::to_dict() const {
    return ordered_json{{"key", key.toStdString()},
                        {"label", label.toStdString()},
                        {"kind", kind.toStdString()},
                        {"choices", string_list_json(choices)},
                        {"placeholder", placeholder.toStdString()},
                        {"required", required}};
}

// Missing values take defaults: the label falls back to the key, and the kind keeps the struct's
// initial "text". The kind check is exact and case-sensitive, so a kind of "Date" becomes "text".
LetterField LetterField::from_dict(const ordered_json& data) {
    LetterField field;
    field.key = json_qstring(data, "key");
    field.label = json_qstring(data, "label", field.key);
    field.kind = json_qstring(data, "kind", field.kind);
    if (!LETTER_FIELD_KINDS.contains(field.kind))
        field.kind = QStringLiteral("text");
    field.choices = json_string_list(data, "choices");
    field.placeholder = json_qstring(data, "placeholder");
    field.required = json_get<bool>(data, "required", true);
    return field;
}

ordered_json LetterTemplate::to_dict() const {
    return ordered_json{{"key", key.toStdString()},           {"title", title.toStdString()},
                        {"category", category.toStdString()}, {"kind", kind.toStdString()},
                        {"subject", subject.toStdString()},   {"body", string_list_json(body)},
                        {"fields", string_list_json(fields)}, {"keywords", keywords.toStdString()},
                        {"note", note.toStdString()}};
}

// The category read here is replaced in build_catalogue by the "category" of the template's data
// file.
LetterTemplate LetterTemplate::from_dict(const ordered_json& data) {
    LetterTemplate tpl;
    tpl.key = json_qstring(data, "key");
    tpl.title = json_qstring(data, "title");
    tpl.category = json_qstring(data, "category");
    tpl.kind = json_qstring(data, "kind");
    tpl.subject = json_qstring(data, "subject");
    tpl.body = json_string_list(data, "body");
    tpl.fields = json_string_list(data, "fields");
    tpl.keywords = json_qstring(data, "keywords");
    tpl.note = json_qstring(data, "note");
    return tpl;
}

// --- Building the catalogue ---

namespace {

// One data file per category, in the order of LETTER_CATEGORIES.
const char* const TEMPLATE_FILES[] = {
    "01_org",   "02_hr",      "03_finance", "04_legal",      "05_procurement", "06_project",
    "07_media", "08_meeting", "09_gov",     "10_discipline", "11_logistics",   "12_bank",
};

// A missing file or invalid JSON ends the program through qFatal. With allow_exceptions set to
// false, parse returns a discarded value instead of throwing, and is_discarded detects that.
ordered_json read_data(const QString& name) {
    QFile file(QStringLiteral(":/letters/data/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("letter catalogue: data file %s is missing", qPrintable(name));
    const QByteArray bytes = file.readAll();
    ordered_json data = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (data.is_discarded())
        qFatal("letter catalogue: data file %s is not valid JSON", qPrintable(name));
    return data;
}

// The five fields are joined with spaces before normalization, so a query can match across a field
// boundary. For example, the last word of the title followed by the first word of the category
// matches as one phrase.
QString template_search_text(const LetterTemplate& tpl) {
    return _search_key(
        QStringList{tpl.title, tpl.category, tpl.kind, tpl.keywords, tpl.subject}.join(QLatin1Char(' ')));
}

// Reads tones, fields, expansions, phrases and then the twelve template files in TEMPLATE_FILES
// order, which fixes catalogue order. With duplicate keys, QHash::insert overwrites, so the index
// points at the last definition while earlier ones stay in the vectors.
LetterCatalogue build_catalogue() {
    init_letters_data_resource();
    LetterCatalogue cat;
    for (const auto& item : read_data(QStringLiteral("tones"))) {
        cat.tones << LetterTone::from_dict(item);
        // tone_names is filled in step with tones, so index i names tones[i].
        cat.tone_names << cat.tones.last().name;
    }
    // letter_tone_by_name returns tones.first() as its fallback, which needs at least one tone.
    if (cat.tones.isEmpty())
        qFatal("letter catalogue: no tones");
    for (const auto& item : read_data(QStringLiteral("fields"))) {
        cat.fields << LetterField::from_dict(item);
        // Inserted after the append, so size() - 1 is the new field's index.
        cat.field_index.insert(cat.fields.last().key, cat.fields.size() - 1);
    }
    const ordered_json expansions = read_data(QStringLiteral("expansions"));
    // A missing "default" gives an empty object, and from_dict turns that into an expansion with
    // empty lead and tail.
    cat.default_expansion = LetterExpansion::from_dict(expansions.value("default", ordered_json::object()));
    for (const auto& item : expansions.value("kinds", ordered_json::array()))
        cat.expansions.append({json_qstring(item, "kind"), LetterExpansion::from_dict(item)});
    for (const auto& item : read_data(QStringLiteral("phrases")))
        cat.standard_phrases.append({json_qstring(item, "purpose"), json_qstring(item, "phrase")});
    for (const char* file : TEMPLATE_FILES) {
        const ordered_json group = read_data(QStringLiteral("templates/%1").arg(QLatin1String(file)));
        const QString category = json_qstring(group, "category");
        for (const auto& item : group.value("templates", ordered_json::array())) {
            LetterTemplate tpl = LetterTemplate::from_dict(item);
            // Every template in a file gets the file-level category, overriding any per-template
            // value.
            tpl.category = category;
            // Inserted before the append, so size() is the index the template is about to take.
            // template_search_texts is appended in the same step, keeping it aligned index for
            // index with templates.
            cat.template_index.insert(tpl.key, cat.templates.size());
            cat.template_search_texts << template_search_text(tpl);
            cat.templates << tpl;
        }
    }
    return cat;
}

} // namespace

const LetterCatalogue& letter_catalogue() {
    // A function-local static is initialized exactly once, even under concurrent first calls.
    // Every accessor returns references or pointers into it, and these stay valid for the rest of
    // the program because nothing mutates it.
    static const LetterCatalogue catalogue = build_catalogue();
    return catalogue;
}

const QVector<LetterTone>& letter_tones() {
    return letter_catalogue().tones;
}
const QStringList& letter_tone_names() {
    return letter_catalogue().tone_names;
}
const QVector<LetterTemplate>& letter_templates() {
    return letter_catalogue().templates;
}
const QVector<LetterField>& letter_field_defs() {
    return letter_catalogue().fields;
}
const QVector<LetterPhrase>& letter_standard_phrases() {
    return letter_catalogue().standard_phrases;
}

// Linear scan in which the first tone with an equal name wins. The empty-name check only skips the
// scan, since an empty name also ends at the first tone.
const LetterTone& letter_tone_by_name(const QString& name) {
    const LetterCatalogue& cat = letter_catalogue();
    if (!name.isEmpty()) {
        for (const LetterTone& tone : cat.tones) {
            if (tone.name == name)
                return tone;
        }
    }
    return cat.tones.first();
}

// Scans in registration order, so with two entries for the same kind the first one wins.
const LetterExpansion& letter_expansion_of(const QString& kind) {
    const LetterCatalogue& cat = letter_catalogue();
    for (const auto& entry : cat.expansions) {
        if (entry.first == kind)
            return entry.second;
    }
    return cat.default_expansion;
}

const LetterField* letter_field_def(const QString& key) {
    const LetterCatalogue& cat = letter_catalogue();
    auto it = cat.field_index.constFind(key);
    // Returns a pointer into the static catalogue, valid for the program's lifetime. Copy it
    // before changing it.
    return it == cat.field_index.constEnd() ? nullptr : &cat.fields[it.value()];
}

// Prefixes are judged by the first character only, and the loop then strips every leading '~' and
// '!'. "~due|Deadline" gives key "due", label "Deadline" and required false. "!~x" gives key "x"
// and required true. With no prefix, the definition's required stays as it is.
LetterField letter_field_of(const QString& spec) {
    const bool optional = spec.startsWith(QLatin1Char('~'));
    const bool required = spec.startsWith(QLatin1Char('!'));
    int start = 0;
    while (start < spec.size() && (spec[start] == QLatin1Char('~') || spec[start] == QLatin1Char('!')))
        ++start;
    const QString rest = spec.mid(start);
    // Splits at the first '|', so later bars stay in the label. "k|a|b" gives label "a|b", while
    // "k|" keeps the definition's label.
    const int bar = rest.indexOf(QLatin1Char('|'));
    const QString key = bar < 0 ? rest : rest.left(bar);
    const QString label = bar < 0 ? QString() : rest.mid(bar + 1);

    LetterField field;
    if (const LetterField* def = letter_field_def(key)) {
        field = *def;
    } else {
        field.key = key;
        field.label = key;
    }
    if (!label.isEmpty())
        field.label = label;
    if (optional || required)
        field.required = required;
    return field;
}

const LetterTemplate* letter_template_by_key(const QString& key) {
    const LetterCatalogue& cat = letter_catalogue();
    auto it = cat.template_index.constFind(key);
    return it == cat.template_index.constEnd() ? nullptr : &cat.templates[it.value()];
}

// One linear pass where index i addresses both templates and template_search_texts. The text test
// uses the normalized needle, so whether it is skipped depends on _search_key(query), not on the
// raw query.
QVector<const LetterTemplate*> letter_templates_of(const QString& category, const QString& query) {
    const LetterCatalogue& cat = letter_catalogue();
    const QString needle = _search_key(query);
    QVector<const LetterTemplate*> out;
    for (int i = 0; i < cat.templates.size(); ++i) {
        const LetterTemplate& tpl = cat.templates[i];
        if (!category.isEmpty() && tpl.category != category)
            continue;
        if (!needle.isEmpty() && !cat.template_search_texts[i].contains(needle))
            continue;
        out << &tpl;
    }
    return out;
}

namespace {

// ASCII letters and underscore only, so a brace followed by a Persian letter or a digit is plain
// text.
bool is_token_start(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool is_token_char(QChar c) {
    return is_token_start(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

} // namespace

// For "{date}" at pos 0, the checks pass, end stops at 5 on '}', length becomes 6, and the
// function returns 4. "{}", "{1a}" and an unclosed "{abc" all return -1. `length` is written only
// on success.
int _letter_token_at(const QString& text, int pos, int* length) {
    // "{" name "}" starting at pos; returns the name's length or -1.
    const int n = text.size();
    if (pos >= n || text[pos] != QLatin1Char('{') || pos + 1 >= n || !is_token_start(text[pos + 1]))
        return -1;
    // pos + 1 was already checked as a token start, so the scan continues from pos + 2.
    int end = pos + 2;
    while (end < n && is_token_char(text[end]))
        ++end;
    if (end >= n || text[end] != QLatin1Char('}'))
        return -1;
    *length = end + 1 - pos;
    return end - pos - 1;
}

// Scans brace to brace. A failed match advances by one character, so in "{{a}}" the second brace
// yields "a". A match skips its whole token, so "{a}{b}" gives ["a", "b"].
QStringList letter_token_names(const QString& text) {
    QStringList names;
    int i = 0;
    while ((i = text.indexOf(QLatin1Char('{'), i)) >= 0) {
        int length = 0;
        const int name_length = _letter_token_at(text, i, &length);
        if (name_length < 0) {
            ++i;
            continue;
        }
        // The name starts just after the opening brace and is name_length characters long.
        names << text.mid(i + 1, name_length);
        i += length;
    }
    return names;
}

} // namespace tavindo
