#pragma once
// PDF operations: pages to pictures, pictures to PDF, compression, merge, extract/remove, rotate, split, text,
// password protection and text watermarks. Every operation takes paths and plain values, only reads its
// sources, and writes a new file (names through get_unique_path, never onto an input). Failures throw
// UserError with a Persian message. Safe to call from several worker threads at once.

#include "common/user_error.h"
#include "pdf/pdf_tables.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

namespace tavindo {

class SingleJob;

// Progress and cancellation. `progress(done, total, text)`; `should_stop()` is asked before each unit of work
// (page, file, picture). Both optional.
struct PdfCallbacks {
    std::function<void(int done, int total, const QString& text)> progress;
    std::function<bool()> should_stop;

    // Forwards to a single-step job's report and should_stop.
    static PdfCallbacks from_job(SingleJob& job);
    void report(int done, int total, const QString& text) const {
        if (progress)
            progress(done, total, text);
    }
    bool stop_requested() const { return should_stop && should_stop(); }
};

// A run stopped on request whose partial result would be misleading (a merge without its last files, a
// watermark on some pages only): the message reads "لغو شد" with how far the work got; nothing is left on disk.
class PdfCancelled : public UserError {
public:
    using UserError::UserError;
};

// Longest password MuPDF's encryption accepts, in UTF-8 bytes.
inline constexpr int PDF_PASSWORD_MAX_BYTES = 127;
// Largest page picture rendered, in pixels.
inline constexpr qint64 PDF_MAX_RENDER_PIXELS = qint64(1) << 28;

// A password-protected source is refused with the words of the tool that reads it.
class PdfPasswordRequired : public UserError {
public:
    using UserError::UserError;
};

// What a file is opened for, which decides the refusal text for a protected file: editing (extract, remove,
// rotate, split, protect, watermark) and text point to the password tool, merge names the file; rendering and
// compression give a general refusal.
enum class PdfUse { render, edit, text, merge };

// Throws PdfPasswordRequired for a protected file, with the text of `use`.
int pdf_page_count(const QString& path, PdfUse use = PdfUse::render);
// True when the file's structure was damaged (a cut download, a broken cross-reference table) and had to be
// rebuilt to open it: what is read from it may miss pages or parts of pages.
bool pdf_file_was_repaired(const QString& path);

// Renders `pages` (1-based, in the given order; numbers outside the document are skipped) to
// "<out_dir>/<name>-صفحه<NN>.<ext>". Returns the written paths (fewer when stopped).
QStringList pdf_to_images(const QString& pdf_path, const QString& out_dir, const QList<int>& pages, int dpi,
                          const QString& fmt = QStringLiteral("JPG"), int quality = 92, bool grayscale = false,
                          const PdfCallbacks& callbacks = {});

struct ImagesToPdfResult {
    QString path;
    int pages = 0; // pages actually written (fewer than the pictures when stopped)
};
// One page per picture, written exactly at `out_path` (the caller reserves the name). Needs no MuPDF.
ImagesToPdfResult images_to_pdf(const QStringList& paths, const QString& out_path,
                                const ImagesToPdfOptions& options = {}, const PdfCallbacks& callbacks = {});

struct CompressResult {
    qint64 size_before = 0;
    qint64 size_after = 0;
};
// Writes exactly to `out_path` (the caller reserves it). `mode`: one of PDF_COMPRESS_MODES (empty = smart).
CompressResult compress_pdf(const QString& in_path, const QString& out_path, int level_index = 1,
                            const QString& mode = QString(), bool grayscale = false,
                            const PdfCallbacks& callbacks = {});

// The written path (get_unique_path(out_path)). Pages keep their annotations and links; links to pages that
// are not part of the result are dropped.
QString merge_pdfs(const QStringList& paths, const QString& out_path, const PdfCallbacks& callbacks = {});
QString extract_pdf_pages(const QString& path, const QList<int>& pages, const QString& out_path, bool remove = false);
QString rotate_pdf_pages(const QString& path, const QList<int>& pages, int angle, const QString& out_path);
QStringList split_pdf_to_files(const QString& path, const QString& out_dir, int every = 1,
                               const PdfCallbacks& callbacks = {});

// Plain text of `pages` (all when empty), in reading order (right-to-left lines in logical order), page texts
// joined by an empty line.
QString pdf_extract_text(const QString& path, const QList<int>& pages = {}, const PdfCallbacks& callbacks = {});

// AES-256 (revision 6). Without an owner password a random one is used, so the permissions bind.
QString protect_pdf(const QString& path, const QString& out_path, const QString& user_password,
                    const QString& owner_password = QString(), bool allow_printing = true, bool allow_copy = true);
QString unprotect_pdf(const QString& path, const QString& out_path, const QString& password);

QString watermark_pdf(const QString& path, const QString& out_path, const QString& text, const QList<int>& pages = {},
                      double angle = 45, int size = 72, PdfRgb color = {130, 130, 130}, int opacity = 22,
                      const QString& position = QStringLiteral("مرکز صفحه"), const PdfCallbacks& callbacks = {});

// The watermark picture: PNG bytes of the text drawn on a transparent canvas, rotated `angle` degrees
// counter-clockwise.
QByteArray _pdf_watermark_stamp(const QString& text, double angle, int size, PdfRgb color, int opacity);
// Alpha of the stamp for an opacity in percent.
int _pdf_watermark_alpha(int opacity);
// Where stamps go on a page whose visible rectangle (y down, as the page is shown) is `page`.
QList<QRectF> _pdf_watermark_rects(const QRectF& page, const QString& position);

} // namespace tavindo
