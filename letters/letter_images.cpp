// The pictures of the Word export (letterhead and logo), read and re-encoded with libvips. All pixel work of the
// letters lives in this file.
// libvips (through glib) must come before any Qt header: Qt's "signals" keyword breaks glib's headers.
#include <vips/vips8>
#include "common/vips_setup.h"

#include "letters/letter_docx.h"

#include "common/picture_caps.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <mutex>

namespace tavindo {

namespace {

bool ensure_vips() {
    return start_vips_quietly();
}

QByteArray png_bytes(const vips::VImage& image) {
    void* buffer = nullptr;
    size_t size = 0;
    image.write_to_buffer(".png", &buffer, &size);
    QByteArray out(static_cast<const char*>(buffer), int(size));
    g_free(buffer);
    return out;
}

vips::VImage open_image(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A picture that cannot be decoded to its end is an error, never a blank part of the letter.
    vips::VImage image = vips::VImage::new_from_file(
        name.constData(),
        vips::VImage::option()->set("access", "sequential")->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
    // The size the header declares is checked before anything is decoded (a tiny file may declare gigapixels).
    // The picture streams through at 8 bits, so deep pictures are bounded by their 8-bit size.
    const QString too_large = picture_size_problem(image.width(), image.height(), image.bands(), 1);
    if (!too_large.isEmpty())
        throw vips::VError(too_large.toStdString());
    // Multiband or grey images become sRGB before the colour steps.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

QString vips_reason(const vips::VError& error) {
    vips_error_clear();
    return QString::fromUtf8(error.what()).trimmed().section(QLatin1Char('\n'), 0, 0);
}

} // namespace

std::optional<QByteArray> _docx_letterhead_png(const QString& image_path, QString* error) {
    if (image_path.isEmpty() || !QFileInfo(image_path).isFile())
        return std::nullopt;
    if (!ensure_vips())
        return std::nullopt;
    try {
        vips::VImage image = open_image(image_path);
        if (image.bands() > 3)
            image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        const int width = image.width();
        const int height = image.height();
        if (width > _DOCX_LETTERHEAD_MAX_PX) {
            const int new_height =
                std::max(1, int(std::nearbyint(double(height) * _DOCX_LETTERHEAD_MAX_PX / double(width))));
            image =
                image.resize(double(_DOCX_LETTERHEAD_MAX_PX) / width, vips::VImage::option()
                                                                          ->set("vscale", double(new_height) / height)
                                                                          ->set("kernel", VIPS_KERNEL_LANCZOS3));
            // Resampling rounds sizes by itself: hold the exact size.
            if (image.width() != _DOCX_LETTERHEAD_MAX_PX || image.height() != new_height)
                image = image.embed(0, 0, _DOCX_LETTERHEAD_MAX_PX, new_height,
                                    vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        }
        return png_bytes(image);
    } catch (const vips::VError& e) {
        if (error)
            *error = vips_reason(e);
        return std::nullopt;
    }
}

std::optional<DocxLogoPayload> _docx_logo_payload(const QString& logo_path, QString* error) {
    if (logo_path.isEmpty() || !QFileInfo(logo_path).isFile())
        return std::nullopt;
    if (!ensure_vips())
        return std::nullopt;
    try {
        vips::VImage image = open_image(logo_path);
        if (image.bands() == 3)
            image = image.bandjoin_const({255});
        else if (image.bands() > 4)
            image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        DocxLogoPayload payload;
        payload.png = png_bytes(image);
        payload.height_px = _DOCX_LOGO_HEIGHT_PX;
        payload.width_px = std::max(
            1, int(std::nearbyint(double(image.width()) * _DOCX_LOGO_HEIGHT_PX / std::max(1, image.height()))));
        return payload;
    } catch (const vips::VError& e) {
        if (error)
            *error = vips_reason(e);
        return std::nullopt;
    }
}

} // namespace tavindo
