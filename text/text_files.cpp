/*
 * Turns files on disk into text and writes text back. decode_text_bytes chooses an encoding from a
 * byte-order mark, a binary check, strict UTF-8 validation and a Windows-1256 fallback, and
 * read_text_file adds regular-file and size checks in front of it. For Word documents,
 * docx_plain_text inflates word/document.xml from the ZIP in bounded chunks and checks its size,
 * CRC-32 and UTF-8; docx_xml_plain_text then scans the tags by hand for paragraph, break, tab and
 * run text. load_text_document picks one of the two paths, and each failure surfaces as a
 * UserError.
 */
#include "text/text_files.h"
#include "common/system_errors.h"

#include "common/digits.h"
#include "common/user_error.h"
#include "text/text_chars.h"
#include "text/text_clean.h"
#include "text/text_internal.h"

#include <KArchive> // declares what the other KArchive headers need
#include <KArchiveDirectory>
#include <KArchiveFile>
#include <KZip>
#include <KZipFileEntry>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <cstdint>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace tavindo {

using detail::TextBuilder;

// Qt file-dialog filter syntax: each entry is a title followed by its patterns in parentheses, and
// entries are separated by ";;".
const char* const TEXT_FILE_FILTER_UTF8 = "فایل‌های متنی و ورد (*.txt *.md *.log *.csv *.docx);;متن ساده (*.txt *.md "
                                          "*.log *.csv);;سند ورد (*.docx);;"
                                          "همه فایل‌ها (*)";

QString text_file_filter() {
    return QString::fromUtf8(TEXT_FILE_FILTER_UTF8);
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool is_valid_utf8(const unsigned char* s, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        // Skip ASCII quickly, eight bytes at a time.
        while (i + 8 <= n) {
            // memcpy loads the eight bytes without an aligned typed read, and the mask tests the
            // top bit of every byte at once. Any non-ASCII byte leaves the fast path, and the
            // byte-by-byte code below handles it.
            std::uint64_t block;
            std::memcpy(&block, s + i, 8);
            if (block & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // lo and hi bound only the first continuation byte. C0, C1 and F5..FF reach the else
        // branch because they can only start overlong or out-of-range sequences.
        int extra = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // After E0 the next byte must be A0 or higher, which rules out overlong three-byte
            // forms. After ED it must be 9F or lower, which excludes the surrogates
            // U+D800..U+DFFF.
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            // F0 needs 90 or more to rule out overlong four-byte forms, and F4 allows at most 8F
            // so nothing passes U+10FFFF.
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // The last continuation byte is at i + extra, so that index must be below n. For example,
        // E2 at i = 0 with n = 2 fails here.
        if (i + extra >= n) // truncated sequence
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

bool is_strict_utf8(const QByteArray& bytes) {
    return is_valid_utf8(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

namespace {

QString decode_utf8_strict(const QByteArray& bytes, int skip) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + skip;
    if (!is_valid_utf8(data, bytes.size() - skip))
        throw UserError(QStringLiteral("کدگذاری UTF-8 این فایل معتبر نیست."));
    return QString::fromUtf8(bytes.constData() + skip, bytes.size() - skip);
}

QString decode_utf16_strict(const QByteArray& bytes, bool little_endian) {
    // Counts only the bytes after the two-byte mark, and an odd count means half a unit at the
    // end. A file that holds only the mark decodes to an empty string.
    const int length = bytes.size() - 2;
    if (length % 2 != 0)
        throw UserError(QStringLiteral("کدگذاری UTF-16 این فایل ناقص است (آخرین نویسه نیمه\u200cتمام است)."));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
    const int units = length / 2;
    QString out(units, Qt::Uninitialized);
    QChar* dst = out.data();
    // Assembles each unit from its two bytes: 2C 06 gives U+062C as little-endian and U+2C06 as
    // big-endian.
    for (int k = 0; k < units; ++k) {
        const unsigned char first = data[2 * k];
        const unsigned char second = data[2 * k + 1];
        dst[k] = QChar(little_endian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second));
    }
    // A high surrogate directly followed by a low one is a pair and both are skipped. Every other
    // surrogate unit is unpaired and fails.
    for (int k = 0; k < units; ++k) {
        const QChar c = dst[k];
        const bool paired_high = c.isHighSurrogate() && k + 1 < units && dst[k + 1].isLowSurrogate();
        if (paired_high) {
            ++k;
        } else if (c.isSurrogate()) {
            throw UserError(QStringLiteral("کدگذاری UTF-16 این فایل معتبر نیست."));
        }
    }
    return out;
}

// Bytes that hold U+0000, or of which more than half are control characters other than tab, line feed,
// vertical tab, form feed and carriage return.
bool looks_binary(const QByteArray& bytes) {
    qsizetype control = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return true;
        // DEL counts as control, while tab through carriage return do not. Example: 10 bytes with
        // 6 control characters gives 12 > 10, so the bytes are binary. Empty input is not binary.
        if ((c < 0x20 && !(c >= 0x09 && c <= 0x0D)) || c == 0x7F)
            ++control;
    }
    return control * 2 > bytes.size();
}

} // namespace

QString decode_text_bytes(const QByteArray& bytes) {
    // The marks are checked before looks_binary because UTF-16 text of ASCII characters is full of
    // zero bytes and would otherwise be refused.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode_utf8_strict(bytes, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decode_utf16_strict(bytes, true);
    if (bytes.startsWith("\xFE\xFF"))
        return decode_utf16_strict(bytes, false);
    // Bytes with a NUL or mostly control characters are no text, even where they happen to be valid UTF-8.
    if (looks_binary(bytes))
        throw UserError(QStringLiteral("این فایل متنی نیست."));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (is_valid_utf8(data, bytes.size()))
        return QString::fromUtf8(bytes.constData(), bytes.size());
    // Reached only for bytes that are not valid UTF-8. If the platform's Qt lacks this codec, the
    // file is refused rather than decoded some other way.
    QTextCodec* codec = QTextCodec::codecForName("windows-1256");
    if (!codec)
        throw UserError(QStringLiteral("کدگذاری ویندوز-۱۲۵۶ در این سیستم پشتیبانی نمی\u200cشود."));
    return codec->toUnicode(bytes);
}

namespace {

// Opens a file for reading or throws a UserError saying why not. Only regular files: opening a FIFO would
// wait for a writer, a device could be endless.
void open_for_reading(QFile& file) {
    // The checks run from most basic to most specific, so each failing path gets its own message
    // before open() is even tried.
    const QFileInfo info(file.fileName());
    if (!info.exists())
        throw UserError(QStringLiteral("فایل پیدا نشد."));
    if (info.isDir())
        throw UserError(QStringLiteral("این مسیر یک پوشه است، نه فایل."));
    if (!info.isFile())
        throw UserError(QStringLiteral("این مسیر یک فایل معمولی نیست."));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("فایل باز نشد (%1).").arg(system_reason_text(file.errorString())));
}

QString megabytes(qint64 bytes) {
    // Whole mebibytes, truncated: a limit of 32 * 1024 * 1024 shows as 32.
    return persianize_digits(QString::number(bytes / (1024 * 1024)));
}

} // namespace

QString read_text_file(const QString& path, qint64 limit) {
    QFile file(path);
    open_for_reading(file);
    const QString too_big =
        QStringLiteral("فایل بزرگ‌تر از حد %1 مگابایت است.").arg(megabytes(limit));
    // Checking the reported size first refuses a large file without reading it. Reading limit + 1
    // bytes then catches a file that grew or reported the wrong size, since any result longer than
    // limit is too big.
    if (file.size() > limit)
        throw UserError(too_big);
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("خواندن فایل کامل نشد (%1).").arg(system_reason_text(file.errorString())));
    if (bytes.size() > limit)
        throw UserError(too_big);
    return decode_text_bytes(bytes);
}

namespace {

bool starts_with_at(const QString& s, int i, QLatin1String word) {
    return s.midRef(i, word.size()) == word;
}

// Index just after the ">" that ends the tag starting at `i` (quoted attribute values may hold ">"), or -1.
int tag_end(const QString& xml, int i) {
    const int n = xml.size();
    QChar quote;
    // A quote opens a span that only the same quote character closes, and a ">" inside that span
    // is skipped.
    for (int k = i + 1; k < n; ++k) {
        const QChar c = xml.at(k);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return k + 1;
        }
    }
    return -1;
}

// The element name of the tag starting at `i` ("<name ..." or "</name ...").
QStringRef tag_name(const QString& xml, int i, int end, bool closing) {
    // Skips "<" or "</". For example, "<w:p/>" gives "w:p" because the slash ends the name, and
    // "<w:tabs>" gives "w:tabs", which is not "w:tab".
    int begin = i + (closing ? 2 : 1);
    int stop = begin;
    while (stop < end) {
        const QChar c = xml.at(stop);
        if (c == QLatin1Char('/') || c == QLatin1Char('>') || is_whitespace(c.unicode()))
            break;
        ++stop;
    }
    return xml.midRef(begin, stop - begin);
}

} // namespace

QString docx_xml_plain_text(const QString& xml) {
    const int n = xml.size();
    TextBuilder out(n / 4 + 16);
    // Counts open w:r elements, so a w:tab becomes a tab character only inside a run.
    int run_depth = 0;
    int i = 0;
    while (i < n) {
        i = xml.indexOf(QLatin1Char('<'), i);
        if (i < 0)
            break;
        // Comments and CDATA sections are skipped whole, and an unterminated one ends the scan.
        if (starts_with_at(xml, i, QLatin1String("<!--"))) {
            const int stop = xml.indexOf(QLatin1String("-->"), i + 4);
            i = stop < 0 ? n : stop + 3;
            continue;
        }
        if (starts_with_at(xml, i, QLatin1String("<![CDATA["))) {
            const int stop = xml.indexOf(QLatin1String("]]>"), i + 9);
            i = stop < 0 ? n : stop + 3;
            continue;
        }
        const int end = tag_end(xml, i);
        if (end < 0)
            break;
        const bool closing = i + 1 < n && xml.at(i + 1) == QLatin1Char('/');
        // In "<w:br/>" the index end points just past ">", so end - 2 is the slash.
        const bool self_closing = xml.at(end - 2) == QLatin1Char('/');
        const QStringRef name = tag_name(xml, i, end, closing);
        i = end;
        if (closing) {
            if (name == QLatin1String("w:p"))
                out.put(u'\n');
            else if (name == QLatin1String("w:r") && run_depth > 0)
                --run_depth;
            continue;
        }
        if (name == QLatin1String("w:p")) {
            if (self_closing) // an empty paragraph written as <w:p/>
                out.put(u'\n');
        } else if (name == QLatin1String("w:br")) {
            out.put(u'\n');
        } else if (name == QLatin1String("w:tab")) {
            // Only a tab character inside a run; w:tab inside w:tabs defines a tab stop.
            if (run_depth > 0)
                out.put(u'\t');
        } else if (name == QLatin1String("w:r")) {
            if (!self_closing)
                ++run_depth;
        } else if (name == QLatin1String("w:t") && !self_closing) {
            // The text of w:t is copied raw up to "</w:t>", and that closing tag is then jumped
            // over, six units. Without a closing tag the copy runs to the end, i passes n, and the
            // loop ends.
            int stop = xml.indexOf(QLatin1String("</w:t>"), i);
            if (stop < 0)
                stop = n;
            for (int k = i; k < stop; ++k) {
                const QChar c = xml.at(k);
                // Line breaks in the XML are formatting, not text.
                out.put(c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QChar(u' ') : c);
            }
            i = stop + 6;
        }
    }
    QString text = out.finish();
    // "&amp;" is decoded last so that "&amp;lt;" becomes the literal "&lt;" and not "<".
    if (text.contains(QLatin1Char('&'))) {
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&apos;"), QLatin1String("'"));
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return collapse_blank_lines(strip_whitespace(text));
}

QString docx_plain_text(const QString& path, qint64 xml_limit) {
    {
        // The probe reuses open_for_reading's regular-file checks and messages. It closes when the
        // block ends, before KZip opens the path itself.
        QFile probe(path);
        open_for_reading(probe);
    }
    KZip zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("فایل ورد خراب است یا قالب آن ZIP نیست."));
    const KArchiveEntry* entry = zip.directory()->entry(QStringLiteral("word/document.xml"));
    if (!entry || !entry->isFile())
        throw UserError(QStringLiteral("این فایل ورد بدنه متنی ندارد (word/document.xml پیدا نشد)"));
    const auto* file = static_cast<const KArchiveFile*>(entry);
    const QString too_big =
        QStringLiteral("متن این سند ورد بیش از اندازه بزرگ است (بیش از %1 مگابایت).").arg(megabytes(xml_limit));
    const QString damaged = QStringLiteral("فایل ورد خراب است و بدنه آن خوانده نشد.");
    // Refuses a body whose declared size is too large before anything is inflated. The loop below
    // still enforces the limit in case the declared size is false.
    if (file->size() > xml_limit)
        throw UserError(too_big);
    std::unique_ptr<QIODevice> device(file->createDevice());
    // createDevice may return a device that is already open, so only a closed one is opened here.
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly)))
        throw UserError(damaged);
    // Inflated in pieces: the declared size may lie, so never more than the limit is held, and the CRC of
    // what came out must be the one the archive recorded.
    QByteArray xml;
    // Reserves at most 16 MiB, so a false declared size cannot force a large allocation up front.
    xml.reserve(int(std::min<qint64>(file->size(), qint64(16) * 1024 * 1024)));
    uLong crc = ::crc32(0L, Z_NULL, 0);
    char chunk[64 * 1024];
    while (true) {
        const qint64 got = device->read(chunk, sizeof chunk);
        if (got < 0)
            throw UserError(damaged);
        if (got == 0)
            break;
        // The check comes before the append, so xml never holds more than xml_limit bytes.
        if (xml.size() + got > xml_limit)
            throw UserError(too_big);
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(chunk), uInt(got));
        xml.append(chunk, int(got));
    }
    // The size is always compared, but the CRC-32 only when the entry is a KZipFileEntry.
    const auto* zip_file = dynamic_cast<const KZipFileEntry*>(file);
    if (xml.size() != file->size() || (zip_file && zip_file->crc32() != quint32(crc)))
        throw UserError(damaged);
    if (!is_strict_utf8(xml) || xml.contains('\0'))
        throw UserError(QStringLiteral("فایل ورد خراب است: متن بدنه آن UTF-8 درست نیست."));
    return docx_xml_plain_text(QString::fromUtf8(xml.constData(), xml.size()));
}

QString load_text_document(const QString& path) {
    // The choice goes by name only, so a Word document saved under another name takes the
    // plain-text path.
    if (path.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive))
        return docx_plain_text(path);
    return read_text_file(path);
}

void save_text_file(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file, and commit() replaces path only when every write
    // succeeded. On a throw, the uncommitted file is discarded and the old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(QStringLiteral("فایل برای نوشتن باز نشد (%1).").arg(system_reason_text(file.errorString())));
    // The UTF-8 mark makes decode_text_bytes read the export back through its strict UTF-8 branch.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(QStringLiteral("نوشتن فایل کامل نشد (%1).").arg(system_reason_text(file.errorString())));
}

} // namespace tavindo
