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

// The picture as it is meant to be seen: turned upright by its orientation tag, 8-bit sRGB, and laid on white
// where it is transparent (the page is white in the PDF and the preview as well; a dropped alpha would leave
// the colour stored under it, black in most files). Three bands.
// Decoded from `bytes` (which must outlive the image): libvips may hand back a stale decode of a file that was
// replaced under the same name. A picture that cannot be decoded to its end is an error, never a blank part of
// the letter.
vips::VImage open_image(const QByteArray& bytes) {
    vips::VImage image = vips::VImage::new_from_buffer(
        bytes.constData(), size_t(bytes.size()), "", vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
    // The size the header declares is checked before anything is decoded (a tiny file may declare gigapixels).
    const QString too_large = picture_size_problem(image.width(), image.height(), image.bands(), 1);
    if (!too_large.isEmpty())
        throw vips::VError(too_large.toStdString());
    image = image.autorot();
    // Multiband or grey images become sRGB before the colour steps.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.has_alpha())
        image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() > 3)
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    return image;
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw vips::VError(file.errorString().toStdString());
    return file.readAll();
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
        const QByteArray bytes = read_bytes(image_path);
        vips::VImage image = open_image(bytes);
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
        // Flattened on white like the letterhead, stored with an opaque alpha band.
        const QByteArray bytes = read_bytes(logo_path);
        vips::VImage image = open_image(bytes).bandjoin_const({255});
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
