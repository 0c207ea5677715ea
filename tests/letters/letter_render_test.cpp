// Letter composition: every template in every tone and length, gaps and the checklist, lengths and positions,
// the sender and recipient blocks, outputs, unsafe characters, and ten letters as a reader gets them.
#include "tests/letters/letter_test_util.h"

#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::letters_test;

namespace {

// Subject and body only: greeting, closing, meta rows and signature come from the tone and
// profile, not from template fields, so the checks for missing marks look at this text alone.
QString body_and_subject(const LetterDocument& doc) {
    return doc.subject + QLatin1Char('\n') + doc.paragraphs.join(QLatin1Char('\n'));
}

// Throws for an unknown key, so a mistyped key fails the test with its name instead of
// dereferencing a null pointer.
const LetterTemplate& tpl(const char* key) {
    const LetterTemplate* t = letter_template_by_key(QLatin1String(key));
    if (!t)
        throw std::runtime_error(std::string("no template ") + key);
    return *t;
}

} // namespace

// full_values fills every field, so each template, tone and length must render without a missing
// mark, an unreplaced '{', a leftover _OPTIONAL marker, a missing field or a checklist note.
TEST(LetterRender, EveryTemplateInEveryToneAndLengthIsComplete) {
    for (const LetterTemplate& t : letter_templates()) {
        const LetterValues values = full_values(t);
        for (const QString& tone : letter_tone_names()) {
            // Set in the normal-length pass and read in the long one. This works only because the
            // lengths run in the order normal, short, long, and the count starts again for each
            // tone.
            int standard_count = 0;
            for (const QString& length : {LETTER_LEN_NORMAL, LETTER_LEN_SHORT, LETTER_LEN_LONG}) {
                SCOPED_TRACE(t.key.toStdString() + " / " + tone.toStdString() + " / " + length.toStdString());
                const LetterDocument doc = render_letter(t, values, full_options(tone, length));
                const QString text = body_and_subject(doc);
                EXPECT_FALSE(text.contains(LETTER_MISSING_MARK)) << text.toStdString();
                EXPECT_FALSE(text.contains(QLatin1Char('{'))) << text.toStdString();
                EXPECT_FALSE(text.contains(QChar(_OPTIONAL)));
                EXPECT_TRUE(doc.missing_fields.isEmpty());
                EXPECT_TRUE(letter_checklist(doc).isEmpty()) << letter_checklist(doc).join(" | ").toStdString();
                EXPECT_EQ(doc.greeting, letter_tone_by_name(tone).greeting);
                EXPECT_EQ(doc.closing, letter_tone_by_name(tone).closing);
                // Normal keeps every body paragraph, optional ones included, because every field
                // has a value.
                if (length == LETTER_LEN_NORMAL) {
                    standard_count = doc.paragraphs.size();
                    int optional = 0;
                    for (const QString& p : t.body)
                        optional += p.startsWith(QChar(_OPTIONAL)) ? 1 : 0;
                    EXPECT_EQ(standard_count, t.body.size());
                } else if (length == LETTER_LEN_SHORT) {
                    // Short keeps only the paragraphs that do not begin with the _OPTIONAL marker.
                    int required = 0;
                    for (const QString& p : t.body)
                        required += p.startsWith(QChar(_OPTIONAL)) ? 0 : 1;
                    EXPECT_EQ(doc.paragraphs.size(), required);
                } else {
                    // Long adds the lead and tail paragraphs of the expansion for the template's
                    // kind to the normal count.
                    const LetterExpansion& e = letter_expansion_of(t.kind);
                    EXPECT_EQ(doc.paragraphs.size(), standard_count + e.lead.size() + e.tail.size());
                }
            }
        }
    }
}

// Each field in turn is set to two spaces while the others stay full, so whitespace-only input
// must count as empty.
TEST(LetterRender, EachEmptyRequiredFieldIsMarkedAndListed) {
    for (const LetterTemplate& t : letter_templates()) {
        const LetterValues full = full_values(t);
        for (const QString& spec : t.fields) {
            const LetterField field = letter_field_of(spec);
            SCOPED_TRACE(t.key.toStdString() + " / " + field.key.toStdString());
            LetterValues values = full;
            // insert replaces the full value for this key.
            values.insert(field.key, QStringLiteral("  "));
            const LetterDocument doc = render_letter(t, values, full_options());
            const QStringList checklist = letter_checklist(doc);
            // A required field must leave the missing mark in the text, be the only missing field,
            // and give exactly one checklist line naming its label.
            if (field.required) {
                EXPECT_TRUE(body_and_subject(doc).contains(LETTER_MISSING_MARK));
                EXPECT_EQ(doc.missing_fields, QStringList{field.label});
                EXPECT_EQ(checklist, QStringList{QString::fromUtf16(u"این فیلدها پر نشده\u200cاند: ") + field.label});
            } else if (doc.missing_fields.isEmpty()) {
                // An optional field only drops its optional paragraph.
                EXPECT_FALSE(body_and_subject(doc).contains(LETTER_MISSING_MARK));
                EXPECT_TRUE(checklist.isEmpty());
                // The field's optional paragraph is dropped, so exactly one paragraph fewer than
                // the template body.
                EXPECT_EQ(doc.paragraphs.size(), t.body.size() - 1);
            } else {
                // Optional in the form, yet standing in a required sentence on purpose.
                EXPECT_EQ(doc.missing_fields, QStringList{field.label});
            }
        }
        // Everything empty: every required field listed once, in order of first appearance.
        const LetterDocument empty = render_letter(t, LetterValues{}, full_options());
        for (const QString& spec : t.fields) {
            const LetterField field = letter_field_of(spec);
            if (field.required) {
                EXPECT_EQ(empty.missing_fields.count(field.label), 1)
                    << t.key.toStdString() << " " << field.key.toStdString();
            }
        }
    }
}

// fin_payment has four body paragraphs, two of them required, so normal gives 4 and short gives 2.
TEST(LetterRender, OptionalParagraphsAndLengths) {
    const LetterTemplate& payment = tpl("fin_payment");
    LetterValues values = full_values(payment);
    const auto count = [&](const QString& length) {
        LetterRenderOptions o = full_options(QString(), length);
        return render_letter(payment, values, o).paragraphs.size();
    };
    EXPECT_EQ(count(LETTER_LEN_NORMAL), 4);
    EXPECT_EQ(count(LETTER_LEN_SHORT), 2);
    // Against the formula of the first test, long adds one lead and three tail paragraphs for this
    // kind.
    EXPECT_EQ(count(LETTER_LEN_LONG), 4 + 1 + 3);
    // A length name that is not known falls back to the normal length.
    EXPECT_EQ(count(q("طولی که نیست")), 4);
    // An empty contract number removes one optional paragraph (4 → 3 and 3 + 1 + 3 → 7), and no
    // missing field is listed.
    values.insert("contract_number", QString());
    EXPECT_EQ(count(LETTER_LEN_NORMAL), 3);
    EXPECT_EQ(count(LETTER_LEN_LONG), 3 + 1 + 3);
    EXPECT_TRUE(render_letter(payment, values, full_options()).missing_fields.isEmpty());

    // Without a sender or recipient, expansion paragraphs that need them vanish without a mark.
    LetterRenderOptions bare;
    // Default options set no sender or recipient, so the long letter keeps its 4 body paragraphs
    // and only the tails that need neither.
    bare.length = LETTER_LEN_LONG;
    const LetterDocument doc = render_letter(payment, full_values(payment), bare);
    EXPECT_FALSE(doc.paragraphs.join("\n").contains(LETTER_MISSING_MARK));
    EXPECT_EQ(doc.paragraphs.size(), 4 + 2); // two tails use neither the sender nor the recipient
}

// All three line-break forms (\r\n, \n, \r) split the free text; blank lines are dropped and each
// paragraph is trimmed, giving three paragraphs from this text.
TEST(LetterRender, PositionsOfTheUsersText) {
    const LetterTemplate& t = tpl("org_thanks");
    const LetterValues values = full_values(t);
    const QString three = q("بند اول\r\n\n  بند دوم  \rبند سوم\n\n");
    const struct {
        QString position;
        QString extra;
        QStringList expected_first;
        int expected_size;
    } cases[] = {
        {LETTER_EXTRA_START, three, {q("بند اول"), q("بند دوم"), q("بند سوم")}, 3 + 3},
        {LETTER_EXTRA_END, three, {}, 3 + 3},
        {LETTER_EXTRA_ONLY, three, {q("بند اول"), q("بند دوم"), q("بند سوم")}, 3},
        {LETTER_EXTRA_ONLY, q("  \n \r\n"), {}, 3},
        {q("جایی که نیست"), three, {}, 3 + 3},
    };
    // org_thanks renders three paragraphs here. Start and end add three to them, and so does an
    // unknown position. Only replaces them, unless the free text is whitespace only, in which case
    // the template body stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position.toStdString());
        LetterRenderOptions o = full_options();
        o.extra_position = c.position;
        o.extra_paragraph = c.extra;
        const LetterDocument doc = render_letter(t, values, o);
        EXPECT_EQ(doc.paragraphs.size(), c.expected_size);
        if (!c.expected_first.isEmpty()) {
            // At the start the user's paragraphs come first, in the order typed.
            EXPECT_EQ(doc.paragraphs.mid(0, 3), c.expected_first);
        }
        if (c.position == LETTER_EXTRA_END) {
            EXPECT_EQ(doc.paragraphs.last(), q("بند سوم"));
        }
        EXPECT_FALSE(doc.subject.isEmpty());
        EXPECT_FALSE(doc.signature_lines.isEmpty());
    }
    // The whole body replaced: only subject fields can still be missing.
    LetterRenderOptions o = full_options();
    o.extra_position = LETTER_EXTRA_ONLY;
    o.extra_paragraph = q("متن کامل من");
    const LetterDocument doc = render_letter(t, LetterValues{}, o);
    EXPECT_EQ(doc.paragraphs, QStringList{q("متن کامل من")});
    EXPECT_EQ(doc.missing_fields, QStringList{q("موضوع")});
}

// Known tokens in the free text are filled from the contact, profile and tone; unknown tokens stay
// as typed. The digit in {1x} still becomes Persian, because digit conversion runs over the whole
// text.
TEST(LetterRender, FreeTextTokens) {
    const LetterTemplate& t = tpl("org_thanks");
    LetterRenderOptions o = full_options();
    o.extra_paragraph = q("به {recipient_org} و {sender_org}، {نام} {unknown} {honorific} {1x}");
    const LetterDocument doc = render_letter(t, full_values(t), o);
    EXPECT_EQ(doc.paragraphs.last(), q("به شرکت ب و شرکت الف، {نام} {unknown} جنابعالی {۱x}"));
    // Without a contact, {recipient_org} stays literally in the free text and leaves no missing
    // mark.
    o.contact.reset();
    const LetterDocument no_contact = render_letter(t, full_values(t), o);
    EXPECT_TRUE(no_contact.paragraphs.last().startsWith(q("به {recipient_org} و شرکت الف")));
}

TEST(LetterRender, SubjectOverride) {
    const LetterTemplate& t = tpl("org_thanks");
    LetterRenderOptions o = full_options();
    // The override is trimmed, and a token with no value becomes the ellipsis rather than the
    // missing mark.
    o.subject_override = q("  سپاس از {topic}  ");
    const LetterDocument doc = render_letter(t, LetterValues{{"reason", q("دلیل")}}, o);
    EXPECT_EQ(doc.subject, q("سپاس از …"));
    EXPECT_TRUE(doc.missing_fields.contains(q("موضوع"))); // listed because the body uses the topic too
    // Here the topic is blank but only the subject override uses it, because the body is replaced,
    // so nothing is listed missing. The lambda is called at once to build the options in place.
    const LetterDocument subject_only =
        render_letter(tpl("meet_request"), LetterValues{{"topic", QString()}, {"reason", q("دلیل")}}, [&] {
            LetterRenderOptions x = full_options();
            x.subject_override = q("دیدار درباره {topic}");
            x.extra_position = LETTER_EXTRA_ONLY;
            x.extra_paragraph = q("متن");
            return x;
        }());
    EXPECT_EQ(subject_only.subject, q("دیدار درباره …"));
    EXPECT_TRUE(subject_only.missing_fields.isEmpty());
}

// Each case gives the amount as typed, how it is printed, and the words the amount is written in.
TEST(LetterRender, AmountsAndTheirWords) {
    const LetterTemplate& t = tpl("fin_payment");
    const struct {
        QString amount;
        QString printed; // how the amount stands in the subject and the body
        QString words;
    } cases[] = {
        {"25000000", q("۲۵۰۰۰۰۰۰"), q("بیست و پنج میلیون")},
        {"25,000,000", q("۲۵,۰۰۰,۰۰۰"), q("بیست و پنج میلیون")},
        {q("۱،۲۵۰،۰۰۰"), q("۱،۲۵۰،۰۰۰"), q("یک میلیون و دویست و پنجاه هزار")},
        {q("٢٥٠٠"), q("۲۵۰۰"), q("دو هزار و پانصد")},
        {q("بیست میلیون"), q("بیست میلیون"), LETTER_MISSING_MARK},
    };
    // Digits are printed in Persian with the typed separators kept: a comma stays a comma and an
    // Arabic comma stays an Arabic comma. Arabic-Indic digits become Persian digits. A value with
    // no digits is printed as typed and its words become the missing mark, yet the field is not
    // listed, since it is filled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        LetterValues values = full_values(t);
        values.insert("amount", c.amount);
        const LetterDocument doc = render_letter(t, values, full_options());
        EXPECT_EQ(doc.subject, q("درخواست پرداخت مبلغ ") + c.printed + q(" ریال بابت نمونه بابت"));
        EXPECT_TRUE(doc.paragraphs.first().contains(q("مبلغ ") + c.printed + q(" ریال (") + c.words + q(" ریال)")))
            << doc.paragraphs.first().toStdString();
        EXPECT_TRUE(doc.missing_fields.isEmpty());
    }
    // An empty amount makes both the figure and the words an ellipsis, and the field's label is
    // listed once.
    LetterValues values = full_values(t);
    values.insert("amount", QString());
    const LetterDocument doc = render_letter(t, values, full_options());
    EXPECT_TRUE(doc.paragraphs.first().contains(q("مبلغ … ریال (… ریال)"))) << doc.paragraphs.first().toStdString();
    EXPECT_EQ(doc.missing_fields, QStringList{q("مبلغ (ریال)")});
    // amount_words is empty for a template without an amount field.
    const LetterTokens tokens = _letter_tokens(tpl("org_thanks"), LetterValues{{"amount", "12"}},
                                               letter_tone_by_name(QString()), nullptr, nullptr, LetterHeaderInfo());
    // The amount value is given, yet a template without an amount field yields no words for it.
    EXPECT_TRUE(tokens.value("amount_words").isEmpty());
}

// Persian digits apply to template text and field values, even inside Latin text such as ISO 9001.
// The letter number in the meta rows and the signer's name keep their Latin digits.
TEST(LetterRender, DigitsBecomePersianOnlyInTheText) {
    const LetterTemplate& t = tpl("org_follow_up");
    LetterRenderOptions o = full_options();
    o.header.number = "1405/0012";
    o.header.date_text = "1405/05/02";
    o.profile->person_name = "Ali 2";
    const LetterDocument doc =
        render_letter(t, LetterValues{{"ref_number", "345"}, {"ref_date", "1405/4/1"}, {"topic", "ISO 9001"}}, o);
    EXPECT_EQ(doc.subject, q("پیگیری نامه شماره ۳۴۵ در خصوص ISO ۹۰۰۱"));
    EXPECT_TRUE(doc.paragraphs.first().contains(q("مورخ ۱۴۰۵/۴/۱")));
    EXPECT_EQ(doc.meta_rows.first().second, "1405/0012");
    EXPECT_EQ(doc.signature_lines.first(), "Ali 2");
}

// The letterhead file holds one byte and is no picture, yet the image layout takes it; only
// removing the file below changes the result. render_letter therefore goes by whether the file
// exists.
TEST(LetterRender, LayoutsAndSenderBlocks) {
    const LetterTemplate& t = tpl("org_thanks");
    QTemporaryDir dir;
    const QString head = dir.filePath("head.png");
    QFile f(head);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    LetterProfile p = sample_profile();
    p.logo_path = dir.filePath("logo.png");
    p.letterhead_path = head;
    p.margin_top = 50.0;
    const struct {
        QString layout;
        QStringList header;
        bool logo;
        int footers;
        int meta;
    } cases[] = {
        {LETTER_LAYOUT_SIMPLE, {q("شرکت الف")}, false, 0, 2},
        {LETTER_LAYOUT_ORG, {q("شرکت الف")}, true, 1, 2},
        {LETTER_LAYOUT_COMPANY, {q("شرکت الف"), "www.example.ir"}, true, 1, 2},
        {LETTER_LAYOUT_PERSONAL, {q("علی رضایی"), q("تهران، خیابان آزادی، پلاک ۱۲")}, false, 0, 2},
        {LETTER_LAYOUT_BARE, {}, false, 0, 0},
        {q("قالبی که نیست"), {q("شرکت الف")}, false, 0, 2},
    };
    // Each layout sets the header lines, logo, footer count and meta row count. An unknown layout
    // renders like the simple one. The logo path is set even though no logo file was written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.toStdString());
        LetterRenderOptions o = full_options();
        o.profile = p;
        o.header.layout = c.layout;
        const LetterDocument doc = render_letter(t, full_values(t), o);
        EXPECT_EQ(doc.header_lines, c.header);
        EXPECT_EQ(doc.logo_path.isEmpty(), !c.logo);
        EXPECT_EQ(doc.footer_lines.size(), c.footers);
        EXPECT_EQ(doc.meta_rows.size(), c.meta);
        // The letterhead path stays empty in every layout but the image one, even though the
        // profile has one.
        EXPECT_TRUE(doc.letterhead_path.isEmpty());
        EXPECT_EQ(doc.signature_lines, (QStringList{q("علی رضایی"), q("مدیرعامل شرکت الف")}));
        const QStringList checklist = letter_checklist(doc);
        EXPECT_EQ(checklist.contains(q("تاریخ نامه خالی است.")), false);
    }
    // The organisational footer joins the address, phone, e-mail and web address into one line,
    // separated by " | " with spaces around it.
    LetterRenderOptions o = full_options();
    o.profile = p;
    o.header.layout = LETTER_LAYOUT_ORG;
    EXPECT_EQ(render_letter(t, full_values(t), o).footer_lines,
              QStringList{q("نشانی: تهران، خیابان آزادی، پلاک ۱۲   |   تلفن: 021-88776655   |   رایانامه: "
                            "info@example.ir   |   www.example.ir")});

    // Image letterhead: the image carries header and footer.
    o.header.layout = LETTER_LAYOUT_IMAGE;
    // In the image layout the letterhead replaces the header, footer and logo, and the profile's
    // top margin of 50 mm is carried into the document.
    LetterDocument doc = render_letter(t, full_values(t), o);
    EXPECT_EQ(doc.letterhead_path, head);
    EXPECT_TRUE(doc.uses_letterhead());
    EXPECT_EQ(doc.margins.top, 50.0);
    EXPECT_TRUE(doc.header_lines.isEmpty());
    EXPECT_TRUE(doc.footer_lines.isEmpty());
    EXPECT_TRUE(doc.logo_path.isEmpty());
    EXPECT_TRUE(letter_checklist(doc).isEmpty());
    // ... and once the image is gone it renders like the organisational layout, with a warning.
    QFile::remove(head);
    // With the file gone, the output falls back to the organisational blocks. The layout field
    // still reads image, and the checklist's last line warns about it.
    doc = render_letter(t, full_values(t), o);
    EXPECT_TRUE(doc.letterhead_path.isEmpty());
    EXPECT_EQ(doc.header_lines, QStringList{q("شرکت الف")});
    EXPECT_FALSE(doc.logo_path.isEmpty());
    EXPECT_EQ(doc.footer_lines.size(), 1);
    EXPECT_EQ(doc.layout, LETTER_LAYOUT_IMAGE);
    EXPECT_TRUE(letter_checklist(doc).last().startsWith(q("برای قالب «سربرگ تصویری»")));

    // Signature lines.
    const struct {
        QString name, title, org;
        QStringList lines;
    } sigs[] = {
        {q("علی رضایی"), q("مدیرعامل"), q("شرکت الف"), {q("علی رضایی"), q("مدیرعامل شرکت الف")}},
        {q("علی رضایی"), QString(), q("شرکت الف"), {q("علی رضایی")}},
        {QString(), q("مدیرعامل"), QString(), {q("مدیرعامل")}},
        {QString(), QString(), q("شرکت الف"), {}},
    };
    // The name is one line and title plus organisation another. An organisation without a title
    // adds nothing, and neither does an organisation with neither name nor title.
    for (const auto& s : sigs) {
        LetterProfile sp;
        sp.person_name = s.name;
        sp.person_title = s.title;
        sp.org_name = s.org;
        EXPECT_EQ(_letter_signature_lines(sp), s.lines);
    }
}

// The attachment is set, but the bare layout still has no meta rows, and the checklist has no date
// warning.
TEST(LetterRender, BareLayoutHasNoMetaAndNoDateWarning) {
    const LetterTemplate& t = tpl("org_thanks");
    LetterRenderOptions o = full_options();
    o.header.layout = LETTER_LAYOUT_BARE;
    o.header.attachment = q("قرارداد");
    const LetterDocument doc = render_letter(t, full_values(t), o);
    EXPECT_TRUE(doc.meta_rows.isEmpty());
    EXPECT_TRUE(doc.header_lines.isEmpty());
    EXPECT_TRUE(letter_checklist(doc).isEmpty());
}

// No options and no values: the checklist lists recipient, signature, the empty fields (joined
// with a Persian comma in the order they appear) and date, in that order.
TEST(LetterRender, Checklist) {
    const LetterTemplate& t = tpl("org_thanks");
    const LetterDocument doc = render_letter(t, LetterValues{});
    EXPECT_EQ(letter_checklist(doc), (QStringList{q("گیرنده نامه مشخص نشده است."),
                                                  q("بلوک امضا خالی است؛ نام و سمت فرستنده را در پروفایل کامل کنید."),
                                                  QString::fromUtf16(u"این فیلدها پر نشده\u200cاند: موضوع، علت / دلیل"),
                                                  q("تاریخ نامه خالی است.")}));
    // A default document has no subject, no recipient and no body, and these three notes come
    // first.
    LetterDocument empty;
    EXPECT_EQ(letter_checklist(empty).mid(0, 3),
              (QStringList{q("موضوع نامه خالی است."), q("گیرنده نامه مشخص نشده است."), q("متن نامه خالی است.")}));
}

// Control characters other than newline and tab, and the noncharacters U+FFFE and U+FFFF, go from
// every kind of input: field values, profile, contact, header number and free text. \r\n and \r
// become \n.
TEST(LetterRender, UnsafeCharactersAreDroppedAndLineBreaksUnified) {
    const LetterTemplate& t = tpl("org_announce");
    LetterValues values = full_values(t);
    values.insert("decision", QStringLiteral("بند \u0001یک\u000B\r\nبند\u0000 دو\rبند سه\uFFFE\uFFFF"));
    values.insert("topic", QString::fromUtf16(u"موضوع\u0008 \u001Fتازه"));
    LetterRenderOptions o = full_options();
    o.profile->person_name = QString::fromUtf16(u"علی\u0007 رضایی");
    o.contact->org = QString::fromUtf16(u"شرکت\u000C ب");
    o.header.number = QString::fromUtf16(u"۱۲\u0003");
    o.extra_paragraph = QString::fromUtf16(u"خط\u0002 اول\r\nخط دوم");
    const LetterDocument doc = render_letter(t, values, o);
    const QString all = letter_plain_text(doc);
    for (const QChar c : all) {
        const char16_t u = c.unicode();
        EXPECT_TRUE((u >= 0x20 || u == u'\n' || u == u'\t') && u != 0xFFFE && u != 0xFFFF)
            << "U+" << QString::number(u, 16).toStdString();
    }
    EXPECT_FALSE(all.contains(QLatin1Char('\r')));
    // A multi-line field keeps its breaks inside one paragraph; the vertical tab and the NUL are
    // gone.
    EXPECT_EQ(doc.paragraphs.at(1), q("بند یک\nبند دو\nبند سه"));
    EXPECT_EQ(doc.subject, q("ابلاغ موضوع تازه"));
    EXPECT_EQ(doc.signature_lines.first(), q("علی رضایی"));
    EXPECT_EQ(doc.address_lines.first(), q("مدیرعامل محترم شرکت ب"));
    EXPECT_EQ(doc.meta_rows.first().second, q("۱۲"));
    // Free text, by contrast, splits at its line break into two paragraphs.
    EXPECT_EQ(doc.paragraphs.mid(doc.paragraphs.size() - 2), (QStringList{q("خط اول"), q("خط دوم")}));
}

// Embedding and override controls (U+202A–U+202E) and isolates (U+2066–U+2069) are checked to be
// absent from both the plain text and the HTML.
TEST(LetterRender, BidiControlsAreDroppedFromUserTextButNotFromPaths) {
    const LetterTemplate& t = tpl("org_announce");
    LetterValues values = full_values(t);
    values.insert("topic", QString::fromUtf16(u"\u202Eموضوع\u202C \u2067تازه\u2069"));
    LetterRenderOptions o = full_options();
    o.profile->person_name = QString::fromUtf16(u"علی \u202Dرضایی\u202C");
    o.contact->org = QString::fromUtf16(u"شرکت\u2066 ب\u2068\u2069");
    o.header.number = QString::fromUtf16(u"\u202A۱۲\u202B");
    o.extra_paragraph = QString::fromUtf16(u"خط \u202Eاول");
    o.subject_override = QString::fromUtf16(u"\u202Eموضوع دستی");
    o.header.layout = LETTER_LAYOUT_ORG;
    o.profile->logo_path = QString::fromUtf16(u"/tmp/\u202Elogo.png");
    const LetterDocument doc = render_letter(t, values, o);
    const QString all = letter_plain_text(doc) + letter_html(doc);
    for (char16_t c = 0x202A; c <= 0x202E; ++c)
        EXPECT_FALSE(all.contains(QChar(c))) << int(c);
    for (char16_t c = 0x2066; c <= 0x2069; ++c)
        EXPECT_FALSE(all.contains(QChar(c))) << int(c);
    EXPECT_EQ(doc.subject, q("موضوع دستی"));
    EXPECT_EQ(doc.signature_lines.first(), q("علی رضایی"));
    EXPECT_EQ(doc.address_lines.first(), q("مدیرعامل محترم شرکت ب"));
    EXPECT_EQ(doc.meta_rows.first().second, q("۱۲"));
    EXPECT_EQ(doc.paragraphs.last(), q("خط اول"));
    // Right-to-left and left-to-right marks are ordinary Persian typing and stay.
    EXPECT_EQ(_letter_clean_user_text(QString::fromUtf16(u"a\u200Fb\u200Ec")), QString::fromUtf16(u"a\u200Fb\u200Ec"));
    // With the second argument false, a bidi override is kept, as a path needs its characters
    // unchanged.
    EXPECT_EQ(_letter_clean_user_text(QString::fromUtf16(u"/x/\u202Ey"), false), QString::fromUtf16(u"/x/\u202Ey"));
    // Unicode line separators are line breaks (so a one-line field loses them with its other breaks); a stray
    // byte-order mark and C1 controls go.
    EXPECT_EQ(_letter_clean_user_text(QString::fromUtf16(u"\uFEFFالف\u2028ب\u2029پ\u0085ت\u0080\u009Fث")),
              QString::fromUtf16(u"الف\nب\nپ\nتث"));
    values.insert("topic", QString::fromUtf16(u"موضوع\u2028دوم\uFEFF"));
    o.subject_override.clear();
    // The trailing BOM is removed from the topic before it reaches the subject.
    EXPECT_EQ(render_letter(t, values, o).subject, QString::fromUtf16(u"ابلاغ موضوع\nدوم"));
}

// The sample values must pass, then each case changes one input and expects a pass or a UserError
// naming the field's label.
TEST(LetterRender, InputSizesAreBounded) {
    const LetterTemplate& t = tpl("org_announce");
    const LetterValues values = full_values(t);
    EXPECT_NO_THROW(check_letter_input_sizes(t, values, full_options()));
    struct Case {
        std::function<void(LetterValues&, LetterRenderOptions&)> change;
        bool ok;
        QString named;
    };
    // U+0628 takes two bytes in UTF-8, so half the bound in characters fills it exactly; one more
    // ASCII byte goes over by one.
    const QString persian_line = QString(LETTER_LINE_MAX_BYTES / 2, QChar(0x0628)); // 2 bytes each: at the bound
    // A multi-line field of 30000 such characters (60000 bytes) passes and 40000 (80000 bytes)
    // fails. A value for a key the template lacks is rejected by its key.
    const Case cases[] = {
        {[&](LetterValues& v, LetterRenderOptions&) { v.insert("topic", persian_line); }, true, QString()},
        {[&](LetterValues& v, LetterRenderOptions&) { v.insert("topic", persian_line + "x"); }, false, q("موضوع")},
        {[&](LetterValues& v, LetterRenderOptions&) { v.insert("decision", QString(30000, QChar(0x0628))); }, true,
         QString()},
        {[&](LetterValues& v, LetterRenderOptions&) { v.insert("decision", QString(40000, QChar(0x0628))); }, false,
         QString()},
        {[&](LetterValues& v, LetterRenderOptions&) { v.insert("unknown", QString(5000, 'a')); }, false, q("unknown")},
        {[&](LetterValues&, LetterRenderOptions& o) { o.extra_paragraph = QString(LETTER_TEXT_MAX_BYTES + 1, 'a'); },
         false, q("متن دلخواه")},
        {[&](LetterValues&, LetterRenderOptions& o) { o.contact->name = QString(5000, 'a'); }, false, q("نام گیرنده")},
        {[&](LetterValues&, LetterRenderOptions& o) { o.profile->address = QString(5000, 'a'); }, false, q("نشانی")},
        {[&](LetterValues&, LetterRenderOptions& o) { o.header.number = QString(5000, 'a'); }, false, q("شماره نامه")},
    };
    for (const Case& c : cases) {
        LetterValues v = values;
        LetterRenderOptions o = full_options();
        c.change(v, o);
        if (c.ok) {
            EXPECT_NO_THROW(check_letter_input_sizes(t, v, o));
            continue;
        }
        // Only UserError is caught, so any other exception escapes and fails the test. The message
        // must name the field and give the limit in kilobytes.
        try {
            check_letter_input_sizes(t, v, o);
            ADD_FAILURE() << "accepted: " << c.named.toStdString();
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(q("کیلوبایت")));
        }
    }
}

// Field values, profile, contact and number reach the HTML escaped, so none of their markup
// survives as tags.
TEST(LetterRender, HtmlEscapesEveryUserText) {
    const LetterTemplate& t = tpl("org_thanks");
    LetterValues values{{"topic", "<b>x</b> & \"y\""}, {"reason", "<script>alert(1)</script>"}};
    LetterRenderOptions o = full_options();
    // tidy is switched off here.
    o.tidy = false;
    o.profile->org_name = "<i>Org</i>";
    o.profile->logo_path = QString();
    o.contact->name = "A<B";
    o.header.number = "1&2";
    const LetterDocument doc = render_letter(t, values, o);
    const QString html = letter_html(doc, "Vazir'; color:red", 12, false);
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<b>x</b>"));
    EXPECT_FALSE(html.contains("<i>Org"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(html.contains("1&amp;2"));
    EXPECT_TRUE(html.contains("A&lt;B"));
    // The quote and semicolon are removed from the font name, so it cannot close the font-family
    // value and add its own style.
    EXPECT_TRUE(html.contains("font-family:'Vazir color:red'; font-size:12pt;"));
    // With the last argument false the body carries a white background. With true it has none, and
    // an empty font name falls back to Vazirmatn.
    EXPECT_TRUE(html.startsWith("<body dir=\"rtl\" style=\"background-color:#FFFFFF; color:#111111;"));
    EXPECT_TRUE(letter_html(doc, QString(), 11, true)
                    .startsWith("<body dir=\"rtl\" style=\"color:#111111; "
                                "font-family:'Vazirmatn'; font-size:11pt;\">"));
    EXPECT_TRUE(html.endsWith("</body>"));
}

TEST(LetterRender, DocumentRecordRoundTrip) {
    const LetterTemplate& t = tpl("fin_payment");
    LetterRenderOptions o = full_options();
    o.header.layout = LETTER_LAYOUT_ORG;
    o.header.attachment = q("فاکتور");
    const LetterDocument doc = render_letter(t, LetterValues{{"amount", "12"}}, o);
    // Writing, reading and writing again must give the same record.
    const ordered_json data = doc.to_dict();
    EXPECT_EQ(LetterDocument::from_dict(data).to_dict(), data);
    // An array where an object is expected reads as a default document.
    EXPECT_EQ(LetterDocument::from_dict(ordered_json::array()).to_dict(), LetterDocument().to_dict());
    // An empty header object gets the simple layout.
    EXPECT_EQ(LetterHeaderInfo::from_dict(o.header.to_dict()).to_dict(), o.header.to_dict());
    EXPECT_EQ(LetterHeaderInfo::from_dict(ordered_json::object()).layout, LETTER_LAYOUT_SIMPLE);
}

TEST(LetterRender, HtmlLogoIsAFileUrl) {
    QTemporaryDir dir;
    // A quote, angle brackets and Persian letters in the file name test the URL encoding.
    const QString logo = dir.filePath(QStringLiteral("لو\"گو <1>.png"));
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(logo, "PNG"));
    LetterDocument doc;
    doc.logo_path = logo;
    const QString html = letter_html(doc);
    // The encoded URL holds no quote, so it cannot end the src attribute early.
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(logo).toEncoded());
    EXPECT_FALSE(url.contains('"'));
    EXPECT_TRUE(html.contains(QStringLiteral("<p align=\"center\" style=\"margin-bottom:4px;\"><img src=\"%1\" "
                                             "height=\"64\" /></p>\n<hr ")
                                  .arg(url)))
        << html.toStdString();
    // A missing logo, and one that does not decode (no broken picture), are left out.
    doc.logo_path = dir.filePath("missing.png");
    // A logo that does not exist, and a zero-byte file that does not decode, both leave no img
    // tag.
    EXPECT_FALSE(letter_html(doc).contains("<img"));
    doc.logo_path = dir.filePath("empty.png");
    QFile empty(doc.logo_path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(letter_html(doc).contains("<img"));
    EXPECT_TRUE(letter_html(doc).contains("<hr ")); // the rule still follows a set logo path
}

// One element per output line is expected, in this order: header, rule, meta, spacer, address,
// subject, greeting, paragraphs, closing, spacer, signature, rule, footer.
TEST(LetterRender, HtmlBlocks) {
    LetterDocument doc;
    doc.header_lines = QStringList{q("شرکت الف")};
    doc.meta_rows = {{q("شماره"), q("۱۲")}};
    doc.address_lines = QStringList{q("مدیرعامل محترم شرکت ب")};
    doc.subject = q("موضوع آزمایشی");
    doc.greeting = q("با سلام،");
    // Inside a paragraph, blank and whitespace-only lines are dropped and the rest joined with <br
    // />; a paragraph of only whitespace produces no element at all.
    doc.paragraphs = QStringList{q("خط یک\n  \nخط دو"), QStringLiteral(" \n ")};
    doc.closing = q("با تشکر.");
    doc.signature_lines = QStringList{q("علی")};
    doc.footer_lines = QStringList{q("تلفن: ۱")};
    const QStringList lines = letter_html(doc, "F", 11).split('\n');
    const QStringList expected = {
        "<body dir=\"rtl\" style=\"background-color:#FFFFFF; color:#111111; font-family:'F'; font-size:11pt;\">",
        q("<p align=\"center\" style=\"margin:0 0 2px 0; font-size:14pt;\"><b>شرکت الف</b></p>"),
        "<hr style=\"height:1px; border-width:0; background-color:#B9B9B9;\" />",
        q("<p align=\"right\" style=\"margin:0; font-size:10pt; color:#555555;\">شماره: ۱۲</p>"),
        "<p style=\"margin:0;\">&nbsp;</p>",
        q("<p align=\"right\" style=\"margin:0;\"><b>مدیرعامل محترم شرکت ب</b></p>"),
        q("<p align=\"right\" style=\"margin-top:10px; margin-bottom:10px;\"><b>موضوع: موضوع آزمایشی</b></p>"),
        q("<p align=\"right\" style=\"margin:0 0 8px 0;\">با سلام،</p>"),
        q("<p align=\"justify\" style=\"margin:0 0 8px 0; text-indent:22px;\">خط یک<br />خط دو</p>"),
        q("<p align=\"justify\" style=\"margin:10px 0 0 0;\">با تشکر.</p>"),
        "<p style=\"margin:0;\">&nbsp;</p>",
        q("<p align=\"left\" style=\"margin:0;\"><b>علی</b></p>"),
        "<hr style=\"height:1px; border-width:0; background-color:#B9B9B9;\" />",
        q("<p align=\"center\" style=\"margin:0; font-size:9pt; color:#555555;\">تلفن: ۱</p>"),
        "</body>",
    };
    // The signature is aligned left, the far side of a right-to-left letter, and the footer
    // follows a second rule.
    EXPECT_EQ(lines, expected);
}

TEST(LetterRender, PlainText) {
    const LetterTemplate& t = tpl("org_thanks");
    LetterRenderOptions o;
    o.header.number = q("۱۲");
    const LetterDocument with_meta = render_letter(t, full_values(t), o);
    // A set number puts a meta line first, with a blank line before the subject.
    EXPECT_TRUE(letter_plain_text(with_meta).startsWith(q("شماره: ۱۲\n\nموضوع: ")));
    // Default options carry no profile, so the text ends with the tone's closing and has no
    // signature.
    const LetterDocument bare = render_letter(t, full_values(t));
    const QString text = letter_plain_text(bare);
    EXPECT_TRUE(text.startsWith(q("موضوع: تقدیر و تشکر از نمونه موضوع\n\nبا سلام و احترام،\n\n")));
    EXPECT_TRUE(text.endsWith(letter_tone_by_name(QString()).closing));
    // Empty blocks leave no extra blank lines between the others.
    EXPECT_FALSE(text.contains("\n\n\n"));

    QTemporaryDir dir;
    // A name without an extension gets .txt. The file starts with the UTF-8 byte-order mark,
    // followed by exactly the plain text.
    const QString written = save_letter_text(bare, dir.filePath(q("نامه")));
    EXPECT_EQ(written, dir.filePath(q("نامه.txt")));
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), text);
    // An extension given by the caller is kept as is.
    EXPECT_EQ(save_letter_text(bare, dir.filePath("a.text")), dir.filePath("a.text"));
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file where a folder is needed makes the write fail, and it must be reported as a
    // UserError.
    EXPECT_THROW(save_letter_text(bare, dir.filePath("blocker/letter.txt")), UserError);
}

// Ten letters of different categories, tones and lengths as a reader gets them. Set TAVINDO_UPDATE_GOLDEN=1
// to rewrite the files after a deliberate change, then read them.
TEST(LetterRender, TenLettersAsPrinted) {
    // Each golden entry names its output file, template key, tone, length, field values and
    // optional free text with its position.
    struct Golden {
        const char* file;
        const char* key;
        QString tone;
        QString length;
        LetterValues values;
        QString extra;
        QString extra_position;
    };
    const QVector<Golden> letters = {
        {"01_fin_payment.txt",
         "fin_payment",
         q("اداری استاندارد"),
         LETTER_LEN_NORMAL,
         {{"amount", "185,000,000"},
          {"amount_reason", q("خرید ده دستگاه رایانه رومیزی")},
          {"invoice_number", "4521"},
          {"contract_number", q("۱۴۰۵/ق/۳۲")},
          {"account_info", q("شبای IR120170000000123456789001 نزد بانک ملی به نام شرکت الف")}},
         QString(),
         QString()},
        {"02_hr_leave.txt",
         "hr_leave",
         q("اداری کوتاه"),
         LETTER_LEN_SHORT,
         {{"person_name", q("زهرا احمدی")},
          {"person_title", q("کارشناس")},
          {"unit_name", q("واحد مالی")},
          {"leave_type", q("استحقاقی")},
          {"date_from", "1405/05/10"},
          {"date_to", "1405/05/14"},
          {"days_count", "5"},
          {"reason", q("سفر خانوادگی")}},
         QString(),
         QString()},
        {"03_legal_warning.txt",
         "legal_warning",
         q("حقوقی"),
         LETTER_LEN_NORMAL,
         {{"contract_number", q("۱۴۰۴/۲۱۵")},
          {"contract_date", q("۱۴۰۴/۱۱/۰۵")},
          {"obligation", q("تحویل مرحله دوم تجهیزات موضوع ماده ۴ قرارداد تا تاریخ ۱۴۰۵/۰۳/۳۱")},
          {"deadline_days", "10"}},
         QString(),
         QString()},
        {"04_gov_tax_objection.txt",
         "gov_tax_objection",
         q("بسیار رسمی"),
         LETTER_LEN_LONG,
         {{"ref_number", "140312345"},
          {"ref_date", "1405/04/20"},
          {"tax_year", "1403"},
          {"objection_reasons",
           q("۱. هزینه‌های مستند حمل‌ونقل به مبلغ ۸۴۰,۰۰۰,۰۰۰ ریال "
             "پذیرفته "
             "نشده "
             "است.\n"
             "۲. درآمد معاف صادراتی در محاسبه درآمد مشمول مالیات آمده است.")}},
         QString(),
         QString()},
        {"05_media_coverage.txt",
         "media_coverage",
         q("دوستانه رسمی"),
         LETTER_LEN_NORMAL,
         {{"event_name", q("همایش ملی فناوری آب")},
          {"event_date", q("۱۸ مهر ۱۴۰۵")},
          {"place", q("سالن همایش‌های برج میلاد")},
          {"media_name", q("خبرگزاری ایرنا")},
          {"coverage_type", q("تصویری")},
          {"crew_count", "3"},
          {"equipment", q("دوربین فیلمبرداری و میکروفون بی‌سیم")}},
         QString(),
         QString()},
        {"06_meet_invite.txt",
         "meet_invite",
         q("مدیریتی"),
         LETTER_LEN_NORMAL,
         {{"topic", q("بررسی بودجه سال ۱۴۰۶")},
          {"event_date", q("۱۴۰۵/۰۹/۱۲")},
          {"event_time", "10:00"},
          {"place", q("سالن جلسات طبقه سوم")},
          {"agenda",
           q("۱. گزارش عملکرد بودجه شش‌ماهه\n۲. برآورد هزینه‌های سال "
             "آینده\n۳. "
             "تصمیم‌گیری "
             "درباره "
             "طرح‌های جدید")}},
         QString(),
         QString()},
        {"07_bank_guarantee.txt",
         "bank_guarantee",
         q("رسمی و محترمانه"),
         LETTER_LEN_NORMAL,
         {{"guarantee_type", q("حسن انجام کار")},
          {"amount", "1250000000"},
          {"beneficiary", q("شرکت آب و فاضلاب استان تهران")},
          {"duration", q("یک سال")},
          {"topic", q("قرارداد نگهداری تأسیسات شماره ۸۸۲")},
          {"bank_name", q("بانک ملت")},
          {"branch_name", q("شعبه میدان ونک")}},
         QString(),
         QString()},
        {"08_proj_progress.txt",
         "proj_progress",
         q("رسمی"),
         LETTER_LEN_LONG,
         {{"project_name", q("سامانه یکپارچه بایگانی")},
          {"period", q("سه‌ماهه نخست ۱۴۰۵")},
          {"percent", "65"},
          {"done_items",
           q("راه‌اندازی پایگاه داده مرکزی\nانتقال ۱۲ هزار پرونده "
             "قدیمی\nآموزش "
             "کاربران "
             "دو "
             "واحد")},
          {"issues", q("تأخیر در تأمین سرور پشتیبان")}},
         QString(),
         QString()},
        {"09_org_introduce.txt",
         "org_introduce",
         q("اداری استاندارد"),
         LETTER_LEN_NORMAL,
         {{"person_name", q("مهندس سارا محمدی")},
          {"person_title", q("مدیر پروژه")},
          {"purpose", q("پیگیری پرونده ثبت علامت تجاری")},
          {"national_id", "0012345678"},
          {"valid_until", q("۱۴۰۵/۱۲/۲۹")}},
         q("نامبرده از سوی {sender_org} اختیار امضای صورت‌جلسه‌های مربوط "
           "را "
           "دارد."),
         LETTER_EXTRA_END},
        {"10_disc_warning.txt",
         "disc_warning",
         q("مدیریتی"),
         LETTER_LEN_NORMAL,
         {{"topic", q("تأخیر مکرر در ورود")},
          {"problem_desc", q("بر اساس سامانه حضور و غیاب، در مهر ماه هفت بار با تأخیر بیش از سی دقیقه وارد "
                             "شده‌اید.")},
          {"expected_action", q("رعایت دقیق ساعت ورود (۷:۳۰) و هماهنگی پیشین با مدیر واحد در موارد ضروری")},
          {"ref_date", q("۱۴۰۵/۰۶/۱۵")},
          {"consequence", q("کسر از حقوق و درج در ارزشیابی سالانه")}},
         QString(),
         QString()},
    };
    // Who writes to whom, and what goes with the letter.
    struct Parties {
        QString signer, signer_title;
        QString to_title, to_org, to_name;
        QString attachment;
    };
    // Keyed by file name. The const operator[] gives a default Parties for a name not listed here,
    // which leaves every party field empty.
    const QHash<QString, Parties> parties = {
        {"01_fin_payment.txt",
         {q("علی رضایی"), q("مدیرعامل"), q("مدیر امور مالی"), q("شرکت ب"), q("محمد کریمی"),
          q("فاکتور و قرارداد — ۴ برگ")}},
        {"02_hr_leave.txt",
         {q("زهرا احمدی"), q("کارشناس مالی"), q("مدیر امور اداری"), QString(), QString(), QString()}},
        {"03_legal_warning.txt",
         {q("علی رضایی"), q("مدیرعامل"), q("مدیرعامل"), q("شرکت تجهیزات صنعتی پارس"), QString(), q("قرارداد")}},
        {"04_gov_tax_objection.txt",
         {q("علی رضایی"), q("مدیرعامل"), q("رئیس"), q("اداره امور مالیاتی شهر تهران"), QString(),
          q("تصویر برگ تشخیص و مدارک — ۱۲ برگ")}},
        {"05_media_coverage.txt",
         {q("نرگس صالحی"), q("مدیر روابط عمومی"), q("سردبیر"), q("خبرگزاری ایرنا"), QString(), QString()}},
        {"06_meet_invite.txt", {q("علی رضایی"), q("مدیرعامل"), q("مدیر"), q("واحد مالی"), QString(), QString()}},
        {"07_bank_guarantee.txt",
         {q("علی رضایی"), q("مدیرعامل"), q("رئیس"), q("بانک ملت، شعبه میدان ونک"), QString(),
          q("نمونه متن ضمانت‌نامه")}},
        {"08_proj_progress.txt",
         {q("حسین مرادی"), q("مدیر پروژه"), q("معاون فناوری اطلاعات"), q("سازمان اسناد و کتابخانه ملی"), QString(),
          q("گزارش — ۶ برگ")}},
        {"09_org_introduce.txt",
         {q("علی رضایی"), q("مدیرعامل"), q("رئیس"), q("اداره مالکیت صنعتی"), QString(), QString()}},
        {"10_disc_warning.txt",
         {q("مریم توکلی"), q("مدیر منابع انسانی"), QString(), QString(), q("رضا نادری"), QString()}},
    };
    // When the variable is set, the files are written instead of compared.
    const bool update = qEnvironmentVariableIsSet("TAVINDO_UPDATE_GOLDEN");
    const QDir dir(QStringLiteral(TAVINDO_TEST_DATA "/letters/rendered"));
    for (const Golden& g : letters) {
        SCOPED_TRACE(g.file);
        LetterRenderOptions o = full_options(g.tone, g.length);
        const Parties& who = parties[QLatin1String(g.file)];
        o.profile->person_name = who.signer;
        o.profile->person_title = who.signer_title;
        // A fresh contact, so only the title, organisation and name given here reach the address
        // block.
        o.contact = LetterContact();
        o.contact->title = who.to_title;
        o.contact->org = who.to_org;
        o.contact->name = who.to_name;
        o.header.attachment = who.attachment;
        o.extra_paragraph = g.extra;
        // An empty position keeps the default from full_options.
        if (!g.extra_position.isEmpty())
            o.extra_position = g.extra_position;
        const LetterDocument doc = render_letter(tpl(g.key), g.values, o);
        EXPECT_TRUE(doc.missing_fields.isEmpty()) << doc.missing_fields.join(", ").toStdString();
        // The trailing newline is part of the stored file, so the comparison expects it too.
        const QString text = letter_plain_text(doc) + QLatin1Char('\n');
        QFile file(dir.filePath(QLatin1String(g.file)));
        if (update) {
            QDir().mkpath(dir.path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.toUtf8());
            continue;
        }
        // Without the update variable a missing golden file fails the test, and the message shows
        // its path.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << dir.filePath(QLatin1String(g.file)).toStdString();
        EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    }
}
