#include "security/qr_code.h"

#include "common/user_error.h"

#include <QPainter>
#include <cerrno>
#include <memory>
#include <qrencode.h>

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
    return QR_ECLEVEL_M;
}

using QrPtr = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

QrPtr encode(const QByteArray& data, QrLevel level) {
    if (data.isEmpty())
        throw UserError(QStringLiteral("متنی برای کد کیوآر داده نشده است"));
    errno = 0;
    QRcode* code =
        QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char*>(data.constData()), 0, to_qrencode(level));
    if (!code) {
        if (errno == ERANGE)
            throw UserError(QStringLiteral("متن برای کد کیوآر بیش از حد طولانی است؛ متن را کوتاه‌تر کنید یا "
                                           "سطح "
                                           "تصحیح خطا را پایین بیاورید"));
        throw UserError(QStringLiteral("کد کیوآر ساخته نشد"));
    }
    return QrPtr(code, &QRcode_free);
}

} // namespace

bool parse_qr_level(const QString& text, QrLevel* level) {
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
    return encode(data, level)->width;
}

QImage make_qr_image(const QString& text, const QrOptions& options) {
    if (options.module_size < 1 || options.module_size > 100)
        throw UserError(QStringLiteral("اندازه هر خانه باید بین ۱ تا ۱۰۰ پیکسل باشد"));
    if (options.border < 0 || options.border > 100)
        throw UserError(QStringLiteral("حاشیه باید بین ۰ تا ۱۰۰ خانه باشد"));
    const QrPtr code = encode(text.toUtf8(), options.level);
    const int modules = code->width;
    const int side = (modules + 2 * options.border) * options.module_size;
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(options.background.rgb());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + options.border) * options.module_size, (y + options.border) * options.module_size,
                                 options.module_size, options.module_size, options.foreground);
    painter.end();
    return image;
}

} // namespace tavindo
