#pragma once
// The letter on A4 paper: page images for the preview, PDF, and the page drawing the printout uses. The
// letter's HTML is laid out by Qt's text engine on a fixed 96 dpi logical device, cut into pages of the text
// area's height, and each page is drawn over the full-sheet letterhead image when there is one. Preview images,
// PDF and printout come from the same drawing, so they agree page for page.
//
// The PDF keeps a correct text layer: the visible text is drawn as outlines (exactly the shapes of the
// preview), and under it every character is written once more, invisible, in its isolated form at its own
// place on the line, in the order it was typed, the spaces between words and the non-joiners included, so that
// text extraction and search give the Persian words as typed, whether the reader goes by the characters'
// order (MuPDF) or by the gaps between them (poppler).
//
// A plain letter (no letterhead) of several pages carries "n / total" in Persian digits under the text area of
// every page. The logo is drawn upright (its orientation tag applied); a logo that does not decode is left out,
// with the same warning as the Word export.
//
// GUI thread only (Qt's text layout and painting); the logical device and the letterhead cache are
// unsynchronised GUI-thread state.

#include "letters/letter_render.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

namespace tavindo {

inline constexpr int LETTER_LOGICAL_DPI = 96;
inline constexpr int LETTER_PREVIEW_DPI = 100;
inline constexpr int LETTER_PREVIEW_MAX_PAGES = 8;
// Margins of the page without letterhead (millimetres): 18 top and bottom, 20 left and right.
LetterMargins letter_plain_margins();

// The letter's text document: default font `font_family` (LETTER_DEFAULT_FONT_FAMILY when empty, the shipped
// Vazirmatn faces registered on first use) at `base_pt`, right-to-left text option with right alignment.
std::unique_ptr<QTextDocument> letter_text_document(const QString& html, const QString& font_family = QString(),
                                                    int base_pt = 11);
// The decoded letterhead, cached by path and modification time; absent when the path is empty, missing, the
// file declares a picture past the picture limits (common/picture_caps.h) or does not decode (not cached then;
// `problem` says why in Persian for the last two).
std::optional<QImage> letterhead_image(const QString& path, QString* problem = nullptr);
// Page images at `dpi` (827 × 1170 at 100 dpi), at least one and at most `max_pages`. A letterhead that exists
// but does not decode gives pages without it and a warning naming the file.
QVector<QImage> letter_page_images(const LetterDocument& doc, const QString& font_family = QString(), int base_pt = 11,
                                   int dpi = LETTER_PREVIEW_DPI, int max_pages = LETTER_PREVIEW_MAX_PAGES,
                                   QStringList* warnings = nullptr);
// The number of pages of the letter (at 11 pt), at least one.
int letter_page_count(const LetterDocument& doc, const QString& font_family = QString());
// Writes the PDF: ".pdf" appended when the path has no extension, the name cut to 255 bytes in UTF-8 and made
// unique (get_unique_path), written atomically. Returns the final path; throws UserError when writing fails.
QString save_letter_pdf(const LetterDocument& doc, const QString& path, const QString& font_family = QString(),
                        QStringList* warnings = nullptr);
// The PDF as bytes (A4, one page per page image).
QByteArray letter_pdf_bytes(const LetterDocument& doc, const QString& font_family = QString(),
                            QStringList* warnings = nullptr);
// Draws every page on a paged device already set to A4 with zero margins (a full-page printer or a PDF
// writer), starting a new device page before every page but the first. `text_layer` adds the invisible
// searchable text (PDF only). Returns the page count drawn.
int _letter_paint_pages(const LetterDocument& doc, QPagedPaintDevice& device, const QString& font_family,
                        bool text_layer, QStringList* warnings = nullptr);

// --- Pieces, exposed for the tests ---

// The 1 × 1 image at 96 dpi every layout is made on.
QImage* _letter_logical_device();
int _letter_mm_to_logical(double mm);
// The margins the document is laid out in: the letterhead's text area, or letter_plain_margins().
LetterMargins _letter_layout_margins(const LetterDocument& doc);
// The text document paginated into pages of the text area (transparent background when on a letterhead).
std::unique_ptr<QTextDocument> _letter_paged_document(const LetterDocument& doc, const QString& font_family,
                                                      int base_pt);
// Draws page `page_index` on a painter scaled to logical pixels; `head` is drawn over the whole sheet first.
// `outline_text` makes the visible text outlines (PDF).
void _letter_draw_page(QPainter& painter, const LetterDocument& doc, QTextDocument& text_doc, int page_index,
                       const QImage* head, bool outline_text = false);
// The invisible characters of page `page_index` (see above).
void _letter_draw_text_layer(QPainter& painter, const LetterDocument& doc, QTextDocument& text_doc, int page_index);

} // namespace tavindo
