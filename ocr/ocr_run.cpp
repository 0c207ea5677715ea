// Inputs to pages, one page read on the calling thread, and a run of many pages on worker threads.
#include "ocr/ocr_internal.h"

#include "common/digits.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "images/image.h"
#include "images/image_ops.h"
#include "pdf/mupdf_support.h"
#include "pdf/page_ranges.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tavindo {

namespace {

// Target resolution for rendering PDF pages; load_pdf_page lowers it when a large page would
// exceed OCR_MAX_PIXELS at this resolution.
constexpr double PDF_OCR_DPI = 300;

// Wraps the bare file name in «» marks. ocr_run relies on these marks to tell whether an error
// message already names its file.
QString name_of(const QString& path) {
    return QStringLiteral("«") + ltr_isolate(QFileInfo(path).fileName()) + QStringLiteral("»");
}

// A page number of zero or less marks a picture file, which is labelled by its name alone.
QString page_label(const OcrInput& input) {
    if (input.page <= 0)
        return name_of(input.path);
    return persianize_digits(QStringLiteral("صفحه %1 از ").arg(input.page)) + name_of(input.path);
}

// Resolution of a picture whose file does not say it reliably: the longer side taken as an A4 page's.
double estimated_dpi(const QSize& size) {
    // The 11.69 divisor treats the longer side as an A4 page's long edge in inches. For example, a
    // 3508-pixel side gives about 300 dpi. The clamp to 72–600 limits guesses from very small or
    // very large pictures.
    const double dpi = std::max(size.width(), size.height()) / 11.69;
    return std::clamp(dpi, 72.0, 600.0);
}

QImage load_picture(const QString& path, double* dpi) {
    Image image = open_image(path);
    // The size check runs on the file's own size, before any downscaling.
    if (image.width() < OCR_MIN_SIDE || image.height() < OCR_MIN_SIDE)
        throw UserError(
            QStringLiteral(
                "تصویر %1 کوچک‌تر از آن است که متنی در آن خوانده شود.")
                .arg(name_of(path)));
    const qint64 pixels = qint64(image.width()) * image.height();
    double scale = 1;
    // Scales both sides by the same factor so the area falls to about OCR_MAX_PIXELS. For example,
    // twice the allowed area gives a scale of about 0.707 on each side. Each side is kept at least
    // 1 pixel.
    if (pixels > OCR_MAX_PIXELS) {
        scale = std::sqrt(double(OCR_MAX_PIXELS) / double(pixels));
        image = resize_exact(image, std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)));
    }
    // A null QImage here is treated as an allocation failure and reported as lack of memory.
    const QImage out = flatten_to_rgb(image).to_qimage();
    if (out.isNull())
        throw UserError(QStringLiteral("برای تصویر %1 حافظه کافی نیست.").arg(name_of(path)));
    // The resolution is estimated from the pre-scaling size, which is the output size divided by
    // scale, and then multiplied by scale. For example, a 7016-pixel side estimates 600 dpi, and
    // at scale 0.5 that reports 300 dpi for the image actually returned.
    if (dpi)
        *dpi = estimated_dpi(QSize(int(out.width() / scale), int(out.height() / scale))) * scale;
    return out;
}

QImage load_pdf_page(const QString& path, int page, double* dpi) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::refuse_for_text);
    const int count = mu::page_count(ctx, doc.p, path);
    // The page argument is 1-based, matching OcrInput.page; MuPDF calls below use page - 1.
    if (page < 1 || page > count)
        throw UserError(persianize_digits(QStringLiteral("فایل %1 صفحه %2 ندارد.").arg(name_of(path)).arg(page)));
    const fz_rect box = mu::visible_page_rect(ctx, doc.p, page - 1);
    // The page box is in points, so dividing by 72 gives inches. Each side is floored at 1 point
    // so a degenerate box cannot divide by zero.
    const double w_in = std::max(1.0, double(box.x1 - box.x0)) / 72.0;
    const double h_in = std::max(1.0, double(box.y1 - box.y0)) / 72.0;
    // fit is the resolution at which the page's area in pixels equals OCR_MAX_PIXELS. The render
    // uses whichever is lower, fit or 300 dpi.
    const double fit = std::sqrt(double(OCR_MAX_PIXELS) / (w_in * h_in));
    const double render_dpi = std::min(PDF_OCR_DPI, fit);
    QImage image = mu::render_page(ctx, doc.p, page - 1, render_dpi, /*gray=*/true);
    if (image.width() < OCR_MIN_SIDE || image.height() < OCR_MIN_SIDE)
        throw UserError(persianize_digits(
            QStringLiteral(
                "صفحه %1 از %2 کوچک‌تر از آن است که متنی در آن خوانده شود.")
                .arg(page)
                .arg(name_of(path))));
    // The reported resolution is the one actually rendered at, so it stays accurate for large
    // pages rendered below 300 dpi.
    if (dpi)
        *dpi = render_dpi;
    return image;
}

} // namespace

// A file counts as PDF when "%PDF-" appears anywhere in its first 1024 bytes, whatever its
// extension. A file that cannot be opened is treated as not PDF.
bool ocr_is_pdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(1024);
    return head.contains("%PDF-");
}

// Expands the paths, in order, into one OcrInput per page to read. A PDF contributes each selected
// page with its 1-based number, and any other file contributes one input with page 0. The first
// missing path or non-file throws before any later path is looked at.
QList<OcrInput> ocr_inputs(const QStringList& paths, const QString& pages_text) {
    QList<OcrInput> inputs;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            throw UserError(QStringLiteral("فایل %1 پیدا نشد.").arg(name_of(path)));
        if (!info.isFile())
            throw UserError(QStringLiteral("%1 فایل نیست.").arg(name_of(path)));
        if (ocr_is_pdf(path)) {
            const int count = pdf_page_count(path);
            // A blank page field is replaced by a fixed keyword rather than passed to
            // parse_page_ranges as empty. The same page text applies to every PDF in the list.
            const QList<int> pages =
                parse_page_ranges(pages_text.trimmed().isEmpty() ? QStringLiteral("همه") : pages_text, count);
            for (int p : pages)
                inputs.append(OcrInput{path, p});
        } else {
            inputs.append(OcrInput{path, 0});
        }
    }
    return inputs;
}

// Dispatches on page: a positive page number loads a PDF page, and 0 loads a picture.
QImage ocr_load_page(const OcrInput& input, double* dpi) {
    return input.page > 0 ? load_pdf_page(input.path, input.page, dpi) : load_picture(input.path, dpi);
}

int OcrPage::doubtful_words() const {
    int n = 0;
    for (const OcrLine& line : lines)
        for (const OcrWord& w : line.words)
            n += w.doubtful() ? 1 : 0;
    return n;
}

// Rejects images outside the size limits even when the caller has already loaded them within them.
// The language check also runs here, so this function can be called directly.
OcrPage ocr_picture(const QImage& image, double dpi, const OcrOptions& options) {
    QElapsedTimer timer;
    timer.start();
    if (image.isNull() || image.width() < OCR_MIN_SIDE || image.height() < OCR_MIN_SIDE)
        throw UserError(
            QStringLiteral("تصویر کوچک‌تر از آن است که متنی در آن خوانده شود."));
    if (qint64(image.width()) * image.height() > OCR_MAX_PIXELS)
        throw UserError(
            QStringLiteral("تصویر بزرگ‌تر از آن است که یک‌جا خوانده شود."));
    ocr_check_languages(options.language);
    OcrPage page;
    page.size = image.size();
    page.dpi = dpi;
    const ocr_detail::PreparedPage prepared = ocr_detail::prepare_page(image, dpi, options.raw);
    QString raw_text;
    page.lines = ocr_detail::read_lines(prepared, options.language, &raw_text);
    for (OcrLine& line : page.lines) {
        // Word and line boxes come back in the prepared image's coordinates. to_page maps them
        // onto the given image, and the intersection clips anything that lands outside it.
        line.box = prepared.to_page.mapRect(line.box).intersected(QRect(QPoint(0, 0), page.size));
        for (OcrWord& word : line.words)
            word.box = prepared.to_page.mapRect(word.box).intersected(QRect(QPoint(0, 0), page.size));
    }
    // Raw mode keeps the engine's own page text and rebuilds each line's text from its words
    // joined by single spaces. Otherwise _ocr_compose_text rewrites both the lines and the page
    // text.
    if (options.raw) {
        page.text = raw_text;
        for (OcrLine& line : page.lines) {
            QStringList words;
            for (const OcrWord& w : line.words)
                words.append(w.text);
            line.text = words.join(QLatin1Char(' '));
        }
    } else {
        page.text = _ocr_compose_text(page.lines, options);
    }
    // Text made only of whitespace becomes empty, with a note instead. show_pages counts such
    // notes as blank pages.
    if (page.text.trimmed().isEmpty()) {
        page.text.clear();
        page.note = QStringLiteral("در این صفحه متنی پیدا نشد.");
    }
    page.seconds = timer.elapsed() / 1000.0;
    return page;
}

// Reads every input and returns the pages in input order. Stopping returns only the unbroken
// prefix of finished pages, and a failure rethrows the error from the lowest-numbered failing
// input.
QList<OcrPage> ocr_run(const QList<OcrInput>& inputs, const OcrOptions& options, const PdfCallbacks& callbacks) {
    ocr_check_languages(options.language);
    const int total = inputs.size();
    std::vector<std::optional<OcrPage>> results(static_cast<size_t>(total));
    // By default uses up to 4 workers, never more than there are inputs. With no inputs, one
    // worker still runs and returns at once.
    int workers = options.workers > 0 ? options.workers : std::min(4, std::max(1, QThread::idealThreadCount()));
    workers = std::max(1, std::min(workers, total));

    // next hands out input indices, so each input is read by exactly one worker. The mutex guards
    // results, done, error, error_index and the progress reports.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::exception_ptr error;
    int error_index = total;
    int done = 0;
    callbacks.report(0, total, total > 0 ? page_label(inputs.first()) : QString());

    auto work = [&] {
        for (;;) {
            // Once any worker fails or a stop is requested, no new input is started; pages already
            // in progress still finish.
            if (failed.load() || callbacks.stop_requested())
                return;
            const int i = next.fetch_add(1);
            if (i >= total)
                return;
            try {
                // Placeholder resolution; both loaders overwrite it through the pointer.
                double dpi = 300;
                const QImage image = ocr_load_page(inputs[i], &dpi);
                OcrPage page = ocr_picture(image, dpi, options);
                page.source = inputs[i].path;
                page.page_number = inputs[i].page;
                std::lock_guard<std::mutex> lock(mutex);
                // Each result goes into the slot at its input's index, so output order does not
                // depend on which thread finished first.
                results[size_t(i)] = std::move(page);
                ++done;
                callbacks.report(done, total, page_label(inputs[i]));
            } catch (const UserError& e) {
                std::lock_guard<std::mutex> lock(mutex);
                // Keeps only the error of the lowest input index among those that failed, so the
                // reported failure is the earliest one in the list.
                if (i < error_index) {
                    error_index = i;
                    const QString where = page_label(inputs[i]);
                    // A message already containing «, and therefore naming its file, is kept as
                    // is; otherwise the page label is prefixed.
                    error = std::make_exception_ptr(e.message().contains(QStringLiteral("«"))
                                                        ? e
                                                        : UserError(where + QStringLiteral(": ") + e.message()));
                }
                failed.store(true);
                return;
            } catch (const std::bad_alloc&) {
                std::lock_guard<std::mutex> lock(mutex);
                if (i < error_index) {
                    error_index = i;
                    error = std::make_exception_ptr(
                        UserError(QStringLiteral("برای خواندن %1 حافظه کافی نیست.").arg(page_label(inputs[i]))));
                }
                failed.store(true);
                return;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer helpers; the calling thread still works through the list
        }
    }
    work();
    for (std::thread& t : threads)
        t.join();
    // The error is rethrown only after every thread has been joined.
    if (error)
        std::rethrow_exception(error);
    QList<OcrPage> pages;
    for (auto& r : results) {
        // Later slots may be filled even when this one is empty, but they are dropped so the
        // result stays contiguous.
        if (!r)
            break; // stopped: the pages before the first unread one
        pages.append(std::move(*r));
    }
    return pages;
}

// Returns each distinct doubtful word once, in first-seen order, skipping words that are blank
// after trimming.
QStringList ocr_doubtful_words(const QList<OcrPage>& pages) {
    QStringList words;
    for (const OcrPage& page : pages)
        for (const OcrLine& line : page.lines)
            for (const OcrWord& w : line.words)
                if (w.doubtful() && !w.text.trimmed().isEmpty() && !words.contains(w.text))
                    words.append(w.text);
    return words;
}

// Page texts are trimmed, pages with no text are skipped, and the rest are separated by a blank
// line.
QString ocr_document_text(const QList<OcrPage>& pages) {
    QStringList texts;
    for (const OcrPage& page : pages)
        if (!page.text.trimmed().isEmpty())
            texts.append(page.text.trimmed());
    return texts.join(QStringLiteral("\n\n"));
}

} // namespace tavindo
