#include "pdf/page_image_writer.h"

#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

namespace tavindo {

namespace {

struct FormatEntry {
    const char* key;
    const char* writer; // Qt image-writer format
    const char* extension;
};

const FormatEntry FORMATS[] = {
    {"JPG", "jpeg", ".jpg"}, {"PNG", "png", ".png"},    {"WEBP", "webp", ".webp"},
    {"BMP", "bmp", ".bmp"},  {"TIFF", "tiff", ".tiff"}, {"GIF", "gif", ".gif"},
};

const FormatEntry& format_entry(const QString& fmt) {
    const QString key = fmt.trimmed().toUpper();
    for (const FormatEntry& entry : FORMATS) {
        if (key == QLatin1String(entry.key))
            return entry;
    }
    return FORMATS[0];
}

} // namespace

QString page_image_extension(const QString& fmt) {
    return QString::fromLatin1(format_entry(fmt).extension);
}

namespace {

// Why an image writer into memory failed, in Persian.
QString writer_reason(const QImageWriter& writer) {
    switch (writer.error()) {
    case QImageWriter::UnsupportedFormatError:
        return QStringLiteral("این قالب تصویر پشتیبانی نمی\u200cشود");
    case QImageWriter::InvalidImageError:
        return QStringLiteral("تصویر خالی یا نادرست است");
    default:
        return QStringLiteral("نوشتن تصویر ممکن نشد");
    }
}

} // namespace

QByteArray encode_jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(quality, 1, 100));
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        throw UserError(QStringLiteral("تصویر JPEG ساخته نشد: %1").arg(writer_reason(writer)));
    return bytes;
}

void write_page_image(const QImage& image, const QString& path, const QString& fmt, int quality, int dpi) {
    const FormatEntry& entry = format_entry(fmt);
    QImage out = image;
    const int dots_per_metre = int(std::nearbyint(dpi / 0.0254));
    out.setDotsPerMeterX(dots_per_metre);
    out.setDotsPerMeterY(dots_per_metre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, entry.writer);
    const int q = std::clamp(quality, 1, 100);
    if (qstrcmp(entry.writer, "png") == 0) {
        // Deflate level round((100 - quality) / 11), 0..9; Qt's PNG writer takes level = (100 - Q) * 9 / 91.
        const int level = std::clamp(int(std::nearbyint((100 - q) / 11.0)), 0, 9);
        writer.setQuality(100 - (level * 91 + 8) / 9);
    } else {
        writer.setQuality(q);
    }
    if (qstrcmp(entry.writer, "jpeg") == 0)
        writer.setOptimizedWrite(true);
    if (!writer.write(out))
        throw UserError(QStringLiteral("تصویر «%1» ساخته نشد: %2")
                            .arg(ltr_isolate(QFileInfo(path).fileName()), writer_reason(writer)));
    write_file_atomic(path, bytes);
}

} // namespace tavindo
