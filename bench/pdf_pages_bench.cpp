// Page copying on long documents: splitting into one file per page and merging long files. Both were once
// quadratic in the pages (every page appended looked up the last page again; every part of a split walked
// all the source's pages); these rows show the time growing with the pages, not their square.
// Inputs: 1 000 and 10 000 text pages made from tests/data/pdf/ten.pdf.
#include "pdf/pdf_ops.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using namespace tavindo;

namespace {

QStringList repeated(int n, const QString& path) {
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << path;
    return list;
}

struct Inputs {
    QTemporaryDir dir;
    std::map<int, QString> by_pages;

    // A document of `pages` pages (a multiple of 1000): ten.pdf ×100, then that ×(pages/1000).
    const QString& pdf(int pages) {
        auto it = by_pages.find(pages);
        if (it != by_pages.end())
            return it->second;
        QString built;
        if (pages == 1000) {
            const QString ten = QStringLiteral(TAVINDO_SOURCE_DIR "/tests/data/pdf/ten.pdf");
            built = merge_pdfs(repeated(100, ten), dir.filePath("p1000.pdf"));
        } else {
            built = merge_pdfs(repeated(pages / 1000, pdf(1000)), dir.filePath(QStringLiteral("p%1.pdf").arg(pages)));
        }
        return by_pages.emplace(pages, built).first->second;
    }
};

Inputs& inputs() {
    static Inputs in;
    return in;
}

void BM_SplitEveryPage(benchmark::State& state) {
    const int pages = int(state.range(0));
    const QString source = inputs().pdf(pages);
    for (auto _ : state) {
        QTemporaryDir out;
        benchmark::DoNotOptimize(split_pdf_to_files(source, out.path(), 1));
    }
    state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_SplitEveryPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MergeCopies(benchmark::State& state) {
    const int pages = int(state.range(0)), copies = int(state.range(1));
    const QString source = inputs().pdf(pages);
    for (auto _ : state) {
        QTemporaryDir out;
        benchmark::DoNotOptimize(merge_pdfs(repeated(copies, source), out.filePath("merged.pdf")));
    }
    state.SetItemsProcessed(state.iterations() * pages * copies);
}
BENCHMARK(BM_MergeCopies)
    ->Args({1000, 2})
    ->Args({10000, 2})
    ->Args({10000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
