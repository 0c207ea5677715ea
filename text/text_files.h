#pragma once
// Reading text files: plain text in several encodings and the plain text of Word documents.
// Every failure is a UserError with a Persian message meant to follow "فایل «name» خوانده نشد:".

#include <QByteArray>
#include <QString>

namespace tavindo {

// The filter of the text page's open dialog.
extern const char* const TEXT_FILE_FILTER_UTF8;
QString text_file_filter();

// Uncompressed word/document.xml larger than this is refused; inflating stops there (bounded memory).
constexpr qint64 DOCX_XML_LIMIT = qint64(64) * 1024 * 1024;
// Plain-text files larger than this are refused.
constexpr qint64 TEXT_FILE_LIMIT = qint64(32) * 1024 * 1024;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool is_strict_utf8(const QByteArray& bytes);

// Decodes a plain-text file's bytes: a UTF-8 mark means UTF-8 (strict), FF FE / FE FF mean UTF-16 LE / BE
// (strict; an incomplete last unit fails); otherwise strict UTF-8, else Windows-1256. Bytes without a mark that
// hold U+0000 or are mostly control characters are not text and fail.
QString decode_text_bytes(const QByteArray& bytes);

// The text of a plain-text file (decode_text_bytes of its bytes). Only a regular file of at most `limit`
// bytes is read (a FIFO or a device is refused at once).
QString read_text_file(const QString& path, qint64 limit = TEXT_FILE_LIMIT);

// The plain text that a word/document.xml holds: a line feed per paragraph end and per w:br, a tab per w:tab
// inside a run, the text of every w:t; the five named XML entities decoded, trimmed, blank lines collapsed.
QString docx_xml_plain_text(const QString& xml);

// The plain text of a Word document (.docx). The body is inflated in pieces and refused as soon as it grows
// past `xml_limit` bytes; its CRC-32 and size must match the archive's record, and it must be UTF-8 without
// U+0000 (anything else is a damaged file).
QString docx_plain_text(const QString& path, qint64 xml_limit = DOCX_XML_LIMIT);

// docx_plain_text for names ending in ".docx" (any case), read_text_file otherwise.
QString load_text_document(const QString& path);

// Writes a plain-text export: UTF-8 with a byte-order mark, through a temporary file that replaces `path`
// only when everything was written. A file-system failure is a UserError.
void save_text_file(const QString& path, const QString& text);

} // namespace tavindo
