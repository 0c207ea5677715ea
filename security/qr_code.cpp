/*
 * Turns text into a QR symbol and paints it into an image. encode sends pure ASCII input to
 * libqrencode and any other input to qrcodegen behind a UTF-8 ECI segment. Both results are copied
 * into a Symbol, a row-major square of dark flags. qr_modules reads its side length, and
 * make_qr_image scales it by module_size inside a quiet border.
 */
#include "security/qr_code.h"

#include "common/user_error.h"

#include <QPainter>
#include <cerrno>
#include <memory>
#include <qrcodegen.hpp>
#include <qrencode.h>
#include <stdexcept>
#include <vector>

namespace tavindo {

namespace {

QRecLevel to_qrencode(QrLevel level) {
    switch (level) {
    case QrLevel::L:
        return QR_ECLEVEL_L;
    case QrLevel::M:
        return QR_ECLEVEL_M;
    case QrLevel::Q:
        return QR_ECLEVEL_Q;
    case QrLevel::H:
        return QR_ECLEVEL_H;
    }
    // Reached only for a value outside the four enumerators.
    return QR_ECLEVEL_M;
}

// The symbol as a square of modules (true = dark).
struct Symbol {
    // Side length in modules. `dark` holds size × size flags, indexed y * size + x.
    int size = 0;
    std::vector<bool> dark;
};

[[noreturn]] void too_long() {
    throw UserError(QStringLiteral("متن برای کد کیوآر بیش از حد طولانی است؛ متن را کوتاه‌تر کنید یا "
                                   "سطح "
                                   "تصحیح خطا را پایین بیاورید"));
}

bool is_ascii(const QByteArray& data) {
    for (char c : data)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// ASCII: libqrencode, one 8-bit segment, as always (readers take 8-bit ASCII the same way everywhere).
Symbol encode_ascii(const QByteArray& data, QrLevel level) {
    // errno is cleared first because a too-long input is told apart by ERANGE. Any other failure
    // gets the generic message.
    errno = 0;
    // Version 0 lets libqrencode pick the smallest version that fits the 8-bit data at the given
    // level.
    QRcode* code =
        QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char*>(data.constData()), 0, to_qrencode(level));
    if (!code) {
        if (errno == ERANGE)
            too_long();
        throw UserError(QStringLiteral("کد کیوآر ساخته نشد"));
    }
    // Frees the QRcode on every exit from here on.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> owned(code, &QRcode_free);
    Symbol symbol{code->width, std::vector<bool>(size_t(code->width) * code->width)};
    for (size_t i = 0; i < symbol.dark.size(); ++i)
        symbol.dark[i] = code->data[i] & 1;
    return symbol;
}

qrcodegen::QrCode::Ecc to_qrcodegen(QrLevel level) {
    switch (level) {
    case QrLevel::L:
        return qrcodegen::QrCode::Ecc::LOW;
    case QrLevel::M:
        return qrcodegen::QrCode::Ecc::MEDIUM;
    case QrLevel::Q:
        return qrcodegen::QrCode::Ecc::QUARTILE;
    case QrLevel::H:
        return qrcodegen::QrCode::Ecc::HIGH;
    }
    return qrcodegen::QrCode::Ecc::MEDIUM;
}

// Anything else: the UTF-8 bytes after an ECI designator 26 (UTF-8). Without it readers guess the 8-bit
// segment's encoding, and short Persian words come out as Shift JIS or Latin-1 characters.
Symbol encode_utf8(const QByteArray& data, QrLevel level) {
    constexpr long ECI_UTF8 = 26;
    const std::vector<qrcodegen::QrSegment> segments = {
        qrcodegen::QrSegment::makeEci(ECI_UTF8),
        qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(data.begin(), data.end()))};
    try {
        // The level asked for, never raised (as libqrencode does).
        const qrcodegen::QrCode code =
            qrcodegen::QrCode::encodeSegments(segments, to_qrcodegen(level), 1, 40, -1, false);
        Symbol symbol{code.getSize(), std::vector<bool>(size_t(code.getSize()) * code.getSize())};
        // getModule takes (x, y). The flags are stored by row.
        for (int y = 0; y < symbol.size; ++y)
            for (int x = 0; x < symbol.size; ++x)
                symbol.dark[size_t(y) * symbol.size + x] = code.getModule(x, y);
        return symbol;
    } catch (const qrcodegen::data_too_long&) {
        // too_long never returns, so this branch needs no return value.
        too_long();
    } catch (const std::exception&) {
        throw UserError(QStringLiteral("کد کیوآر ساخته نشد"));
    }
}

Symbol encode(const QByteArray& data, QrLevel level) {
    // Empty text is refused here, before either encoder runs.
    if (data.isEmpty())
        throw UserError(QStringLiteral("متنی برای کد کیوآر داده نشده است"));
    return is_ascii(data) ? encode_ascii(data, level) : encode_utf8(data, level);
}

} // namespace

bool parse_qr_level(const QString& text, QrLevel* level) {
    // Trimmed and upper-cased, so " q " parses as Q. Unknown text returns false and leaves *level
    // unchanged.
    const QString t = text.trimmed().toUpper();
    static const QrLevel levels[] = {QrLevel::L, QrLevel::M, QrLevel::Q, QrLevel::H};
    static const char* names[] = {"L", "M", "Q", "H"};
    for (int i = 0; i < 4; ++i)
        if (t == QLatin1String(names[i])) {
            *level = levels[i];
            return true;
        }
    return false;
}

int qr_modules(const QByteArray& data, QrLevel level) {
    // Encodes the whole symbol only to learn its side length.
    return encode(data, level).size;
}

QImage make_qr_image(const QString& text, const QrOptions& options) {
    // Both ranges are checked before encoding. Example: 21 modules, border 4 and module_size 10
    // give a side of (21 + 8) × 10 = 290 px.
    if (options.module_size < 1 || options.module_size > 100)
        throw UserError(QStringLiteral("اندازه هر خانه باید بین ۱ تا ۱۰۰ پیکسل باشد"));
    if (options.border < 0 || options.border > 100)
        throw UserError(QStringLiteral("حاشیه باید بین ۰ تا ۱۰۰ خانه باشد"));
    const Symbol code = encode(text.toUtf8(), options.level);
    const int modules = code.size;
    const int side = (modules + 2 * options.border) * options.module_size;
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(options.background.rgb());
    QPainter painter(&image);
    // Antialiasing is off, so module edges fall on whole pixels without blending.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code.dark[size_t(y) * modules + x])
                painter.fillRect((x + options.border) * options.module_size, (y + options.border) * options.module_size,
                                 options.module_size, options.module_size, options.foreground);
    painter.end();
    return image;
}

} // namespace tavindo
