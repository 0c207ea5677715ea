#pragma once
// Text from scanned pages and photos of documents (Persian, optionally with English): pictures are opened
// upright, PDF pages rendered at 300 dpi, each page cleaned up for recognition (grey, upscaled when small,
// straightened, lighting evened out), read by Tesseract, and its words turned into the document's text in
// logical order (punctuation where a Persian reader expects it, words split by the engine joined again by the
// dictionary, the text-cleaning passes for letters, "،", ZWNJ and digits).
//
// Pages run side by side, each worker thread with its own engine; a stop request is honoured between pages.
// Failures are UserError with a Persian message. No widgets.

#include "pdf/pdf_ops.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tavindo {

enum class OcrLanguage { persian, persian_english };

struct OcrLanguageInfo {
    OcrLanguage value;
    const char* key;       // stored and on the command line (--lang)
    const char* tesseract; // the engine's language string
    const char* label_utf8;

    QString label() const { return QString::fromUtf8(label_utf8); }
};
extern const std::array<OcrLanguageInfo, 2> OCR_LANGUAGES;
const OcrLanguageInfo& ocr_language_info(OcrLanguage language);
std::optional<OcrLanguage> ocr_language_from_key(const QString& key);

struct OcrOptions {
    OcrLanguage language = OcrLanguage::persian;
    // Digits in the text: Persian (default) or Latin.
    bool latin_digits = false;
    // Off: the engine reads the picture as it is and its text is returned untouched (for comparisons).
    bool raw = false;
    // Pages read at once; 0 = one per processor core, at most four.
    int workers = 0;
};

// Words whose engine confidence is below this are marked for the user to check.
inline constexpr double OCR_DOUBTFUL_CONFIDENCE = 70.0;
// Pictures with more pixels than this are scaled down before reading (an A4 page at 600 dpi fits).
inline constexpr qint64 OCR_MAX_PIXELS = qint64(36) * 1000 * 1000;
// Smallest side of a picture that can hold text.
inline constexpr int OCR_MIN_SIDE = 16;

struct OcrWord {
    QString text;
    double confidence = 100; // 0..100
    QRect box;               // in the page picture's pixels (as given, before any clean-up)
    bool doubtful() const { return confidence < OCR_DOUBTFUL_CONFIDENCE; }
};

struct OcrLine {
    QList<OcrWord> words; // logical order
    QRect box;
    bool right_to_left = true;
    bool starts_paragraph = false;
    QString text; // the line's clean text (words may be fewer than its tokens after joining)
};

struct OcrPage {
    QString source;       // file path
    int page_number = 0;  // 1-based page of a PDF; 0 for a picture
    QSize size;           // the page picture's size in pixels
    double dpi = 300;     // of the page picture
    QList<OcrLine> lines; // reading order
    QString text;         // the page's text: paragraphs separated by an empty line
    QString note;         // Persian remark when the page has no text
    double seconds = 0;   // time spent reading the page
    int doubtful_words() const;
};

// One page to read: a picture (`page` 0) or a page of a PDF (1-based).
struct OcrInput {
    QString path;
    int page = 0;
};

// Expands the files into pages: every picture is one page; the pages of each PDF are chosen by `pages_text`
// (the page-range grammar of the PDF tools; all pages when empty). Unreadable or damaged files, unknown
// formats and page choices that select nothing are UserError.
QList<OcrInput> ocr_inputs(const QStringList& paths, const QString& pages_text = QString());
// True for a file the reader takes as a PDF (by its first bytes).
bool ocr_is_pdf(const QString& path);

// The page picture of an input: a picture opened upright (scaled down past OCR_MAX_PIXELS), a PDF page
// rendered at 300 dpi. `dpi` receives the picture's resolution (from the file, or estimated).
QImage ocr_load_page(const OcrInput& input, double* dpi);

// Reads one page picture on the calling thread (with that thread's engine).
OcrPage ocr_picture(const QImage& image, double dpi, const OcrOptions& options = {});

// Reads every input, side by side; the result keeps the inputs' order. Stops between pages when asked: then
// the pages read so far are returned (callers check callbacks.stop_requested()). A page that cannot be read
// stops the run with its error.
QList<OcrPage> ocr_run(const QList<OcrInput>& inputs, const OcrOptions& options = {},
                       const PdfCallbacks& callbacks = {});

// The pages' texts joined by an empty line (pages without text left out).
QString ocr_document_text(const QList<OcrPage>& pages);

// Writes the searchable PDF of `pages` (as ocr_run returned them) exactly at `out_path` (the caller reserves
// the name): a page of a PDF is copied as it is, a picture becomes a page of its size at its resolution; under
// each page lies its text, invisible, in logical order with real spaces and ZWNJs. Returns `out_path`.
QString ocr_write_searchable_pdf(const QList<OcrPage>& pages, const QString& out_path,
                                 const PdfCallbacks& callbacks = {});

// The text as a Word document (.docx bytes): a right-to-left paragraph per line.
QByteArray ocr_docx_bytes(const QString& text);
// Texts of the words marked doubtful on the pages, each once.
QStringList ocr_doubtful_words(const QList<OcrPage>& pages);

// Throws the Persian error naming the package when the engine's data for `language` is missing.
void ocr_check_languages(OcrLanguage language);

// --- Pieces, exposed for the tests ---

// The page text from the engine's lines: punctuation, word repair, paragraphs, cleaning. Changes `lines` in
// place (words joined, texts cleaned).
QString _ocr_compose_text(QList<OcrLine>& lines, const OcrOptions& options);
// True when the Persian dictionary knows the word.
bool _ocr_dictionary_has(const QString& word);
// The rotation (degrees, counter-clockwise positive) that makes the text lines of a grey picture level.
double _ocr_skew_angle(const QImage& grey);

} // namespace tavindo
