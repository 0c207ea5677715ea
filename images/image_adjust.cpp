// The adjustment pipeline. Point operations and blends run as plain loops over 8-bit samples so that the
// rounding is exactly the documented one (truncation toward zero for blends, halves to even elsewhere);
// only the Gaussian blurs go through libvips.
#include "images/image_adjust.h"

#include "images/image_ops.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <vector>

namespace tavindo {

namespace {

// std::nearbyint follows the current rounding mode. Under the default round-to-nearest mode, exact
// halves go to the even neighbour, so 2.5 → 2 and 3.5 → 4.
int round_even(double x) {
    return int(std::nearbyint(x));
}
std::uint8_t clamp8(int v) {
    return std::uint8_t(std::clamp(v, 0, 255));
}
// D + f × (P − D), cut toward zero, clamped.
std::uint8_t blend(int p, int d, double f) {
    // The int conversion cuts toward zero before clamping. For p = 200, d = 0, f = 1.12 the result
    // is 224.0 → 224; for p = 250 it is 280 → 255; a slight undershoot such as −0.7 cuts to 0.
    return clamp8(int(d + f * (p - d)));
}

// round(0.299 R + 0.587 G + 0.114 B), halves to even, in integers.
int luma(int r, int g, int b) {
    // Weights in thousandths keep the sum exact in integers, at most 255 000. For (255, 0, 0) the
    // sum is 76245, so q = 76 and rem = 245, giving 76.
    const int sum = r * 299 + g * 587 + b * 114;
    int q = sum / 1000;
    const int rem = sum % 1000;
    // Rounds up when the remainder is above half. At exactly half it rounds up only when q is odd,
    // so 76.5 → 76 and 77.5 → 78. The sum is never negative, so / and % act as floor and modulo.
    if (rem > 500 || (rem == 500 && (q & 1)))
        ++q;
    return q;
}

// x / 255 rounded, halves to even.
int div255_even(int x) {
    int q = x / 255;
    // Doubling the remainder compares it with half of 255 without fractions. For x = 200 × 128 =
    // 25600: q = 100, rem = 100, rem2 = 200 ≤ 255, giving 100.
    const int rem2 = 2 * (x % 255);
    if (rem2 > 255 || (rem2 == 255 && (q & 1)))
        ++q;
    return q;
}

// A tightly packed three-band 8-bit buffer with its size. Every colour step edits these samples in
// place through px().
struct Rgb8 {
    QByteArray data;
    int w = 0;
    int h = 0;
    // Non-const QByteArray::data() detaches a shared buffer, so writes reach only this Rgb8.
    std::uint8_t* px() { return reinterpret_cast<std::uint8_t*>(data.data()); }
    const std::uint8_t* px() const { return reinterpret_cast<const std::uint8_t*>(data.constData()); }
    // Pixel count, widened to size_t before multiplying so large pictures cannot overflow int.
    size_t n() const { return size_t(w) * h; }
};

Rgb8 from_image(const Image& image) {
    // to_image reads this buffer back as three bands, and the steps index samples as 3 × i. The
    // result of drop_alpha(image).pixels() must therefore be packed 8-bit RGB of the picture's
    // size.
    return Rgb8{drop_alpha(image).pixels(), image.width(), image.height()};
}
Image to_image(const Rgb8& p) {
    return Image::from_pixels(p.data, p.w, p.h, 3);
}

// Tolerance for comparing a setting with its neutral value, so a step is skipped when the setting
// is (almost exactly) neutral.
bool neutral(double v, double n) {
    return std::abs(v - n) < 1e-12;
}

// blend(p, d, f) for every p and d: one table lookup per sample instead of floating-point work.
std::vector<std::uint8_t> blend_table(double f) {
    // 65 536 entries indexed p × 256 + d. The table is built once per step and then read once per
    // sample.
    std::vector<std::uint8_t> table(256 * 256);
    for (int p = 0; p < 256; ++p)
        for (int d = 0; d < 256; ++d)
            table[size_t(p) * 256 + d] = blend(p, d, f);
    return table;
}

} // namespace

// Every field is written under a fixed key. operator== compares these dicts, so a field missing
// here would also be ignored by equality.
ordered_json AdjustPreset::to_dict() const {
    ordered_json d;
    d["name"] = name.toStdString();
    d["brightness"] = brightness;
    d["contrast"] = contrast;
    d["saturation"] = saturation;
    d["sharpness"] = sharpness;
    d["temperature"] = temperature;
    d["gamma"] = gamma;
    d["vignette"] = vignette;
    d["grayscale"] = grayscale;
    d["sepia"] = sepia;
    d["soft_glow"] = soft_glow;
    return d;
}

// Input that is not an object gives the default preset. Each absent key keeps the default already
// held in p.
AdjustPreset AdjustPreset::from_dict(const ordered_json& data) {
    AdjustPreset p;
    if (!data.is_object())
        return p;
    p.name = json_qstring(data, "name", p.name);
    p.brightness = json_get<double>(data, "brightness", p.brightness);
    p.contrast = json_get<double>(data, "contrast", p.contrast);
    p.saturation = json_get<double>(data, "saturation", p.saturation);
    p.sharpness = json_get<double>(data, "sharpness", p.sharpness);
    p.temperature = json_get<double>(data, "temperature", p.temperature);
    p.gamma = json_get<double>(data, "gamma", p.gamma);
    p.vignette = json_get<double>(data, "vignette", p.vignette);
    p.grayscale = json_get<bool>(data, "grayscale", p.grayscale);
    p.sepia = json_get<bool>(data, "sepia", p.sepia);
    p.soft_glow = json_get<double>(data, "soft_glow", p.soft_glow);
    return p;
}

// Equality of the serialised form, names included: two presets with the same settings but
// different names are not equal.
bool AdjustPreset::operator==(const AdjustPreset& o) const {
    return to_dict() == o.to_dict();
}

const QList<AdjustPreset>& ADJUST_PRESETS() {
    // Function-local static: built once, on the first call, with initialisation that C++ makes
    // thread-safe.
    static const QList<AdjustPreset> presets = [] {
        auto make = [](const QString& name) {
            AdjustPreset p;
            p.name = name;
            return p;
        };
        QList<AdjustPreset> list;
        // The first entry keeps every default, which makes it the neutral preset that
        // adjust_preset_named falls back to.
        list << make(QStringLiteral("اصلی (بدون تغییر)"));
        AdjustPreset p = make(QStringLiteral("روشن و شفاف"));
        // The comma operator chains the assignments. p is reassigned from make before each preset,
        // so every preset starts from the defaults.
        p.brightness = 1.12, p.contrast = 1.1, p.saturation = 1.06, p.sharpness = 1.15;
        list << p;
        p = make(QStringLiteral("کنتراست بالا"));
        p.contrast = 1.38, p.saturation = 1.1, p.sharpness = 1.1, p.gamma = 0.95;
        list << p;
        p = make(QStringLiteral("رنگ‌های زنده"));
        p.saturation = 1.45, p.contrast = 1.12, p.brightness = 1.03;
        list << p;
        p = make(QStringLiteral("گرم و نوستالژیک"));
        p.temperature = 28, p.saturation = 1.08, p.contrast = 1.06, p.vignette = 0.22;
        list << p;
        p = make(QStringLiteral("سرد و آبی"));
        p.temperature = -30, p.saturation = 1.05, p.contrast = 1.08;
        list << p;
        p = make(QStringLiteral("سیاه‌وسفید کلاسیک"));
        p.grayscale = true, p.contrast = 1.22, p.sharpness = 1.1;
        list << p;
        p = make(QStringLiteral("سپیا (قدیمی)"));
        p.sepia = true, p.contrast = 1.05, p.vignette = 0.28;
        list << p;
        p = make(QStringLiteral("پرتره نرم"));
        p.soft_glow = 0.35, p.brightness = 1.06, p.saturation = 0.96, p.contrast = 0.97;
        list << p;
        p = make(QStringLiteral("مستند تیز"));
        p.sharpness = 1.8, p.contrast = 1.18, p.saturation = 0.94, p.gamma = 1.05;
        list << p;
        p = make(QStringLiteral("کم‌نور (شب)"));
        p.brightness = 0.9, p.contrast = 1.2, p.temperature = -12, p.vignette = 0.3;
        list << p;
        return list;
    }();
    return presets;
}

// Linear search on the exact name. Any unknown name, including the manual one, returns a copy of
// the first, neutral entry.
AdjustPreset adjust_preset_named(const QString& name) {
    for (const AdjustPreset& p : ADJUST_PRESETS())
        if (p.name == name)
            return p;
    return ADJUST_PRESETS().first();
}

std::array<std::uint8_t, 256> _gamma_lut(double gamma) {
    // Gamma is floored at 0.05, so the exponent is finite and at most 20. With gamma 2, v = 64
    // maps to 255 × (64/255)^0.5 ≈ 127.75 → 128.
    const double inv = 1.0 / std::max(0.05, gamma);
    std::array<std::uint8_t, 256> lut{};
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = clamp8(round_even(255.0 * std::pow(v / 255.0, inv)));
    return lut;
}

std::array<std::uint8_t, 256> _channel_lut(double factor) {
    std::array<std::uint8_t, 256> lut{};
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = clamp8(round_even(v * factor));
    return lut;
}

QList<int> _radial_mask_levels(double strength, int steps) {
    // A step count below 1 is raised to 1 so the division by steps is safe.
    steps = std::max(1, steps);
    // low is the level of the outermost ellipse. Strength 0.22 gives 255 × 0.78 = 198.9 → 199;
    // clamping the strength keeps low within 0..255.
    const int low = round_even(255.0 * (1.0 - std::clamp(strength, 0.0, 1.0)));
    // Element 0 only fills the slot, so index i lines up with t = i / steps.
    QList<int> levels{0};
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        // The level falls from near 255 at small t to low at t = 1. With low = 199, steps = 48 and
        // i = 24: t = 0.5, 0.5^0.6 ≈ 0.660, and 199 + 56 × 0.660 ≈ 235.96 → 236.
        levels << std::clamp(round_even(low + (255 - low) * std::pow(1.0 - t, 0.6)), 0, 255);
    }
    return levels;
}

Image _radial_mask(int width, int height, double strength, int steps) {
    steps = std::max(1, steps);
    width = std::max(1, width);
    height = std::max(1, height);
    const QList<int> levels = _radial_mask_levels(strength, steps);
    // Blur width in full-size pixels: a fortieth of the shorter side, at least 2. A 4000 × 3000
    // picture gives 75.
    const double sigma = std::max(2.0, std::min(width, height) / 40.0);
    // The blur is wider than the rings, so the mask is drawn and blurred at most 400 pixels on the shorter
    // side and enlarged back: same mask, without 48 full-size fills and a full-size wide blur.
    const double k = std::max(1.0, std::min(width, height) / 400.0);
    // For 4000 × 3000, k = 7.5, so the mask is drawn at 533 × 400.
    const int w = std::max(1, round_even(width / k)), h = std::max(1, round_even(height / k));
    QImage mask(w, h, QImage::Format_Grayscale8);
    // Anything outside every ellipse stays 0 (full darkening).
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        const QPointF centre(w / 2.0, h / 2.0);
        // Painted from the outermost ellipse inward, so each smaller and brighter ellipse covers
        // the middle of the previous one. The radii are 0.78 × w × t and 0.78 × h × t.
        for (int i = steps; i >= 1; --i) {
            const double t = double(i) / steps;
            painter.setBrush(QColor(levels[i], levels[i], levels[i]));
            painter.drawEllipse(centre, 0.78 * w * t, 0.78 * h * t);
        }
    }
    // QImage scanlines are 32-bit aligned and may carry padding, so rows are copied one at a time
    // into the packed buffer that from_pixels expects.
    QByteArray grey(w * h, Qt::Uninitialized);
    for (int y = 0; y < h; ++y)
        std::memcpy(grey.data() + y * w, mask.constScanLine(y), size_t(w));
    // The full-size sigma is scaled to the reduced mask: 75 × 533 / 4000 ≈ 10.
    const Image blurred = gaussian_blur(Image::from_pixels(grey, w, h, 1), sigma * w / width);
    // Stretched back to exactly the requested width and height, so the mask has one sample per
    // pixel of the picture.
    return resize_exact(blurred, width, height, false);
}

namespace {

// Steps 1 to 10 on the colour channels (RGB out).
Image adjusted_colours(const Image& image, const AdjustPreset& preset) {
    // A packed RGB copy of the picture. The numbered steps below edit it in place in this fixed
    // order; each one sees the result of the one before.
    Rgb8 p = from_image(image);
    std::uint8_t* px = p.px();
    const size_t n = p.n();

    // 2. Tone.
    if (preset.grayscale) {
        for (size_t i = 0; i < n; ++i) {
            std::uint8_t* c = px + 3 * i;
            c[0] = c[1] = c[2] = std::uint8_t(luma(c[0], c[1], c[2]));
        }
    } else if (preset.sepia) {
        // Each channel is mapped linearly from dark to light by the luma, with integer division
        // truncating. For luma 128, red is 38 + 128 × 217 / 255 = 38 + 108 = 146.
        static const int dark[3] = {38, 24, 10}, light[3] = {255, 235, 198};
        for (size_t i = 0; i < n; ++i) {
            std::uint8_t* c = px + 3 * i;
            const int v = luma(c[0], c[1], c[2]);
            for (int k = 0; k < 3; ++k)
                c[k] = std::uint8_t(dark[k] + v * (light[k] - dark[k]) / 255);
        }
    }
    // 3. Temperature.
    if (!neutral(preset.temperature, 0.0)) {
        // The clamped setting scales to −1..1. Temperature 28 gives a = 0.28: red × 1.0784, green
        // × 1.014, blue × 0.9216.
        const double a = std::clamp(preset.temperature, -100.0, 100.0) / 100.0;
        const auto r = _channel_lut(1 + 0.28 * a), g = _channel_lut(1 + 0.05 * a), b = _channel_lut(1 - 0.28 * a);
        for (size_t i = 0; i < n; ++i) {
            std::uint8_t* c = px + 3 * i;
            c[0] = r[c[0]], c[1] = g[c[1]], c[2] = b[c[2]];
        }
    }
    // 4. Gamma.
    if (!neutral(preset.gamma, 1.0)) {
        // The same table is applied to every sample of all three channels.
        const auto lut = _gamma_lut(preset.gamma);
        for (size_t i = 0; i < 3 * n; ++i)
            px[i] = lut[px[i]];
    }
    // 5. Brightness: blend with black.
    if (!neutral(preset.brightness, 1.0)) {
        std::array<std::uint8_t, 256> lut{};
        for (int v = 0; v < 256; ++v)
            lut[size_t(v)] = blend(v, 0, preset.brightness);
        for (size_t i = 0; i < 3 * n; ++i)
            px[i] = lut[px[i]];
    }
    // 6. Contrast: blend with the mean luma (rounded half up).
    if (!neutral(preset.contrast, 1.0) && n > 0) {
        qint64 sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += luma(px[3 * i], px[3 * i + 1], px[3 * i + 2]);
        // (2·sum + n) / (2n) is sum / n rounded half up: sum 5 over n = 2 gives 12 / 4 = 3. Using
        // qint64 keeps 2 × sum from overflowing on large pictures.
        const int mean = int((2 * sum + qint64(n)) / (2 * qint64(n)));
        std::array<std::uint8_t, 256> lut{};
        for (int v = 0; v < 256; ++v)
            lut[size_t(v)] = blend(v, mean, preset.contrast);
        for (size_t i = 0; i < 3 * n; ++i)
            px[i] = lut[px[i]];
    }
    // 7. Saturation: blend with the pixel's own luma (not for black and white).
    if (!neutral(preset.saturation, 1.0) && !preset.grayscale) {
        // The table row is the channel and the column the pixel's luma, so each channel is blended
        // with its own pixel's luma. After the grey step all three channels already equal that
        // luma, so the step would change nothing there.
        const std::vector<std::uint8_t> table = blend_table(preset.saturation);
        for (size_t i = 0; i < n; ++i) {
            std::uint8_t* c = px + 3 * i;
            const int l = luma(c[0], c[1], c[2]);
            for (int k = 0; k < 3; ++k)
                c[k] = table[size_t(c[k]) * 256 + l];
        }
    }
    // 8. Sharpness: blend with the 3×3 smoothed picture (border pixels unsmoothed).
    if (!neutral(preset.sharpness, 1.0) && p.w >= 3 && p.h >= 3) {
        const std::vector<std::uint8_t> table = blend_table(preset.sharpness);
        // The smoothing reads the unsharpened neighbours: a deep copy (a QByteArray copy would share the
        // buffer written through `px`).
        const std::vector<std::uint8_t> copy(px, px + 3 * n);
        const std::uint8_t* src = copy.data();
        const int stride = 3 * p.w;
        for (int y = 1; y < p.h - 1; ++y) {
            for (int x = 1; x < p.w - 1; ++x) {
                for (int k = 0; k < 3; ++k) {
                    const std::uint8_t* c = src + y * stride + 3 * x + k;
                    // Each of the eight neighbours has weight 1 and the centre has weight 5, for a
                    // total of 13.
                    const int sum = c[-stride - 3] + c[-stride] + c[-stride + 3] + c[-3] + 5 * c[0] + c[3] +
                                    c[stride - 3] + c[stride] + c[stride + 3];
                    const int smooth = (2 * sum + 13) / 26; // sum / 13 rounded (never a tie: 13 is odd)
                    // A factor above 1 pushes the centre away from its smoothed value; a factor
                    // below 1 pulls it toward it.
                    px[y * stride + 3 * x + k] = table[size_t(c[0]) * 256 + smooth];
                }
            }
        }
    }
    // 9. Soft glow: toward a blurred copy.
    if (preset.soft_glow > 0) {
        // The mix is capped at 0.9, so at least a tenth of the unblurred picture remains.
        const double m = std::min(0.9, preset.soft_glow);
        // Blurs the samples as they stand after step 8. The sigma is a ninetieth of the shorter
        // side, at least 1.5: 900 × 600 gives 6.67.
        const Image blurred = wide_gaussian_blur(to_image(p), std::max(1.5, std::min(p.w, p.h) / 90.0));
        const QByteArray b = blurred.pixels();
        // bp is indexed with the same i as px, so the blurred picture must have the same size and
        // three bands.
        const auto* bp = reinterpret_cast<const std::uint8_t*>(b.constData());
        // P + m × (B − P) is blend(P, B, 1 − m) up to the cut toward zero: tabulate it directly.
        std::vector<std::uint8_t> table(256 * 256);
        for (int a = 0; a < 256; ++a)
            for (int b2 = 0; b2 < 256; ++b2)
                table[size_t(a) * 256 + b2] = clamp8(int(a + m * (b2 - a)));
        for (size_t i = 0; i < 3 * n; ++i)
            px[i] = table[size_t(px[i]) * 256 + bp[i]];
    }
    // 10. Vignette: over black through the radial mask.
    if (preset.vignette > 0) {
        // One mask byte per pixel, indexed by i. Each channel is multiplied by it, so 255 keeps
        // the colour and 0 gives black.
        const QByteArray mask = _radial_mask(p.w, p.h, preset.vignette).pixels();
        const auto* mp = reinterpret_cast<const std::uint8_t*>(mask.constData());
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                px[3 * i + k] = std::uint8_t(div255_even(px[3 * i + k] * mp[i]));
    }
    return to_image(p);
}

// The colour steps work on RGB; a picture with transparency gets its own alpha back unchanged, so a
// transparent PNG, GIF or WebP stays transparent where it was (formats without alpha flatten it on writing).
Image with_alpha_of(const Image& adjusted, const Image& source) {
    // Without alpha in the source, the RGB result is returned as it is.
    if (!source.has_alpha())
        return adjusted;
    // The source alpha is read from the 4 × i + 3 byte, so to_srgb8 must give four bands for a
    // picture with alpha. The adjusted picture keeps the source size, so the two buffers line up.
    const QByteArray rgba = to_srgb8(source).pixels();
    QByteArray rgb = adjusted.pixels();
    const size_t n = size_t(adjusted.width()) * adjusted.height();
    QByteArray out(int(4 * n), Qt::Uninitialized);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(out.data() + 4 * i, rgb.constData() + 3 * i, 3);
        // Alpha is copied byte for byte. Colour under fully transparent pixels is the adjusted
        // colour.
        out[int(4 * i + 3)] = rgba[int(4 * i + 3)];
    }
    return Image::from_pixels(out, adjusted.width(), adjusted.height(), 4);
}

} // namespace

Image apply_adjustments(const Image& image, const AdjustPreset& preset) {
    // The colour work runs first; the source's alpha is attached afterwards, unchanged.
    return with_alpha_of(adjusted_colours(image, preset), image);
}

Image make_preview_source(const QString& path, int max_side) {
    const Image image = open_image(path);
    const int W = image.width(), H = image.height();
    // A picture already within max_side on both sides is returned at full size.
    if (W <= max_side && H <= max_side)
        return image;
    // Index 2 of RESIZE_MODES is the fit-inside rule of resize_target: 4000 × 3000 with max_side
    // 560 becomes 560 × 420.
    const auto size = resize_target(W, H, RESIZE_MODES[2], max_side, max_side);
    return resize_exact(image, size.first, size.second, true);
}

QImage render_adjust_preview(const Image& preview_source, const AdjustPreset& preset) {
    // Each call runs the whole pipeline on the reduced source.
    return apply_adjustments(preview_source, preset).to_qimage();
}

} // namespace tavindo
