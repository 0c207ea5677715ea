// PDF core benchmarks: rendering pages to pictures and merging, on generated 100-page documents.
#include "pdf/pdf_ops.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tavindo;

namespace {

// Built once, on first use through inputs(); the temporary folder and its files last for the whole
// process.
struct Inputs {
    QTemporaryDir dir;
    QString text100; // 100 text pages
    QString scan100; // 100 pages, each one 1240 × 1754 JPEG (A4 at 150 dpi)

    Inputs() {
        const QString ten = QStringLiteral(TAVINDO_SOURCE_DIR "/tests/data/pdf/ten.pdf");
        QStringList tens;
        for (int i = 0; i < 10; ++i)
            tens << ten;
        // Ten copies of ten.pdf give the 100 text pages.
        text100 = merge_pdfs(tens, dir.filePath("text100.pdf"));
        QStringList pictures;
        for (int i = 0; i < 10; ++i) {
            QImage image(1240, 1754, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb((x + i * 20) % 256, (y / 3) % 256, ((x ^ y) + i) % 256));
            const QString path = dir.filePath(QStringLiteral("scan%1.jpg").arg(i));
            image.save(path, "JPG", 85);
            pictures << path;
        }
        QStringList hundred;
        // Ten copies of the ten pictures give 100 pages.
        for (int i = 0; i < 10; ++i)
            hundred << pictures;
        ImagesToPdfOptions options;
        // No margin, so each picture fills its page.
        options.margin_mm = 0;
        scan100 = images_to_pdf(hundred, dir.filePath("scan100.pdf"), options).path;
    }
};

Inputs& inputs() {
    static Inputs in;
    return in;
}

void render(benchmark::State& state, const QString& pdf, const char* format) {
    QList<int> pages;
    // Page numbers 1 to 100, every page of either input.
    for (int n = 1; n <= 100; ++n)
        pages << n;
    for (auto _ : state) {
        QTemporaryDir out;
        benchmark::DoNotOptimize(pdf_to_images(pdf, out.path(), pages, 150, QLatin1String(format)));
    }
    // 100 pages per iteration, so the items rate reads as pages per second.
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_RenderText100Png150(benchmark::State& state) {
    render(state, inputs().text100, "PNG");
}
void BM_RenderScan100Png150(benchmark::State& state) {
    render(state, inputs().scan100, "PNG");
}
void BM_RenderScan100Jpg150(benchmark::State& state) {
    render(state, inputs().scan100, "JPG");
}

void BM_MergeText100Scan100(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir out;
        benchmark::DoNotOptimize(merge_pdfs({inputs().text100, inputs().scan100}, out.filePath("m.pdf")));
    }
}

// Three iterations each, reporting process CPU time next to real time.
BENCHMARK(BM_RenderText100Png150)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RenderScan100Png150)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RenderScan100Jpg150)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
// The merge row times real time alone, over five iterations.
BENCHMARK(BM_MergeText100Scan100)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Forces offscreen whatever the caller set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
