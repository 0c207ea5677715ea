#pragma once
// Shared pieces of the letter tests: a full form for any template, a sender and a recipient.
#include "letters/letter_render.h"
#include "tests/support/qstring_printer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

namespace tavindo::letters_test {

inline QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A plausible value for a field, by kind (choices take their first entry).
inline QString sample_value(const LetterField& field) {
    if (field.kind == QLatin1String("choice"))
        return field.choices.value(0);
    if (field.key == QLatin1String("amount"))
        return QStringLiteral("25000000");
    if (field.kind == QLatin1String("number"))
        return QStringLiteral("12");
    if (field.kind == QLatin1String("date"))
        return QStringLiteral("1405/05/02");
    if (field.kind == QLatin1String("long"))
        return q("نمونه متن بلند برای ") + field.label;
    return q("نمونه ") + field.label;
}

inline LetterValues full_values(const LetterTemplate& tpl) {
    LetterValues values;
    for (const QString& spec : tpl.fields) {
        const LetterField field = letter_field_of(spec);
        values.insert(field.key, sample_value(field));
    }
    return values;
}

inline LetterProfile sample_profile() {
    LetterProfile p;
    p.name = q("شرکت الف");
    p.org_name = q("شرکت الف");
    p.person_name = q("علی رضایی");
    p.person_title = q("مدیرعامل");
    p.phone = "021-88776655";
    p.email = "info@example.ir";
    p.website = "www.example.ir";
    p.address = q("تهران، خیابان آزادی، پلاک ۱۲");
    return p;
}

inline LetterContact sample_contact() {
    LetterContact c;
    c.label = q("شرکت ب");
    c.name = q("محمد کریمی");
    c.title = q("مدیرعامل");
    c.org = q("شرکت ب");
    return c;
}

inline LetterRenderOptions full_options(const QString& tone = QString(), const QString& length = QString()) {
    LetterRenderOptions o;
    if (!tone.isEmpty())
        o.tone_name = tone;
    if (!length.isEmpty())
        o.length = length;
    o.profile = sample_profile();
    o.contact = sample_contact();
    o.header.number = q("۱۴۰۵/۰۰۱۲");
    o.header.date_text = q("۲ مرداد ۱۴۰۵");
    return o;
}

// A JPEG photo stored 300 × 200 with a red left third, whose Exif orientation tag (6) says "turn 90° clockwise":
// shown upright it is 200 × 300 with a red top third. Returns false when it could not be written.
inline bool write_rotated_photo(const QString& path) {
    QImage pixels(300, 200, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    QPainter(&pixels).fillRect(QRect(0, 0, 100, 200), Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!pixels.save(&buffer, "JPEG", 95))
        return false;
    // An Exif segment (big-endian TIFF, one entry: Orientation = 6) right after the start-of-image marker.
    const QByteArray tiff = QByteArray("MM\x00\x2a\x00\x00\x00\x08", 8) + QByteArray("\x00\x01", 2) +
                            QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12) +
                            QByteArray("\x00\x00\x00\x00", 4);
    const QByteArray exif = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg.left(2) + app1 + jpeg.mid(2)) > 0;
}

} // namespace tavindo::letters_test
