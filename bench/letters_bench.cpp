// Speed of letter rendering, which runs on the GUI thread on every keystroke of the letter form: render_letter,
// letter_html, letter_checklist and letter_plain_text for a typical filled letter, in the standard and long
// lengths, and over the whole catalogue.
#include "letters/letter_render.h"

#include <QString>
#include <benchmark/benchmark.h>

using namespace tavindo;

namespace {

// Field values keyed by name, shared by every fin_payment benchmark so each run renders the same
// filled letter; they mix Persian text with Latin and Persian digits.
LetterValues payment_values() {
    return LetterValues{
        {"amount", QStringLiteral("185,000,000")},
        {"amount_reason", QStringLiteral("خرید ده دستگاه رایانه رومیزی و دو چاپگر لیزری برای واحد مالی")},
        {"invoice_number", QStringLiteral("4521")},
        {"contract_number", QStringLiteral("۱۴۰۵/ق/۳۲")},
        {"account_info", QStringLiteral("شبای IR120170000000123456789001 نزد بانک ملی به نام شرکت الف")},
    };
}

// Fills the sender profile, recipient contact and every header field so each optional part of the
// letter has text; only the length differs between callers. The extra paragraph holds a
// {recipient_org} placeholder of its own.
LetterRenderOptions options(const QString& length) {
    LetterRenderOptions o;
    o.length = length;
    LetterProfile p;
    p.name = QStringLiteral("شرکت الف");
    p.org_name = QStringLiteral("شرکت الف");
    p.person_name = QStringLiteral("علی رضایی");
    p.person_title = QStringLiteral("مدیرعامل");
    p.phone = QStringLiteral("021-88776655");
    p.address = QStringLiteral("تهران، خیابان آزادی، پلاک ۱۲");
    o.profile = p;
    LetterContact c;
    c.title = QStringLiteral("مدیر امور مالی");
    c.org = QStringLiteral("شرکت ب");
    c.name = QStringLiteral("محمد کریمی");
    o.contact = c;
    o.header.number = QStringLiteral("۱۴۰۵/۰۰۱۲");
    o.header.date_text = QStringLiteral("۲ مرداد ۱۴۰۵");
    o.header.attachment = QStringLiteral("فاکتور — ۲ برگ");
    o.header.layout = LETTER_LAYOUT_ORG;
    o.extra_paragraph =
        QStringLiteral("لازم به ذکر است فاکتور اصلی پیش از این به واحد مالی {recipient_org} تحویل شده است.");
    return o;
}

// BENCHMARK_CAPTURE binds the length as the extra argument. Template, values and options are built
// before the loop, so only render_letter is timed. The fin_payment key must be in the catalogue
// because the returned pointer is dereferenced unchecked.
void BM_RenderLetter(benchmark::State& state, QString length) {
    const LetterTemplate& tpl = *letter_template_by_key(QStringLiteral("fin_payment"));
    const LetterValues values = payment_values();
    const LetterRenderOptions o = options(length);
    // DoNotOptimize keeps the returned document in use so the compiler cannot drop the call.
    for (auto _ : state)
        benchmark::DoNotOptimize(render_letter(tpl, values, o));
}
// Two rows, named standard and long, from one function; they differ only in the length string.
BENCHMARK_CAPTURE(BM_RenderLetter, standard, LETTER_LEN_NORMAL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderLetter, long, LETTER_LEN_LONG)->Unit(benchmark::kMicrosecond);

// What the preview does per keystroke: render, HTML, checklist.
void BM_PreviewKeystroke(benchmark::State& state) {
    const LetterTemplate& tpl = *letter_template_by_key(QStringLiteral("fin_payment"));
    const LetterValues values = payment_values();
    const LetterRenderOptions o = options(LETTER_LEN_LONG);
    // Each iteration renders afresh and then builds the HTML and the checklist from that same
    // document, so the time is the sum of the three steps.
    for (auto _ : state) {
        const LetterDocument doc = render_letter(tpl, values, o);
        benchmark::DoNotOptimize(letter_html(doc, QStringLiteral("Vazirmatn")));
        benchmark::DoNotOptimize(letter_checklist(doc));
    }
}
BENCHMARK(BM_PreviewKeystroke)->Unit(benchmark::kMicrosecond);

void BM_HtmlAndPlainText(benchmark::State& state) {
    // Rendered once before the loop, so the loop times only the two conversions; letter_html gets
    // no font name here, unlike the preview row.
    const LetterDocument doc = render_letter(*letter_template_by_key(QStringLiteral("fin_payment")), payment_values(),
                                             options(LETTER_LEN_LONG));
    for (auto _ : state) {
        benchmark::DoNotOptimize(letter_html(doc));
        benchmark::DoNotOptimize(letter_plain_text(doc));
    }
}
BENCHMARK(BM_HtmlAndPlainText)->Unit(benchmark::kMicrosecond);

// All 58 templates, empty forms (the first render after choosing a template).
void BM_WholeCatalogueEmpty(benchmark::State& state) {
    // Every template is rendered with no field values but the full profile, contact and header
    // from options.
    const LetterRenderOptions o = options(LETTER_LEN_NORMAL);
    for (auto _ : state) {
        for (const LetterTemplate& tpl : letter_templates())
            benchmark::DoNotOptimize(render_letter(tpl, LetterValues{}, o));
    }
    // Set after the loop so the row also shows the catalogue size, for dividing the time per
    // template.
    state.counters["templates"] = letter_templates().size();
}
BENCHMARK(BM_WholeCatalogueEmpty)->Unit(benchmark::kMicrosecond);

void BM_TemplateSearch(benchmark::State& state) {
    // Times one catalogue search for a Persian phrase.
    for (auto _ : state)
        benchmark::DoNotOptimize(letter_templates_of(QString(), QStringLiteral("ضمانت نامه")));
}
BENCHMARK(BM_TemplateSearch)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main; no Qt application object is created, so the letter functions run without one.
BENCHMARK_MAIN();
