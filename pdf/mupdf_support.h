#pragma once
// MuPDF inside the PDF core only: one context per operation cloned from a locked base context, owners that
// drop MuPDF objects, and `guarded`, the one place where MuPDF errors (longjmp) become UserError.
//
// fz_try rules kept by every caller of `guarded`: the body only calls MuPDF and stores plain values (raw
// pointers, numbers) into variables declared outside; it creates no object with a destructor, throws nothing,
// and never leaves with return/break/goto. The C++ exception is thrown after the MuPDF error frame is closed.

#include "pdf/pdf_ops.h"

#include <QImage>
#include <QString>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace tavindo::mu {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    fz_context* get() const { return ctx_; }
    operator fz_context*() const { return ctx_; }

private:
    fz_context* ctx_;
};

// Owners of MuPDF objects; `p` is set inside guarded bodies.
template <typename T, void (*Drop)(fz_context*, T*)> struct Owned {
    fz_context* ctx;
    T* p = nullptr;
    explicit Owned(fz_context* c, T* value = nullptr) : ctx(c), p(value) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    void reset() {
        if (p)
            Drop(ctx, p);
        p = nullptr;
    }
    T* get() const { return p; }
};

using Document = Owned<pdf_document, pdf_drop_document>;
using Page = Owned<fz_page, fz_drop_page>;
using Pixmap = Owned<fz_pixmap, fz_drop_pixmap>;
using Buffer = Owned<fz_buffer, fz_drop_buffer>;
using Image = Owned<fz_image, fz_drop_image>;
using Object = Owned<pdf_obj, pdf_drop_obj>;
using TextPage = Owned<fz_stext_page, fz_drop_stext_page>;
using Output = Owned<fz_output, fz_drop_output>;
using Device = Owned<fz_device, fz_drop_device>;

// Thrown after a MuPDF error: `what` says what failed ("فایل «x» خوانده نشد"), MuPDF's own text follows.
[[noreturn]] void fail(const QString& what, const char* mupdf_message);

template <typename Body> void guarded(fz_context* ctx, const QString& what, const Body& body) {
    volatile bool failed = false;
    char message[256] = {0};
    fz_try(ctx) {
        body();
    }
    fz_catch(ctx) {
        failed = true;
        fz_strlcpy(message, fz_caught_message(ctx), sizeof message);
    }
    if (failed)
        fail(what, message);
}

// "«name»" for messages, with the name kept left to right.
QString quoted_name(const QString& path);

enum class PasswordPolicy {
    refuse_for_edit, // "این فایل رمز دارد؛ اول با ابزار «رمز پی‌دی‌اف» رمزش
                     // را بردارید"
    refuse_for_text, // "این فایل رمز دارد؛ اول رمزش را بردارید"
    refuse_for_merge,
    refuse_plain, // rendering and compression
    allow,        // the caller authenticates
};

PasswordPolicy policy_for(PdfUse use);

// Opens a PDF: a missing, empty, damaged or non-PDF file gives a Persian error; a protected file is refused
// according to `policy` (PdfPasswordRequired); a document without pages is an error.
void open_pdf(Document& doc, const QString& path, PasswordPolicy policy);
int page_count(fz_context* ctx, pdf_document* doc, const QString& path);

// Writes the document to `path` atomically (through a memory buffer). Options: garbage collection level 4
// and stream compression unless given.
void save_pdf(fz_context* ctx, pdf_document* doc, const QString& path, const pdf_write_options* options = nullptr);
pdf_write_options default_save_options();

// UTF-8 copy of a MuPDF buffer.
QByteArray buffer_bytes(fz_context* ctx, fz_buffer* buffer);

// Overwrites memory that held a secret.
void wipe(void* data, size_t size);

} // namespace tavindo::mu

namespace tavindo::mu {

// Renders page `index` (0-based) at `dpi` without alpha, RGB or grey. Refuses pictures above
// PDF_MAX_RENDER_PIXELS.
QImage render_page(fz_context* ctx, pdf_document* doc, int index, double dpi, bool gray);
// The same into a MuPDF pixmap (no copy); a pixmap passed in with the page's size and colours is drawn again
// instead of a new one being made.
void render_pixmap(fz_context* ctx, pdf_document* doc, int index, double dpi, bool gray, Pixmap& pixmap);

// The page's visible rectangle in points (its crop box after rotation), origin at the top left.
fz_rect visible_page_rect(fz_context* ctx, pdf_document* doc, int index);

} // namespace tavindo::mu
