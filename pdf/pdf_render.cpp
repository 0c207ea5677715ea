// Page count and pages to pictures.
#include "pdf/mupdf_support.h"
#include "pdf/page_image_writer.h"

#include "common/digits.h"
#include "common/jobs.h"
#include "common/output_files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tavindo {

namespace mu {

fz_rect visible_page_rect(fz_context* ctx, pdf_document* doc, int index) {
    Page page(ctx);
    fz_rect bounds = fz_empty_rect;
    guarded(ctx, QStringLiteral("صفحه %1 خوانده نشد").arg(persianize_digits(QString::number(index + 1))), [&] {
        page.p = fz_load_page(ctx, &doc->super, index);
        bounds = fz_bound_page(ctx, page.p);
    });
    return bounds;
}

void render_pixmap(fz_context* ctx, pdf_document* doc, int index, double dpi, bool gray, Pixmap& pixmap) {
    const QString page_label = persianize_digits(QString::number(index + 1));
    const float zoom = float(std::max(1.0, dpi) / 72.0);
    const fz_matrix ctm = fz_scale(zoom, zoom);
    Page page(ctx);
    fz_irect box = fz_empty_irect;
    guarded(ctx, QStringLiteral("صفحه %1 خوانده نشد").arg(page_label), [&] {
        page.p = fz_load_page(ctx, &doc->super, index);
        box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page.p), ctm));
    });
    const qint64 w = qint64(box.x1) - box.x0, h = qint64(box.y1) - box.y0;
    if (w <= 0 || h <= 0)
        throw UserError(QStringLiteral("صفحه %1 اندازه ندارد و تصویر نمی\u200cشود.").arg(page_label));
    if (w * h > PDF_MAX_RENDER_PIXELS)
        throw UserError(persianize_digits(QStringLiteral("صفحه %1 در وضوح %2 تصویری %3×%4 نقطه\u200cای می\u200cشود که "
                                                         "بیش از حد بزرگ است؛ وضوح کم\u200cتری انتخاب کنید.")
                                              .arg(index + 1)
                                              .arg(int(std::nearbyint(dpi)))
                                              .arg(w)
                                              .arg(h)));
    // A pixmap of the same size and colours is drawn again (as fz_new_pixmap_from_page would draw a new one):
    // a new 6 MB buffer for every page cost as much in page faults as the drawing itself.
    fz_colorspace* colours = gray ? fz_device_gray(ctx) : fz_device_rgb(ctx);
    const bool reuse = pixmap.p && pixmap.p->w == w && pixmap.p->h == h && pixmap.p->colorspace == colours &&
                       pixmap.p->alpha == 0;
    if (!reuse)
        pixmap.reset();
    Device device(ctx);
    guarded(ctx, QStringLiteral("صفحه %1 تصویر نشد").arg(page_label), [&] {
        if (!pixmap.p)
            pixmap.p = fz_new_pixmap_with_bbox(ctx, colours, box, nullptr, 0);
        pixmap.p->x = box.x0;
        pixmap.p->y = box.y0;
        fz_clear_pixmap_with_value(ctx, pixmap.p, 0xFF);
        device.p = fz_new_draw_device(ctx, ctm, pixmap.p);
        fz_run_page(ctx, page.p, device.p, fz_identity, nullptr);
        fz_close_device(ctx, device.p);
    });
}

QImage render_page(fz_context* ctx, pdf_document* doc, int index, double dpi, bool gray) {
    Pixmap pixmap(ctx);
    render_pixmap(ctx, doc, index, dpi, gray, pixmap);
    const int pw = fz_pixmap_width(ctx, pixmap.p), ph = fz_pixmap_height(ctx, pixmap.p);
    const int stride = int(fz_pixmap_stride(ctx, pixmap.p));
    const unsigned char* samples = fz_pixmap_samples(ctx, pixmap.p);
    QImage image(pw, ph, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        throw UserError(
            QStringLiteral("برای تصویر صفحه %1 حافظه کافی نیست.").arg(persianize_digits(QString::number(index + 1))));
    const int row_bytes = pw * (gray ? 1 : 3);
    for (int y = 0; y < ph; ++y)
        std::memcpy(image.scanLine(y), samples + qint64(y) * stride, size_t(row_bytes));
    return image;
}

} // namespace mu

int pdf_page_count(const QString& path, PdfUse use) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::policy_for(use));
    return mu::page_count(ctx, doc.p, path);
}

bool pdf_file_was_repaired(const QString& path) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::allow);
    mu::page_count(ctx, doc.p, path); // reading the page list may itself set off the repair
    return pdf_was_repaired(ctx, doc.p) != 0;
}

namespace {

// Pages to pictures on several threads. The calling thread hands out pages one at a time, asking should_stop
// before each, reports finished pages and collects errors; each worker has its own MuPDF context and its own
// open document, renders a page and writes it straight from the renderer's samples.
struct PageRun {
    QString pdf_path, out_dir, base, extension, fmt;
    int quality = 92, dpi = 150, digits = 2;
    bool gray = false;
    QList<int> pages; // 1-based, in output order

    std::mutex mutex;
    std::condition_variable work_ready; // a page was handed out, or the run closes
    std::condition_variable page_done;  // a page was written, a worker ended or failed
    int granted = 0;                    // pages handed out (a prefix of `pages`)
    int taken = 0;                      // pages a worker started
    int active = 0;                     // workers still running
    bool closing = false;
    std::vector<QString> written; // by position in `pages`
    std::vector<int> finished;    // positions in the order they were written
    std::exception_ptr error;

    void work() {
        try {
            mu::Context ctx;
            mu::Document doc(ctx);
            mu::open_pdf(doc, pdf_path, mu::PasswordPolicy::refuse_plain);
            mu::Pixmap pixmap(ctx); // drawn again for every page of the same size
            for (;;) {
                int i = 0;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    work_ready.wait(lock, [&] { return closing || taken < granted; });
                    if (closing)
                        break;
                    i = taken++;
                }
                const int n = pages[i];
                mu::render_pixmap(ctx, doc.p, n - 1, dpi, gray, pixmap);
                PagePixels pixels;
                pixels.samples = fz_pixmap_samples(ctx, pixmap.p);
                pixels.width = fz_pixmap_width(ctx, pixmap.p);
                pixels.height = fz_pixmap_height(ctx, pixmap.p);
                pixels.stride = int(fz_pixmap_stride(ctx, pixmap.p));
                pixels.components = fz_pixmap_components(ctx, pixmap.p);
                const QString name = base + QStringLiteral("-صفحه") +
                                     QString::number(n).rightJustified(digits, QLatin1Char('0')) + extension;
                const QString path = get_unique_path(QDir(out_dir).filePath(name));
                ensure_not_input(path, {pdf_path});
                write_page_image(pixels, path, fmt, quality, dpi);
                std::lock_guard<std::mutex> lock(mutex);
                written[size_t(i)] = path;
                finished.push_back(i);
                page_done.notify_one();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!error)
                error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --active;
        page_done.notify_one();
    }
};

// Workers for a run: up to four, never more than the pages, two at most above 300 dpi (each holds a page).
int render_workers(int pages, int dpi) {
    int workers = worker_count();
    if (dpi > 300)
        workers = std::min(workers, 2);
    return std::max(1, std::min(workers, pages));
}

} // namespace

QStringList pdf_to_images(const QString& pdf_path, const QString& out_dir, const QList<int>& pages, int dpi,
                          const QString& fmt, int quality, bool grayscale, const PdfCallbacks& callbacks) {
    PageRun run;
    {
        mu::Context ctx;
        mu::Document doc(ctx);
        mu::open_pdf(doc, pdf_path, mu::PasswordPolicy::refuse_plain);
        const int total = mu::page_count(ctx, doc.p, pdf_path);
        for (int n : pages) {
            if (n >= 1 && n <= total)
                run.pages.append(n);
        }
    }
    const int largest = run.pages.isEmpty() ? 1 : *std::max_element(run.pages.begin(), run.pages.end());
    run.digits = std::max(2, int(QString::number(largest).size()));
    run.pdf_path = pdf_path;
    run.out_dir = out_dir;
    run.base = QFileInfo(pdf_path).completeBaseName();
    run.extension = page_image_extension(fmt);
    run.fmt = fmt;
    run.quality = quality;
    run.dpi = std::max(1, dpi);
    run.gray = grayscale;
    run.written.resize(size_t(run.pages.size()));
    run.finished.reserve(size_t(run.pages.size()));
    if (!make_folder(out_dir))
        throw UserError(QStringLiteral("پوشه خروجی %1 ساخته نشد.").arg(mu::quoted_name(out_dir)));
    const int count = run.pages.size();
    if (count == 0 || callbacks.stop_requested())
        return {};

    const int workers = render_workers(count, run.dpi);
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        run.granted = 1; // the first page was asked for above
    }
    try {
        for (int w = 0; w < workers; ++w) {
            {
                std::lock_guard<std::mutex> lock(run.mutex);
                ++run.active;
            }
            threads.emplace_back([&run] { run.work(); });
        }
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(run.mutex);
        --run.active; // the thread that did not start; the others carry the run
    }
    // One page ahead for each further worker, each after asking should_stop.
    bool stopped = false;
    for (int w = 1; w < int(threads.size()) && w < count && !stopped; ++w) {
        stopped = callbacks.stop_requested();
        if (!stopped) {
            std::lock_guard<std::mutex> lock(run.mutex);
            ++run.granted;
            run.work_ready.notify_one();
        }
    }

    size_t reported = 0;
    std::unique_lock<std::mutex> lock(run.mutex);
    if (threads.empty())
        run.error =
            std::make_exception_ptr(UserError(QStringLiteral("رشته کاری برای تصویر کردن صفحه\u200cها ساخته نشد.")));
    while (!run.error && run.active > 0) {
        run.page_done.wait(lock, [&] { return run.finished.size() > reported || run.error || run.active == 0; });
        while (run.finished.size() > reported && !run.error) {
            const QString name = QFileInfo(run.written[size_t(run.finished[reported])]).fileName();
            ++reported;
            const int granted = run.granted;
            lock.unlock();
            callbacks.report(int(reported), count, name);
            bool more = false;
            if (!stopped && granted < count) {
                stopped = callbacks.stop_requested();
                more = !stopped;
            }
            lock.lock();
            if (more) {
                ++run.granted;
                run.work_ready.notify_one();
            }
        }
        if (int(run.finished.size()) == count || (stopped && int(run.finished.size()) == run.granted))
            break;
    }
    run.closing = true;
    run.work_ready.notify_all();
    lock.unlock();
    for (std::thread& t : threads)
        t.join();
    if (run.error)
        std::rethrow_exception(run.error);
    QStringList written;
    for (const QString& path : run.written) {
        if (!path.isEmpty())
            written.append(path);
    }
    return written;
}

} // namespace tavindo
