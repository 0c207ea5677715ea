#pragma once
// The letter as a Word document: a minimal WordprocessingML package written by hand (right-to-left paragraphs
// with Persian as complex-script language), zipped with deflate. On an image letterhead the image sits once in
// the page header behind the text over the whole sheet, and the page margins are the letterhead's text area.
// Element and property order follow the schema's sequences, which Word enforces.

#include "letters/letter_render.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavindo {

inline const char* const _DOCX_NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const char* const _DOCX_NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const char* const _DOCX_NS_WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline const char* const _DOCX_NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline const char* const _DOCX_NS_PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr long long _DOCX_EMU_PER_PX = 9525;
inline constexpr long long _DOCX_EMU_PER_MM = 36000;
inline constexpr double _DOCX_TWIPS_PER_MM = 56.69291338582678;
inline constexpr int _DOCX_LOGO_HEIGHT_PX = 70;
inline constexpr int _DOCX_LETTERHEAD_MAX_PX = 2480;

// The logo as stored in the package: PNG bytes at the image's own size, and the printed size in pixels.
struct DocxLogoPayload {
    QByteArray png;
    QString ext = QStringLiteral("png");
    int width_px = 0;  // max(1, round(image width × 70 ÷ image height))
    int height_px = 0; // _DOCX_LOGO_HEIGHT_PX
};

// The package bytes. `font_family` empty means LETTER_DEFAULT_FONT_FAMILY. A letterhead or logo that exists
// but cannot be read is left out (the letter keeps the 20 mm margins) and a Persian warning naming the file is
// appended to `warnings`; the export itself never fails on images.
QByteArray letter_docx_bytes(const LetterDocument& doc, const QString& font_family = QString(),
                             QStringList* warnings = nullptr);
// Writes the package: ".docx" is appended when the path has no extension, the file name is cut to 255 bytes
// in UTF-8 (extension kept) and made unique (get_unique_path); written atomically. Returns the final path;
// throws UserError when writing fails.
QString save_letter_docx(const LetterDocument& doc, const QString& path, const QString& font_family = QString(),
                         QStringList* warnings = nullptr);

// --- Pieces, exposed for the tests ---

// Letterhead image as 8-bit RGB PNG, at most 2480 px wide (Lanczos), turned upright by its orientation tag and
// laid on white where it is transparent (as the PDF and the preview show it). Absent when the path is empty,
// the file is missing or cannot be decoded (then `error` holds the reason when given).
std::optional<QByteArray> _docx_letterhead_png(const QString& image_path, QString* error = nullptr);
// Logo as RGBA PNG at its own (upright) pixel size, laid on white like the letterhead (its alpha opaque), with
// its printed size at 70 px height; absent as above.
std::optional<DocxLogoPayload> _docx_logo_payload(const QString& logo_path, QString* error = nullptr);
// Millimetres to twentieths of a point, rounded half to even.
int _docx_mm_to_twips(double mm);
// "&", "<", ">" and double quotes escaped, for text and attribute values alike.
QString _docx_escape(const QString& text);
// One right-to-left paragraph; `align` empty means none, `indent` 0 none, `color` empty none.
QString _docx_paragraph(const QString& text, const QString& font, const QString& align = QString(), bool bold = false,
                        double size_pt = 12, int indent = 0, int space_after = 120, const QString& color = QString());
QString _docx_logo_paragraph(int width_px, int height_px, const QString& rel_id);
// The whole header part holding the letterhead anchored behind the text.
QString _docx_letterhead_header(const QString& rel_id);
// The path with `ext` (".docx") appended when it has none, its file name cut so that it fits 255 bytes in
// UTF-8 with the extension (and `reserve_bytes` more), never splitting a character.
QString _letter_fit_output_path(const QString& path, const QString& ext, int reserve_bytes = 0);
// The fitted path made unique (get_unique_path) so that the free name, " (1)" included, still fits 255 bytes.
QString _letter_unique_output_path(const QString& path, const QString& ext);

} // namespace tavindo
