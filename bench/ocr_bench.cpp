// Text from scans: our reader against the engine's own command line (`tesseract page.png stdout -l fas`) on
// the same generated scans. Each benchmark reads one page once per iteration; counters give word and
// character accuracy against the typed text. Real time per iteration = seconds per page.
//   ocr_bench --benchmark_counters_tabular=true
#include "ocr/ocr.h"
#include "tests/ocr/ocr_scans.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// One generated page: the typed truth text, its picture, and the resolution handed to the reader.
struct Scan {
    QString truth;
    QImage image;
    double dpi;
};

// Maps each name to a factory, not a picture, so a page is only drawn when first asked for;
// std::map orders the names alphabetically, which fixes the registration order in main.
const std::map<std::string, std::function<Scan()>>& scans() {
    static const std::map<std::string, std::function<Scan()>> all = {
        {"letter_clean_300dpi",
         [] {
             // Clean baseline with no defects.
             return Scan{ocr_letter_text(), ocr_typed_page(ocr_letter_text(), 300), 300};
         }},
        {"letter_noisy_skew1.5_300dpi",
         [] {
             // Defect settings matching the name: rotated by 1.5, with noise and scattered specks.
             ScanDefects d;
             d.angle = 1.5;
             d.noise = 22;
             d.specks = 0.002;
             return Scan{ocr_letter_text(), ocr_typed_page(ocr_letter_text(), 300, d), 300};
         }},
        {"letter_phone_skew3_jpeg_200dpi",
         [] {
             // Negative angle tilts the other way from the noisy case, adding uneven light and
             // JPEG compression at quality 55, drawn at 200 dpi.
             ScanDefects d;
             d.angle = -3;
             d.noise = 14;
             d.uneven_light = true;
             d.jpeg_quality = 55;
             return Scan{ocr_letter_text(), ocr_typed_page(ocr_letter_text(), 200, d), 200};
         }},
        {"two_columns_300dpi",
         [] {
             // Splits at blank lines: the first four paragraphs form the right column, the rest
             // the left. The truth puts right before left, the right-to-left reading order. With
             // four or fewer paragraphs the left column is empty.
             const QStringList paragraphs = ocr_letter_text().split(QStringLiteral("\n\n"));
             const QString right = paragraphs.mid(0, 4).join(QStringLiteral("\n\n"));
             const QString left = paragraphs.mid(4).join(QStringLiteral("\n\n"));
             return Scan{right + QStringLiteral("\n") + left, ocr_two_column_page(right, left, 300), 300};
         }},
    };
    return all;
}

// Caches pages in a static map so each is drawn once per process although two benchmarks read it;
// at() throws std::out_of_range for an unknown name.
const Scan& scan(const std::string& name) {
    static std::map<std::string, Scan> made;
    auto it = made.find(name);
    if (it == made.end())
        it = made.emplace(name, scans().at(name)()).first;
    return it->second;
}

// OCR_BENCH_DUMP=folder keeps each reading as <benchmark>.txt for a look at what went wrong.
void report(benchmark::State& state, const std::string& label, const Scan& s, const QString& text) {
    const QString dump = qEnvironmentVariable("OCR_BENCH_DUMP");
    if (!dump.isEmpty()) {
        QFile file(dump + QLatin1Char('/') + QString::fromStdString(label) + QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
    // Scores come from the last reading only; with Iterations(1) that is the only one.
    state.counters["words"] = ocr_word_accuracy(s.truth, text);
    state.counters["chars"] = ocr_char_accuracy(s.truth, text);
}

void BM_Ours(benchmark::State& state, const std::string& name) {
    const Scan& s = scan(name);
    OcrOptions options;
    ocr_picture(s.image.copy(0, 0, 64, 64), s.dpi, options); // engine and dictionary loaded before timing
    QString text;
    for (auto _ : state)
        text = ocr_picture(s.image, s.dpi, options).text;
    report(state, "ours_" + name, s, text);
}

void BM_RawEngine(benchmark::State& state, const std::string& name) {
    const Scan& s = scan(name);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    // Copied so the resolution can be set without touching the cached scan.
    QImage image = s.image;
    // Rounds dpi to dots per metre so the PNG carries its resolution: 300 / 0.0254 = 11811.02,
    // plus 0.5, truncated to 11811.
    const int dpm = int(s.dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.save(png);
    QString text;
    for (auto _ : state) {
        // A new process each iteration, so start-up and model loading are timed, unlike the
        // warmed-up reader in BM_Ours.
        QProcess process;
        process.start(QStringLiteral("tesseract"),
                      {png, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("fas")});
        // Waits at most 600000 ms, ten minutes, per page.
        process.waitForFinished(600000);
        text = QString::fromUtf8(process.readAllStandardOutput());
    }
    // Empty output counts as a missing command; a run that read no text is reported the same way.
    if (text.isEmpty())
        state.SkipWithError("tesseract command not found");
    report(state, "tesseract_" + name, s, text);
}

} // namespace

int main(int argc, char** argv) {
    // Sets offscreen only when unset, so a caller's platform choice stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Two benchmarks per scan, prefixed ours/ and tesseract_cli/, each one iteration in seconds of
    // real time.
    for (const auto& [name, make] : scans()) {
        benchmark::RegisterBenchmark(("ours/" + name).c_str(), BM_Ours, name)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("tesseract_cli/" + name).c_str(), BM_RawEngine, name)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
