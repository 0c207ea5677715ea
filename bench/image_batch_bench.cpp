// The window during a large picture batch: the batch page works through N photos (hard links to the photos of
// a folder, so 300 names cost no disk) while a 10 ms timer on the window's thread records how late it fires —
// the delay a click or a repaint would see. Prints wall time, CPU time over wall time (cores in use), the
// timer's worst and 99th-percentile lateness, and peak memory.
// Usage: image_batch_bench PHOTO_DIR [N=300]   (PHOTO_DIR from bench/peers/pillow_peer.py make)
#include "images/pages/batch_image_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "tests/support/fake_app.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tavindo;

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    limit_memory_arenas(); // as the program does
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    test::isolate_user_folders();
    QApplication qapp(argc, argv);
    test::prepare_application();
    if (argc < 2) {
        std::fprintf(stderr, "usage: image_batch_bench PHOTO_DIR [N=300]\n");
        return 2;
    }
    const QStringList photos =
        QDir(QString::fromLocal8Bit(argv[1])).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    const int n = argc > 2 ? std::atoi(argv[2]) : 300;
    if (photos.isEmpty() || n < 1) {
        std::fprintf(stderr, "no photos in %s\n", argv[1]);
        return 2;
    }
    QTemporaryDir work;
    QStringList inputs;
    for (int i = 0; i < n; ++i) {
        const QString source = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(photos[i % photos.size()]);
        const QString name = work.filePath(QStringLiteral("in-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (link(QFile::encodeName(source).constData(), QFile::encodeName(name).constData()) != 0 &&
            !QFile::copy(source, name)) {
            std::fprintf(stderr, "cannot place %s\n", qPrintable(name));
            return 1;
        }
        inputs << name;
    }

    test::FakeApp app;
    auto* page = app.host(new BatchImageToolPage(app));
    page->output_row->set_value(work.filePath(QStringLiteral("out")));
    page->files_row->set_paths(inputs);

    std::vector<double> lateness;
    QElapsedTimer since_tick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateness.push_back(std::max(0.0, since_tick.nsecsElapsed() / 1e6 - 10.0));
        since_tick.restart();
    });

    QElapsedTimer wall;
    const double cpu0 = cpu_seconds();
    wall.start();
    since_tick.start();
    tick.start();
    page->run_button->click();
    while (page->runner->busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    tick.stop();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpu_seconds() - cpu0;

    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return lateness.empty() ? 0.0 : lateness[size_t(q * (lateness.size() - 1))]; };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d photos (%lld distinct), settings: the page's defaults\n", n, static_cast<long long>(photos.size()));
    std::printf("wall %.1f s, %.2f s per photo, CPU %.1f s = %.2f cores on %d\n", seconds, seconds / n, cpu,
                cpu / seconds, QThread::idealThreadCount());
    std::printf("timer lateness (10 ms timer, %zu ticks): median %.1f ms, 99th %.1f ms, worst %.1f ms\n",
                lateness.size(), at(0.5), at(0.99), at(1.0));
    std::printf("peak memory %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
