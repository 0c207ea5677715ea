#include "pdf/mupdf_support.h"

#include "common/digits.h"
#include "common/jobs.h"
#include "common/output_files.h"
#include "common/unicode.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <mutex>

namespace tavindo {

PdfCallbacks PdfCallbacks::from_job(SingleJob& job) {
    PdfCallbacks callbacks;
    SingleJob* j = &job;
    callbacks.progress = [j](int done, int total, const QString& text) { j->report(done, total, text); };
    callbacks.should_stop = [j] { return j->should_stop(); };
    return callbacks;
}

namespace mu {

namespace {

std::mutex g_locks[FZ_LOCK_MAX];

void lock_fn(void*, int lock) {
    g_locks[lock].lock();
}
void unlock_fn(void*, int lock) {
    g_locks[lock].unlock();
}

// MuPDF prints warnings and errors on standard error by default; ours go to the user as Persian messages.
void quiet(void*, const char*) {}

// MuPDF's cache of decoded resources (pictures, fonts), shared by every context of the process. Its default,
// 256 MB, fills up with the decoded pictures of scanned pages that are never drawn again when a long document is
// rendered page after page (100 scanned A4 pages at 150 dpi peaked at 360-420 MB, now 110 MB, at the same CPU
// time); fonts and the pictures of the pages being drawn fit within this. Much less (8 MB) cost twice the CPU
// time, as pictures no longer fit while the pages using them are drawn.
constexpr size_t STORE_BYTES = 16u << 20;

fz_context* base_context() {
    static fz_locks_context locks{nullptr, lock_fn, unlock_fn};
    static fz_context* base = [] {
        fz_context* ctx = fz_new_context(nullptr, &locks, STORE_BYTES);
        if (ctx) {
            fz_set_warning_callback(ctx, quiet, nullptr);
            fz_set_error_callback(ctx, quiet, nullptr);
        }
        return ctx;
    }();
    return base;
}

} // namespace

Context::Context() : ctx_(nullptr) {
    fz_context* base = base_context();
    if (base)
        ctx_ = fz_clone_context(base);
    if (!ctx_)
        throw UserError(QStringLiteral("موتور پی\u200cدی\u200cاف (MuPDF) آماده نشد؛ حافظه کافی نیست."));
    fz_set_warning_callback(ctx_, quiet, nullptr);
    fz_set_error_callback(ctx_, quiet, nullptr);
}

Context::~Context() {
    fz_drop_context(ctx_);
}

QString quoted_name(const QString& path) {
    return QStringLiteral("«") + ltr_isolate(QFileInfo(path).fileName()) + QStringLiteral("»");
}

void fail(const QString& what, const char* mupdf_message) {
    QString detail = QString::fromUtf8(mupdf_message).trimmed();
    if (detail.isEmpty())
        throw UserError(what);
    throw UserError(what + QStringLiteral(" (") + ltr_isolate(detail) + QStringLiteral(")"));
}

PasswordPolicy policy_for(PdfUse use) {
    switch (use) {
    case PdfUse::edit:
        return PasswordPolicy::refuse_for_edit;
    case PdfUse::text:
        return PasswordPolicy::refuse_for_text;
    case PdfUse::merge:
        return PasswordPolicy::refuse_for_merge;
    case PdfUse::render:
        break;
    }
    return PasswordPolicy::refuse_plain;
}

void open_pdf(Document& doc, const QString& path, PasswordPolicy policy) {
    const QFileInfo info(path);
    if (!info.exists())
        throw UserError(QStringLiteral("فایل %1 پیدا نشد.").arg(quoted_name(path)));
    if (!info.isFile())
        throw UserError(QStringLiteral("%1 فایل نیست.").arg(quoted_name(path)));
    if (info.size() == 0)
        throw UserError(QStringLiteral("فایل %1 خالی است (صفر بایت).").arg(quoted_name(path)));
    const QByteArray name = QFile::encodeName(path);
    fz_context* ctx = doc.ctx;
    volatile int needs_password = 0;
    guarded(ctx,
            QStringLiteral("فایل %1 به\u200cعنوان پی\u200cدی\u200cاف خوانده نشد؛ خراب، ناقص یا از نوع دیگری است")
                .arg(quoted_name(path)),
            [&] {
                doc.p = pdf_open_document(ctx, name.constData());
                needs_password = pdf_needs_password(ctx, doc.p);
            });
    if (!needs_password || policy == PasswordPolicy::allow)
        return;
    doc.reset();
    switch (policy) {
    case PasswordPolicy::refuse_for_edit:
        throw PdfPasswordRequired(
            QStringLiteral("این فایل رمز دارد؛ اول با ابزار «رمز پی\u200cدی\u200cاف» رمزش را بردارید"));
    case PasswordPolicy::refuse_for_text:
        throw PdfPasswordRequired(QStringLiteral("این فایل رمز دارد؛ اول رمزش را بردارید"));
    case PasswordPolicy::refuse_for_merge:
        throw PdfPasswordRequired(
            QStringLiteral("فایل «%1» رمز دارد؛ اول رمزش را بردارید").arg(ltr_isolate(info.fileName())));
    default:
        throw PdfPasswordRequired(QStringLiteral("فایل %1 رمز دارد و بدون رمز باز نمی\u200cشود؛ اول با ابزار «رمز "
                                                 "پی\u200cدی\u200cاف» رمزش را بردارید")
                                      .arg(quoted_name(path)));
    }
}

int page_count(fz_context* ctx, pdf_document* doc, const QString& path) {
    volatile int count = 0;
    guarded(ctx, QStringLiteral("فهرست صفحه\u200cهای فایل %1 خوانده نشد").arg(quoted_name(path)),
            [&] { count = pdf_count_pages(ctx, doc); });
    if (count <= 0)
        throw UserError(QStringLiteral("فایل %1 هیچ صفحه\u200cای ندارد.").arg(quoted_name(path)));
    // Every page is an object of its own: a page count above the number of objects is a damaged (or hostile)
    // page list, refused before anything is sized by it.
    volatile int objects = 0;
    guarded(ctx, QStringLiteral("فهرست صفحه\u200cهای فایل %1 خوانده نشد").arg(quoted_name(path)),
            [&] { objects = pdf_xref_len(ctx, doc); });
    if (count > objects)
        throw UserError(QStringLiteral("فهرست صفحه\u200cهای فایل %1 خراب است: %2 صفحه اعلام شده، ولی فایل فقط %3 شیء "
                                       "دارد.")
                            .arg(quoted_name(path), persianize_digits(QString::number(count)),
                                 persianize_digits(QString::number(objects))));
    return count;
}

pdf_write_options default_save_options() {
    pdf_write_options options = pdf_default_write_options;
    options.do_garbage = 2; // collect and compact; never merge equal objects (two equal pages stay two pages)
    options.do_compress = 1;
    return options;
}

QByteArray buffer_bytes(fz_context* ctx, fz_buffer* buffer) {
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, buffer, &data);
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

void save_pdf(fz_context* ctx, pdf_document* doc, const QString& path, const pdf_write_options* options) {
    const pdf_write_options defaults = default_save_options();
    const pdf_write_options* opts = options ? options : &defaults;
    Buffer buffer(ctx);
    Output out(ctx);
    guarded(ctx, QStringLiteral("فایل %1 ساخته نشد").arg(quoted_name(path)), [&] {
        buffer.p = fz_new_buffer(ctx, 64 * 1024);
        out.p = fz_new_output_with_buffer(ctx, buffer.p);
        pdf_write_document(ctx, doc, out.p, const_cast<pdf_write_options*>(opts));
        fz_close_output(ctx, out.p);
    });
    out.reset();
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, buffer.p, &data);
    if (size > size_t(std::numeric_limits<int>::max()))
        throw UserError(
            QStringLiteral("فایل %1 بزرگ\u200cتر از ۲ گیگابایت می\u200cشود و ساخته نشد.").arg(quoted_name(path)));
    write_file_atomic(path, QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
}

void wipe(void* data, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--)
        *p++ = 0;
}

} // namespace mu
} // namespace tavindo
