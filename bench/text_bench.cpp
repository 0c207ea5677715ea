// Speed of the cleaning pipeline and the counters on realistic Persian text of 60 000 characters and of 1 MB.
// Bytes processed are UTF-8 bytes of the input.
#include "text/text_clean.h"
#include "text/text_stats.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

using namespace tavindo;

namespace {

// One paragraph of the kind users paste: Arabic letter forms, Latin and Persian digits, links, an e-mail,
// a file name, ZWNJ gaps, stray spaces around punctuation, quotes, emoji and blank lines.
QString paragraph(int n) {
    // Every %1 is filled with `n`, so each paragraph has its own link ids and file names instead
    // of repeating the same bytes.
    return QStringLiteral(
               "گزارش شماره %1: اين كتاب ها را مي توانيد از سايت https://example.com/books?id=%1 دانلود كنيد ،"
               " يا به www.ketab.ir سر بزنيد . قيمت هر جلد 250,000 ريال و ۱۲ درصد تخفيف دارد !\n"
               "براي پرسش ها با ali.rezaei@mail.co.ir مكاتبه كنيد؛فايل report_%1.pdf را هم ببينيد.\n"
               "نويسنده مي گويد : \"زبان فارسي زيباست\" و ما هم موافقيم 😀 (  نسخه v2.1  ) .\n"
               "[پيوند](http://a.ir/x) و <a href=\"http://b.ir\">اين صفحه</a> را بخوانيد\u200c\u200c . "
               "بزرگ ترين  كتابخانه ها در ساعت 9:30 باز مي شوند…\n\n\n")
        .arg(n);
}

// Whole paragraphs are appended until every positive limit is met: `min_utf8_bytes` of UTF-8 and
// `max_chars` UTF-16 units. A zero limit is ignored, and with both zero the loop never runs and
// the result is empty.
QString realistic_text(int min_utf8_bytes, int max_chars) {
    QString text;
    int bytes = 0;
    for (int n = 1; (min_utf8_bytes > 0 && bytes < min_utf8_bytes) || (max_chars > 0 && text.size() < max_chars); ++n) {
        const QString p = paragraph(n);
        text += p;
        // Bytes are counted on each paragraph's UTF-8 form, where a Persian letter takes two
        // bytes, while text.size() counts UTF-16 units, so the two limits measure different
        // things.
        bytes += p.toUtf8().size();
    }
    // Only the character limit is exact: the last paragraph is cut to `max_chars`, while the byte
    // limit may be passed by up to one paragraph.
    if (max_chars > 0)
        text.truncate(max_chars);
    return text;
}

// Documentation pasted from a web page: many tags and links, long lines (one line per section).
QString html_section(int n) {
    // Every twentieth section ends in a newline, so the HTML text is made of a few very long
    // lines.
    return QStringLiteral(
               "<div class=\"section\" id=\"s%1\"><h2>بخش %1: نصب و راه‌اندازی</h2><p>برای نصب <code>tavindo-cli</code> "
               "دستور <a href=\"https://docs.example.com/install/%1#linux\" class=\"ref\">راهنمای نصب</a> را ببینید؛ "
               "<a href=\"https://example.com/api/v2/items?id=%1&amp;lang=fa\">مرجع API</a> و "
               "<a href=\"/docs/faq.html#q%1\">پرسش‌های رایج</a> هم کمک می‌کنند.</p><ul>"
               "<li><a href=\"https://example.com/a/%1\">نمونه اول</a> با <b>گزینه</b> <i>پیش‌فرض</i></li>"
               "<li><a href=\"https://example.com/b/%1\">نمونه دوم</a> (<span style=\"color:red\">مهم</span>)</li>"
               "<li>فایل <a href=\"files/report_%1.pdf\">report_%1.pdf</a> را دریافت کنید.</li></ul>"
               "<p>نسخه ۲.%1 — <em>به‌روز شده</em>. <a href=\"#top\">بازگشت به بالا</a></p></div>")
               .arg(n) +
           (n % 20 == 0 ? QStringLiteral("\n") : QString());
}

const QString& html_text_60k() {
    // The text is built once, on the first call, so building it stays outside every timed loop.
    // Sections are appended until 60,000 UTF-16 units are reached, then the text is cut to exactly
    // that.
    static const QString text = [] {
        QString t;
        for (int n = 1; t.size() < 60000; ++n)
            t += html_section(n);
        t.truncate(60000);
        return t;
    }();
    return text;
}

const QString& text_60k() {
    static const QString text = realistic_text(0, 60000);
    return text;
}

// At least 1 << 20 = 1,048,576 UTF-8 bytes. It has no character cap and is never cut, so it ends
// on a paragraph boundary.
const QString& text_1mb() {
    static const QString text = realistic_text(1 << 20, 0);
    return text;
}

// The largest text whose changed count still uses the matcher.
const QString& text_limit() {
    // Sized 20,000 units under TEXT_DIFF_STAT_LIMIT so that it stays below the limit.
    static const QString text = realistic_text(0, TEXT_DIFF_STAT_LIMIT - 20000);
    return text;
}

// Argument 0 gives the 60k text, 1 the 1 MiB text, and any other value the near-limit text. Each
// is a reference to a static, so no run copies or rebuilds its input.
const QString& input_for(int which) {
    switch (which) {
    case 0:
        return text_60k();
    case 1:
        return text_1mb();
    default:
        return text_limit();
    }
}

void BM_ProcessText(benchmark::State& state) {
    const QString& input = input_for(int(state.range(0)));
    const TextCleanOptions options;
    // Only process_text is inside the timed loop; DoNotOptimize keeps the compiler from discarding
    // the unused result.
    for (auto _ : state) {
        QString out = process_text(input, options);
        benchmark::DoNotOptimize(out);
    }
    // Throughput is counted in UTF-8 bytes of the input, not the output, so runs whose options
    // remove more text are measured on the same base.
    state.SetBytesProcessed(int64_t(state.iterations()) * input.toUtf8().size());
    // chars reports the input length in UTF-16 units next to the byte figure.
    state.counters["chars"] = input.size();
}
BENCHMARK(BM_ProcessText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ProcessTextFull(benchmark::State& state) {
    const QString& input = input_for(int(state.range(0)));
    TextCleanOptions options;
    // The four removal passes are turned on; every other option keeps its default.
    options.remove_hyperlinks = options.remove_html_tags = options.remove_diacritics = options.remove_emoji = true;
    for (auto _ : state) {
        QString out = process_text(input, options);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * input.toUtf8().size());
}
BENCHMARK(BM_ProcessTextFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// HTML-heavy documentation text, 60k: default options (0), every pass (1), default options on one 60k line (2).
void BM_ProcessTextHtml(benchmark::State& state) {
    // Every newline becomes a space, so argument 2 runs the same content at the same length, but
    // as one line with no breaks.
    static const QString one_line = QString(html_text_60k()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString& input = state.range(0) == 2 ? one_line : html_text_60k();
    TextCleanOptions options;
    if (state.range(0) == 1)
        options.remove_hyperlinks = options.remove_html_tags = options.remove_diacritics = options.remove_emoji = true;
    for (auto _ : state) {
        QString out = process_text(input, options);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * input.toUtf8().size());
}
BENCHMARK(BM_ProcessTextHtml)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A corpus file named by TAVINDO_TEXT_CORPUS (bench/peers/text_peers.sh makes one and times the same file with a
// plain Python pipeline); skipped without it.
void BM_ProcessTextCorpus(benchmark::State& state) {
    // The corpus is read once per process. An unset variable or an unreadable file gives an empty
    // string, and an empty file is skipped the same way.
    static const QString corpus = [] {
        QFile file(QString::fromLocal8Bit(qgetenv("TAVINDO_TEXT_CORPUS")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    if (corpus.isEmpty()) {
        state.SkipWithError("TAVINDO_TEXT_CORPUS names no readable file");
        return;
    }
    const TextCleanOptions options;
    for (auto _ : state) {
        QString out = process_text(corpus, options);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.toUtf8().size());
}
BENCHMARK(BM_ProcessTextCorpus)->Unit(benchmark::kMillisecond);

void BM_CountText(benchmark::State& state) {
    // The text is cleaned once, outside the timed loop, with process_text's one-argument form, so
    // only count_text is timed on its output.
    const QString output = process_text(input_for(int(state.range(0))));
    for (auto _ : state) {
        TextCounts counts = count_text(output);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * output.toUtf8().size());
}
BENCHMARK(BM_CountText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The changed-character count of the source and its cleaned output: 60 000 characters, 1 MB (above
// TEXT_DIFF_STAT_LIMIT, so the length-difference fallback) and 180 000 characters (near the limit).
void BM_ChangedCount(benchmark::State& state) {
    const QString& input = input_for(int(state.range(0)));
    const QString output = process_text(input);
    // The count is declared outside the loop so the last result can be reported afterwards:
    // changed is its count, and length_only is 1 when that flag is set.
    ChangedCount count;
    for (auto _ : state) {
        count = changed_char_count(input, output);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * input.toUtf8().size());
    state.counters["changed"] = count.count;
    state.counters["length_only"] = count.length_only ? 1 : 0;
}
BENCHMARK(BM_ChangedCount)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Each pass alone on the 60 000-character text, to see where the time goes.
template <QString (*Pass)(const QString&)> void BM_Pass(benchmark::State& state) {
    // Each instantiation below times one pass alone on the raw 60k text, not on the output of
    // earlier passes.
    const QString& input = text_60k();
    for (auto _ : state) {
        QString out = Pass(input);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * input.toUtf8().size());
}
BENCHMARK_TEMPLATE(BM_Pass, remove_hyperlinks)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, remove_raw_links)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, remove_html_tags)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, arabic_to_persian)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, remove_diacritics)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, remove_emoji)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, unify_quotes)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, unify_brackets)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, fix_zwnj)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, persianize_digits)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, collapse_spaces)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, fix_punctuation_spacing)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, trim_lines)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pass, collapse_blank_lines)->Unit(benchmark::kMicrosecond);

} // namespace

// This supplies main(), which reads the benchmark command-line flags and runs every registered
// benchmark.
BENCHMARK_MAIN();
