// The letter catalogue: every rule the data must keep, checked over all templates, and the four lookups.
#include "letters/letter_catalogue.h"
#include "letters/letter_render.h"
#include "tests/support/qstring_printer.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Checks the built-in letter catalogue as data. It covers vocabulary sizes, every template against
// the rules its text must keep, the field definitions, and the tones with their per-kind
// expansions. A few entries are pinned word for word, and the lookups for tones, field specs,
// template search and token names are tested. The rule test walks templates in catalogue order,
// parses each field spec, scans subject and body for {token} names and notes whether each stands
// in required or optional text. prose_problems screens all prose for spacing, Arabic letter forms,
// Latin digits and detached prefixes or suffixes.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The catalogue order of the templates.
const char* const TEMPLATE_KEYS[] = {
    "org_cooperation",
    "org_introduce",
    "org_announce",
    "org_thanks",
    "org_follow_up",
    "org_reply",
    "org_readiness",
    "org_complaint",
    "org_refer",
    "hr_leave",
    "hr_employment_cert",
    "hr_hire_request",
    "hr_appointment",
    "hr_mission",
    "hr_resignation",
    "hr_overtime",
    "fin_payment",
    "fin_settlement",
    "fin_advance",
    "fin_budget",
    "fin_quote",
    "fin_debt_notice",
    "legal_contract_proposal",
    "legal_contract_extend",
    "legal_contract_amend",
    "legal_contract_cancel",
    "legal_warning",
    "legal_objection",
    "proc_quote_request",
    "proc_purchase_request",
    "proc_order",
    "proc_quality_complaint",
    "proj_progress",
    "proj_time_extension",
    "proj_delivery",
    "proj_tech_inquiry",
    "media_booth",
    "media_coverage",
    "media_ad",
    "media_press_invite",
    "meet_invite",
    "meet_request",
    "meet_minutes",
    "gov_permit",
    "gov_inquiry",
    "gov_tax_objection",
    "gov_docs_send",
    "disc_notice",
    "disc_warning",
    "disc_explanation",
    "log_transport",
    "log_entry_permit",
    "log_warehouse",
    "bank_account",
    "bank_guarantee",
    "bank_facility",
    "ins_claim",
    "ins_cancel",
};

// Template counts in LETTER_CATEGORIES order. They sum to 58, matching TEMPLATE_KEYS.
const int TEMPLATES_PER_CATEGORY[] = {9, 7, 6, 6, 4, 4, 4, 3, 4, 3, 3, 5};

// Built-in tokens the shipped templates may use.
const QSet<QString> TEMPLATE_BUILTINS = {"opening", "request", "honorific", "sender_org", "amount_words"};
// Only these tokens may appear in expansion paragraphs.
const QSet<QString> EXPANSION_TOKENS = {"sender_org", "recipient_org", "honorific", "request"};
// Every template needs at least one of these, except the single kind exempted in the rule test.
const QSet<QString> TONE_TOKENS = {"opening", "request", "honorific"};

// Fields that stand outside optional paragraphs although they are optional: the reader is told about them as
// missing on purpose (an introduction names the national id; the overtime subject names the month).
const QSet<QString> OPTIONAL_FIELDS_IN_REQUIRED_TEXT = {"org_introduce/national_id", "hr_overtime/month_name"};

// Expansion tails per kind.
const QSet<QString> THREE_TAIL_KINDS = {q("درخواست"), q("پیگیری"), q("اعتراض"),  q("شکایت"), q("اخطار"),
                                        q("گزارش"),   q("ابلاغ"),  q("پیشنهاد"), q("لغو")};

// Keys are ASCII identifiers: a letter or underscore, then letters, digits or underscores.
bool is_identifier(const QString& key) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(key).hasMatch();
}

// Prose problems a Persian editor would mark: spacing, Arabic letter forms, Latin digits, prefixes and suffixes
// written without their zero-width non-joiner.
QStringList prose_problems(const QString& text) {
    // Each failed check adds its name once, so an empty list means the text passes.
    QStringList problems;
    if (text != text.trimmed())
        problems << "surrounding space";
    if (text.contains(QStringLiteral("  ")))
        problems << "double space";
    // Persian text must use its own yeh and kaf, not U+064A or U+0643.
    if (text.contains(QChar(0x064A)) || text.contains(QChar(0x0643)))
        problems << "Arabic yeh or kaf";
    // Tokens are removed first so that a name such as {b_1} is not taken as a Latin digit or a
    // spacing fault.
    QString without_tokens = text;
    without_tokens.remove(QRegularExpression(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*\\}")));
    if (without_tokens.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        problems << "Latin digits";
    // A listed prefix at the start, or after a space, « or (, then a space and a Persian letter
    // (U+0622 to U+06CC), counts as detached.
    static const QRegularExpression loose_prefix(QStringLiteral("(^|[\\s«(])(ن?می|بی) [\\x{0622}-\\x{06CC}]"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    if (loose_prefix.match(without_tokens).hasMatch())
        problems << "prefix without ZWNJ";
    // A Persian letter, a space and then a listed suffix, ending at a space, punctuation or the
    // end, counts as detached.
    static const QRegularExpression loose_suffix(
        QStringLiteral("[\\x{0622}-\\x{06CC}] (ها|های|هایی|ام|ای|ترین|تر)(\\s|[.،؛:)]|$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (loose_suffix.match(without_tokens).hasMatch())
        problems << "suffix without ZWNJ";
    // A ZWNJ beside a space joins nothing, so either order counts as a fault.
    if (text.contains(QChar(0x200C) + QStringLiteral(" ")) || text.contains(QStringLiteral(" ") + QChar(0x200C)))
        problems << "ZWNJ next to a space";
    return problems;
}

// Only a marker in the first position counts, and exactly one character is dropped.
QString strip_marker(const QString& paragraph) {
    return paragraph.startsWith(QChar(_OPTIONAL)) ? paragraph.mid(1) : paragraph;
}

} // namespace

TEST(LetterCatalogue, VocabularySizes) {
    EXPECT_EQ(LETTER_CATEGORIES.size(), 12);
    EXPECT_EQ(LETTER_KINDS.size(), 22);
    // The set has the same 22 entries, so no kind is listed twice.
    EXPECT_EQ(QSet<QString>(LETTER_KINDS.begin(), LETTER_KINDS.end()).size(), 22);
    EXPECT_EQ(LETTER_LAYOUTS.size(), 6);
    EXPECT_EQ(LETTER_LENGTHS, (QStringList{q("کوتاه"), q("استاندارد"), q("مفصل")}));
    EXPECT_EQ(LETTER_DEFAULT_LENGTH, q("استاندارد"));
    EXPECT_EQ(LETTER_EXTRA_POSITIONS, (QStringList{q("پایان متن"), q("ابتدای متن"), q("جایگزین کل متن")}));
    EXPECT_EQ(LETTER_ADDRESS_STYLES.size(), 7);
    EXPECT_EQ(LETTER_ADDRESS_STYLES.last(), q("بدون عنوان"));
    EXPECT_EQ(letter_tones().size(), 8);
    EXPECT_EQ(letter_tone_names().first(), LETTER_DEFAULT_TONE);
    EXPECT_EQ(letter_field_defs().size(), 85);
    EXPECT_EQ(letter_templates().size(), 58);
    EXPECT_EQ(letter_standard_phrases().size(), 15);
    for (const QString& length : LETTER_LENGTHS)
        EXPECT_FALSE(LETTER_LENGTH_HINTS.value(length).isEmpty()) << length.toStdString();
    // Names carry their zero-width non-joiners.
    EXPECT_TRUE(LETTER_KINDS.contains(QString::fromUtf16(u"اطلاع\u200cرسانی")));
    EXPECT_EQ(LETTER_CAT_MEDIA, QString::fromUtf16(u"نمایشگاهی و رسانه\u200cای"));
    EXPECT_EQ(LETTER_CAT_BANK, QString::fromUtf16(u"بانکی و بیمه\u200cای"));
}

TEST(LetterCatalogue, TemplatesKeepEveryRule) {
    const QVector<LetterTemplate>& templates = letter_templates();
    // The count matches TEMPLATE_KEYS, so the index walk below covers both lists.
    ASSERT_EQ(templates.size(), int(std::size(TEMPLATE_KEYS)));
    QSet<QString> keys;
    QSet<QString> used_fields;
    QVector<int> per_category(LETTER_CATEGORIES.size(), 0);
    int last_category = 0;
    for (int i = 0; i < templates.size(); ++i) {
        const LetterTemplate& t = templates[i];
        SCOPED_TRACE(t.key.toStdString());
        EXPECT_EQ(t.key, QLatin1String(TEMPLATE_KEYS[i]));
        EXPECT_TRUE(is_identifier(t.key));
        EXPECT_FALSE(keys.contains(t.key));
        keys.insert(t.key);
        // The lookup by key must return the address of this very entry.
        EXPECT_EQ(letter_template_by_key(t.key), &t);

        const int category = LETTER_CATEGORIES.indexOf(t.category);
        ASSERT_GE(category, 0);
        // Category indices never decrease, so each category forms a single run.
        EXPECT_GE(category, last_category) << "templates are grouped in category order";
        last_category = category;
        ++per_category[category];
        EXPECT_TRUE(LETTER_KINDS.contains(t.kind)) << t.kind.toStdString();
        // The confirmation kind is in LETTER_KINDS, but no template may use it.
        EXPECT_NE(t.kind, q("تأیید"));
        EXPECT_FALSE(t.title.isEmpty());
        EXPECT_FALSE(t.note.isEmpty());
        EXPECT_FALSE(t.keywords.isEmpty());
        // Keywords must be lowercase Latin words separated by single spaces.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]+( [a-z]+)*$")).match(t.keywords).hasMatch());
        EXPECT_FALSE(t.body.isEmpty());

        // Declared fields.
        QHash<QString, LetterField> declared;
        for (const QString& spec : t.fields) {
            // letter_field_of applies the spec's markers and label on top of the shared
            // definition.
            const LetterField field = letter_field_of(spec);
            EXPECT_NE(letter_field_def(field.key), nullptr) << "undefined field " << spec.toStdString();
            EXPECT_FALSE(declared.contains(field.key)) << "field declared twice: " << spec.toStdString();
            EXPECT_FALSE(field.label.isEmpty());
            declared.insert(field.key, field);
            used_fields.insert(field.key);
        }

        // Tokens: declared fields or built-ins; each declared field used; where each stands.
        QSet<QString> used;
        QSet<QString> in_required_text;
        QSet<QString> in_optional_text;
        bool tone_token = false;
        // Each token name must be declared or built in, and amount_words also needs a declared
        // amount field. The scan records whether the token stood in required or optional text and
        // whether it was a tone token.
        auto scan = [&](const QString& text, bool optional) {
            for (const QString& name : letter_token_names(text)) {
                EXPECT_TRUE(declared.contains(name) || TEMPLATE_BUILTINS.contains(name))
                    << "token {" << name.toStdString() << "} in " << text.toStdString();
                if (name == QLatin1String("amount_words")) {
                    EXPECT_TRUE(declared.contains(QStringLiteral("amount")));
                }
                tone_token = tone_token || TONE_TOKENS.contains(name);
                used.insert(name);
                (optional ? in_optional_text : in_required_text).insert(name);
            }
        };
        // The subject counts as required text.
        scan(t.subject, false);
        EXPECT_TRUE(prose_problems(t.subject).isEmpty()) << prose_problems(t.subject).join(", ").toStdString();
        for (const QString& paragraph : t.body) {
            const bool optional = paragraph.startsWith(QChar(_OPTIONAL));
            const QString text = strip_marker(paragraph);
            EXPECT_FALSE(text.contains(QChar(_OPTIONAL))) << "marker inside " << text.toStdString();
            scan(text, optional);
            EXPECT_TRUE(prose_problems(text).isEmpty())
                << text.toStdString() << ": " << prose_problems(text).join(", ").toStdString();
            // Tidying must leave the prose as written.
            EXPECT_EQ(_letter_tidy(text), text);
            // An optional paragraph must hold at least one declared field token; built-ins alone
            // do not count.
            if (optional) {
                bool has_field = false;
                for (const QString& name : letter_token_names(text))
                    has_field = has_field || declared.contains(name);
                EXPECT_TRUE(has_field) << "optional paragraph without a field: " << text.toStdString();
            }
        }
        // Only the certificate kind may leave out every tone token.
        EXPECT_TRUE(tone_token || t.kind == q("گواهی")) << "no tone phrase in the template";
        for (const LetterField& field : declared) {
            EXPECT_TRUE(used.contains(field.key)) << "declared field unused: " << field.key.toStdString();
            const bool excepted = OPTIONAL_FIELDS_IN_REQUIRED_TEXT.contains(t.key + QLatin1Char('/') + field.key);
            // A required field must appear in required text. An optional field must stay inside
            // optional paragraphs, except the pairs in OPTIONAL_FIELDS_IN_REQUIRED_TEXT.
            if (field.required) {
                EXPECT_TRUE(in_required_text.contains(field.key))
                    << "required field only in optional paragraphs: " << field.key.toStdString();
            } else if (!excepted) {
                EXPECT_FALSE(in_required_text.contains(field.key))
                    << "optional field outside optional paragraphs: " << field.key.toStdString();
            }
        }
    }
    for (int c = 0; c < LETTER_CATEGORIES.size(); ++c)
        EXPECT_EQ(per_category[c], TEMPLATES_PER_CATEGORY[c]) << LETTER_CATEGORIES[c].toStdString();
    // Each shared field definition must be used by at least one template.
    for (const LetterField& field : letter_field_defs())
        EXPECT_TRUE(used_fields.contains(field.key)) << "field used by no template: " << field.key.toStdString();
}

TEST(LetterCatalogue, FieldDefinitionsAreComplete) {
    QSet<QString> keys;
    QMap<QString, int> per_kind;
    for (const LetterField& f : letter_field_defs()) {
        SCOPED_TRACE(f.key.toStdString());
        EXPECT_TRUE(is_identifier(f.key));
        EXPECT_FALSE(keys.contains(f.key));
        keys.insert(f.key);
        EXPECT_FALSE(f.label.isEmpty());
        EXPECT_TRUE(prose_problems(f.label).isEmpty());
        EXPECT_TRUE(prose_problems(f.placeholder).isEmpty()) << f.placeholder.toStdString();
        EXPECT_TRUE(LETTER_FIELD_KINDS.contains(f.kind));
        ++per_kind[f.kind];
        // Choice fields need three or more choices; every other kind has none.
        if (f.kind == QLatin1String("choice"))
            EXPECT_GE(f.choices.size(), 3);
        else
            EXPECT_TRUE(f.choices.isEmpty());
    }
    // The kinds sum to 85 (38 + 23 + 10 + 8 + 6), the full count of letter_field_defs.
    EXPECT_EQ(per_kind.value("text"), 38);
    EXPECT_EQ(per_kind.value("long"), 23);
    EXPECT_EQ(per_kind.value("date"), 10);
    EXPECT_EQ(per_kind.value("number"), 8);
    EXPECT_EQ(per_kind.value("choice"), 6);
    const QStringList optional_keys = {"account_info",  "national_id", "month_name",   "scope",       "event_time",
                                       "reporter_name", "equipment",   "plate_number", "driver_name", "background",
                                       "terms",         "issues",      "consequence",  "repay_plan",  "skills",
                                       "deadline_date", "valid_until", "crew_count",   "vehicle_type"};
    // Exactly these 19 keys are optional in their shared definitions, and all others are required.
    for (const LetterField& f : letter_field_defs())
        EXPECT_EQ(f.required, !optional_keys.contains(f.key)) << f.key.toStdString();
    // Choices keep their ZWNJ as written.
    EXPECT_EQ(letter_field_def("account_type")->choices.at(1), QString::fromUtf16(u"قرض\u200cالحسنه"));
}

TEST(LetterCatalogue, TonesAndExpansions) {
    QSet<QString> names;
    for (const LetterTone& tone : letter_tones()) {
        SCOPED_TRACE(tone.name.toStdString());
        // Tone names must be unique.
        EXPECT_FALSE(names.contains(tone.name));
        names.insert(tone.name);
        for (const QString& text :
             {tone.greeting, tone.opening, tone.request, tone.closing, tone.honorific, tone.hint}) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_TRUE(prose_problems(text).isEmpty()) << text.toStdString();
        }
    }
    EXPECT_EQ(letter_tone_by_name(q("بسیار رسمی")).honorific, q("حضرتعالی"));
    EXPECT_EQ(letter_tone_by_name(q("حقوقی")).opening, QString::fromUtf16(u"بدین\u200cوسیله اعلام می\u200cدارد"));

    const LetterCatalogue& cat = letter_catalogue();
    // There is one expansion per kind, stored in LETTER_KINDS order.
    ASSERT_EQ(cat.expansions.size(), LETTER_KINDS.size());
    for (int i = 0; i < cat.expansions.size(); ++i) {
        const auto& [kind, expansion] = cat.expansions[i];
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(kind, LETTER_KINDS[i]);
        // letter_expansion_of returns the stored entry itself, checked by address.
        EXPECT_EQ(&letter_expansion_of(kind), &expansion);
        EXPECT_EQ(expansion.lead.size(), 1);
        // Each expansion has a single lead paragraph. Kinds in THREE_TAIL_KINDS get three tail
        // paragraphs and the others two.
        EXPECT_EQ(expansion.tail.size(), THREE_TAIL_KINDS.contains(kind) ? 3 : 2);
        for (const QString& paragraph : expansion.lead + expansion.tail) {
            EXPECT_TRUE(prose_problems(paragraph).isEmpty()) << paragraph.toStdString();
            EXPECT_EQ(_letter_tidy(paragraph), paragraph);
            for (const QString& name : letter_token_names(paragraph))
                EXPECT_TRUE(EXPANSION_TOKENS.contains(name)) << name.toStdString();
        }
    }
    const LetterExpansion& request = letter_expansion_of(q("درخواست"));
    EXPECT_EQ(request.lead.first(),
              QString::fromUtf16(u"این درخواست پس از بررسی کارشناسی در {sender_org} و با لحاظ کردن ضوابط و "
                                 u"رویه\u200cهای جاری تنظیم شده است."));
    EXPECT_EQ(request.tail.last(), QString::fromUtf16(u"{request} نتیجه بررسی به\u200cصورت مکتوب اعلام گردد تا "
                                                      u"اقدامات بعدی بر اساس آن برنامه\u200cریزی شود."));
    // The confirmation kind has its own expansion though no template uses it; an unknown kind gets the default.
    EXPECT_NE(&letter_expansion_of(q("تأیید")), &cat.default_expansion);
    // A kind outside LETTER_KINDS gets default_expansion itself, which has one lead and three tail
    // paragraphs.
    const LetterExpansion& fallback = letter_expansion_of(q("نوعی که نیست"));
    EXPECT_EQ(&fallback, &cat.default_expansion);
    EXPECT_EQ(fallback.lead.size(), 1);
    EXPECT_EQ(fallback.tail.size(), 3);
}

TEST(LetterCatalogue, PhrasesAsWritten) {
    const QVector<LetterPhrase>& phrases = letter_standard_phrases();
    // Entries 0, 9 and 14 are pinned exactly, including their ZWNJs and the trailing "...".
    EXPECT_EQ(phrases[0].purpose, q("اطلاع دادن"));
    EXPECT_EQ(phrases[0].phrase, QString::fromUtf16(u"به استحضار می\u200cرساند..."));
    EXPECT_EQ(phrases[9].purpose, QString::fromUtf16(u"نتیجه\u200cگیری"));
    EXPECT_EQ(phrases[14].phrase,
              QString::fromUtf16(u"بدین\u200cوسیله آقای/خانم ... به عنوان نماینده این مجموعه معرفی می\u200cگردد."));
}

TEST(LetterCatalogue, FullTemplatesAsGiven) {
    const LetterTemplate* payment = letter_template_by_key("fin_payment");
    ASSERT_NE(payment, nullptr);
    // The whole payment body is compared exactly, including the U+061F that begins paragraphs two
    // and three.
    EXPECT_EQ(payment->body,
              (QStringList{q("{opening} مبلغ {amount} ریال ({amount_words} ریال) بابت {amount_reason} مطابق فاکتور "
                             "شماره {invoice_number} قابل پرداخت است."),
                           QString::fromUtf16(u"\u061Fاین پرداخت در چارچوب قرارداد شماره {contract_number} انجام "
                                              u"می\u200cشود."),
                           QString::fromUtf16(u"\u061Fمشخصات حساب مقصد: {account_info}"),
                           q("{request} مبلغ مذکور مطابق مستندات پیوست پرداخت گردد.")}));
    const LetterTemplate* complaint = letter_template_by_key("org_complaint");
    ASSERT_NE(complaint, nullptr);
    // Field specs stay raw strings: a bare key, a key with "|label", and "~key|label".
    EXPECT_EQ(complaint->fields,
              (QStringList{"topic", q("incident_date|تاریخ وقوع"), "problem_desc", q("~reason|آثار و پیامدها")}));
    const LetterTemplate* debt = letter_template_by_key("fin_debt_notice");
    ASSERT_NE(debt, nullptr);
    EXPECT_EQ(debt->body.at(2), q("در غیر این صورت، این مجموعه ناچار به پیگیری موضوع از مجاری قانونی خواهد بود."));
    // An unknown key gives null.
    EXPECT_EQ(letter_template_by_key("no_such_letter"), nullptr);
}

TEST(LetterCatalogue, ToneByName) {
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QString(), q("اداری استاندارد")},      {q("لحنی که نیست"), q("اداری استاندارد")}, {q("رسمی"), q("رسمی")},
        {q("رسمی "), q("اداری استاندارد")}, // exact comparison
        {q("دوستانه رسمی"), q("دوستانه رسمی")},
    };
    // Names are compared exactly, so an empty, unknown or padded name gets the default tone.
    for (const auto& c : cases)
        EXPECT_EQ(letter_tone_by_name(c.name).name, c.expected) << c.name.toStdString();
}

TEST(LetterCatalogue, FieldOfSpec) {
    const struct {
        QString spec;
        QString key;
        QString label;
        QString kind;
        bool required;
    } cases[] = {
        {q("~reason|آثار و پیامدها"), "reason", q("آثار و پیامدها"), "long", false},
        {q("!deadline_date|تاریخ سررسید"), "deadline_date", q("تاریخ سررسید"), "date", true},
        {"reason", "reason", q("علت / دلیل"), "long", true},
        {"deadline_date", "deadline_date", q("مهلت پاسخ"), "date", false},
        {"~!undefined_key", "undefined_key", "undefined_key", "text", false},
        {"!~undefined_key", "undefined_key", "undefined_key", "text", true},
        {q("topic|الف|ب"), "topic", q("الف|ب"), "text", true},
        {"topic|", "topic", q("موضوع"), "text", true},
        {"~leave_type", "leave_type", q("نوع مرخصی"), "choice", false},
    };
    // "~" makes a field optional and "!" required, and only the first marker counts:
    // "~!undefined_key" is optional and "!~undefined_key" required. With no marker the shared
    // definition decides, so reason is required and deadline_date optional. An unknown key uses
    // itself as its label and the kind "text". The label is everything after the first "|", and an
    // empty label falls back to the definition's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.toStdString());
        const LetterField f = letter_field_of(c.spec);
        EXPECT_EQ(f.key, c.key);
        EXPECT_EQ(f.label, c.label);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.required, c.required);
    }
    // The shared definition is never modified.
    EXPECT_EQ(letter_field_def("reason")->label, q("علت / دلیل"));
    EXPECT_TRUE(letter_field_def("reason")->required);
}

TEST(LetterCatalogue, TemplateSearch) {
    auto keys = [](const QVector<const LetterTemplate*>& found) {
        QStringList out;
        for (const LetterTemplate* t : found)
            out << t->key;
        return out;
    };
    // With no arguments all 58 templates come back, in catalogue order.
    EXPECT_EQ(letter_templates_of().size(), 58);
    EXPECT_EQ(keys(letter_templates_of()).first(), "org_cooperation");
    // A category gives its templates in catalogue order; an unknown category gives none.
    EXPECT_EQ(keys(letter_templates_of(q("مالی"))), (QStringList{"fin_payment", "fin_settlement", "fin_advance",
                                                                 "fin_budget", "fin_quote", "fin_debt_notice"}));
    EXPECT_TRUE(letter_templates_of(q("دسته‌ای که نیست")).isEmpty());

    const struct {
        QString query;
        QString category;
        const char* must_find;
    } cases[] = {
        {"morakhasi", QString(), "hr_leave"},
        {"MORAKHASI", QString(), "hr_leave"},
        {q("ضمانت نامه"), QString(), "bank_guarantee"},                        // plain space for the ZWNJ
        {QString::fromUtf16(u"ضمانت\u200cنامه"), QString(), "bank_guarantee"}, // as written
        {q("پيگيري"), QString(), "org_follow_up"},                             // Arabic yeh
        {q("كتبي"), QString(), "disc_warning"},                                // Arabic kaf and yeh
        {q("مرخصی"), q("منابع انسانی"), "hr_leave"},
        {q("بیمه"), q("بانکی و بیمه‌ای"), "ins_claim"},
        {q("مرخصی منابع"), QString(), "hr_leave"}, // across the title and the category: separators vanish
    };
    // Search ignores case and finds the same template whether the query has a space or a ZWNJ. It
    // matches Arabic yeh and kaf to Persian and can match words across title and category. When a
    // category is given, every hit must belong to it.
    for (const auto& c : cases) {
        const QStringList found = keys(letter_templates_of(c.category, c.query));
        EXPECT_TRUE(found.contains(QLatin1String(c.must_find)))
            << c.query.toStdString() << " -> " << found.join(' ').toStdString();
        if (!c.category.isEmpty()) {
            for (const LetterTemplate* t : letter_templates_of(c.category, c.query))
                EXPECT_EQ(t->category, c.category);
        }
    }
    // Persian digits in a query match Latin digits in the text.
    EXPECT_EQ(_search_key(q("۱۴۰۵")), "1405");
    EXPECT_TRUE(letter_templates_of(QString(), q("سفارش خرید")).size() >= 1);
    // A query that matches nothing returns an empty list.
    EXPECT_TRUE(letter_templates_of(QString(), "no-such-words-anywhere").isEmpty());
}

TEST(LetterCatalogue, TokenNames) {
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {"{a} {b_1} {a}", {"a", "b_1", "a"}},
        {"{1a} {} { a} {a b} {{c}}", {"c"}},
        {q("{مبلغ} {_x}"), {"_x"}},
        {"{open", {}},
    };
    // Only {identifier} names are returned, in order and with repeats. {1a}, {}, { a}, {a b} and a
    // Persian name are rejected, {{c}} yields c, and an unclosed brace yields nothing.
    for (const auto& c : cases)
        EXPECT_EQ(letter_token_names(c.text), c.names) << c.text.toStdString();
}
