// The arithmetic and composition of the image layer: tables, aspect-ratio steps, resize rules, the JPEG
// conversion work item, target size and output names. Pixel work goes through the building blocks of
// image.cpp (libvips), so this file stays free of the vips headers.
#include "images/image_ops.h"
#include "common/digits.h"

#include "common/output_files.h"
#include "common/user_error.h"
#include "text/text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace tavindo {

// Flags for optional decoders. image_file_suffixes reads heif and avif from here, so those
// extensions appear only when the flags are set.
ExtraImageFormats IMAGE_EXTRA_FORMATS;
// A fixed filter listing only the eight base suffixes. image_file_filter builds one that also
// covers the optional formats.
QString IMAGE_FILE_FILTER =
    QStringLiteral("تصاویر (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.gif);;همه فایل‌ها (*)");

// Position matters. resize_target matches its mode against entries 0 to 5 by their text, and
// make_preview_source passes entry 2, so reordering changes which rule each index means.
const QStringList RESIZE_MODES = {
    QStringLiteral("بدون تغییر"), QStringLiteral("درصدی"),       QStringLiteral("حداکثر عرض/ارتفاع"),
    QStringLiteral("عرض ثابت"),   QStringLiteral("ارتفاع ثابت"), QStringLiteral("ابعاد دقیق"),
};

namespace {

// round() with exact halves to the even neighbour.
int round_even(double x) {
    return int(std::nearbyint(x));
}
int div_floor(int a, int b) {
    // Floors through double, so a negative numerator rounds down: div_floor(−3, 2) = −2, where int
    // division gives −1.
    return int(std::floor(double(a) / b));
}

} // namespace

QStringList image_file_suffixes() {
    QStringList suffixes = {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "webp", "gif"};
    if (IMAGE_EXTRA_FORMATS.heif)
        suffixes << QStringLiteral("heic") << QStringLiteral("heif");
    if (IMAGE_EXTRA_FORMATS.avif)
        suffixes << QStringLiteral("avif");
    return suffixes;
}

QString image_file_filter() {
    QStringList patterns;
    for (const QString& suffix : image_file_suffixes())
        patterns << QStringLiteral("*.") + suffix;
    // With no optional formats this gives the same text as IMAGE_FILE_FILTER.
    return QStringLiteral("تصاویر (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(");;همه فایل‌ها (*)");
}

const QList<ImageFormat>& IMAGE_FORMATS() {
    // The first entry, JPG, is the fallback used by image_format.
    static const QList<ImageFormat> formats = {
        {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral(".jpg")},
        {QStringLiteral("PNG"), QStringLiteral("PNG"), QStringLiteral(".png")},
        {QStringLiteral("WEBP"), QStringLiteral("WEBP"), QStringLiteral(".webp")},
        {QStringLiteral("BMP"), QStringLiteral("BMP"), QStringLiteral(".bmp")},
        {QStringLiteral("TIFF"), QStringLiteral("TIFF"), QStringLiteral(".tiff")},
        {QStringLiteral("GIF"), QStringLiteral("GIF"), QStringLiteral(".gif")},
    };
    return formats;
}

const ImageFormat& image_format(const QString& key) {
    // Trimmed and upper-cased before matching, so " webp " finds WEBP. Any unknown key returns
    // JPG.
    const QString upper = key.trimmed().toUpper();
    for (const ImageFormat& f : IMAGE_FORMATS())
        if (f.key == upper)
            return f;
    return IMAGE_FORMATS().first();
}

QString same_format_key(const QString& input_path) {
    // The suffix is lower-cased: "photo.PNG" gives ".png" → PNG.
    const QString ext = QLatin1Char('.') + QFileInfo(input_path).suffix().toLower();
    for (const ImageFormat& f : IMAGE_FORMATS())
        if (f.extension == ext)
            return f.key;
    // ".tif" is not in the table, because TIFF is listed as ".tiff", so it is mapped separately.
    // Any other suffix, or none, gives JPG.
    if (ext == QLatin1String(".tif"))
        return QStringLiteral("TIFF");
    return QStringLiteral("JPG");
}

const QList<AspectPreset>& ASPECT_RATIO_PRESETS() {
    // The 0:0 entry keeps the ratio and −1:−1 asks for a custom one. apply_aspect_ratio rejects
    // both, so callers must settle these entries before calling it.
    static const QList<AspectPreset> presets = {
        {QStringLiteral("بدون تغییر نسبت"), 0, 0}, {QStringLiteral("۳:۲ (عکاسی / چاپ)"), 3, 2},
        {QStringLiteral("۱:۱ (مربع)"), 1, 1},      {QStringLiteral("۴:۵ (پرتره / پست اینستاگرام)"), 4, 5},
        {QStringLiteral("۹:۱۶ (استوری)"), 9, 16},  {QStringLiteral("۱۶:۹ (افقی / بنر)"), 16, 9},
        {QStringLiteral("۴:۳ (استاندارد)"), 4, 3}, {QStringLiteral("دلخواه..."), -1, -1},
    };
    return presets;
}

// ---------------------------------------------------------------------------------------------------------
// Options record

ordered_json ImageConvertOptions::to_dict() const {
    ordered_json d;
    // An absent ratio is written as null; from_dict reads anything other than two positive
    // integers as absent.
    d["aspect_ratio"] =
        aspect_ratio ? ordered_json::array({aspect_ratio->first, aspect_ratio->second}) : ordered_json();
    d["aspect_mode"] = aspect_mode.toStdString();
    d["quality"] = quality;
    d["avoid_overwrite"] = avoid_overwrite;
    d["blur_percent"] = blur_percent;
    d["zoom_percent"] = zoom_percent;
    d["offset_x_frac"] = offset_x_frac;
    d["offset_y_frac"] = offset_y_frac;
    // null unless the box holds exactly four values.
    d["manual_crop_box"] = ordered_json();
    if (manual_crop_box && manual_crop_box->size() == 4)
        d["manual_crop_box"] = ordered_json::array(
            {manual_crop_box->at(0), manual_crop_box->at(1), manual_crop_box->at(2), manual_crop_box->at(3)});
    d["pad_bg_color"] = ordered_json::array({pad_bg_color.r, pad_bg_color.g, pad_bg_color.b});
    return d;
}

ImageConvertOptions ImageConvertOptions::from_dict(const ordered_json& data) {
    ImageConvertOptions o;
    if (!data.is_object())
        return o;
    // Returns the key's integers only when it is an array of exactly n integers. A missing key,
    // another length or any non-integer element gives nullopt.
    auto ints = [&](const char* key, size_t n) -> std::optional<QList<int>> {
        auto it = data.find(key);
        if (it == data.end() || !it->is_array() || it->size() != n)
            return std::nullopt;
        QList<int> out;
        for (const auto& v : *it) {
            if (!v.is_number_integer())
                return std::nullopt;
            out.append(v.get<int>());
        }
        return out;
    };
    // A zero or negative ratio is dropped, leaving aspect_ratio unset.
    if (auto r = ints("aspect_ratio", 2); r && r->at(0) > 0 && r->at(1) > 0)
        o.aspect_ratio = qMakePair(r->at(0), r->at(1));
    const QString mode = json_qstring(data, "aspect_mode", o.aspect_mode);
    // An unknown mode keeps the default aspect_mode.
    if (mode == QLatin1String("crop") || mode == QLatin1String("pad") || mode == QLatin1String("blur"))
        o.aspect_mode = mode;
    o.quality = json_get<int>(data, "quality", o.quality);
    o.avoid_overwrite = json_get<bool>(data, "avoid_overwrite", o.avoid_overwrite);
    o.blur_percent = json_get<int>(data, "blur_percent", o.blur_percent);
    o.zoom_percent = json_get<int>(data, "zoom_percent", o.zoom_percent);
    o.offset_x_frac = json_get<double>(data, "offset_x_frac", o.offset_x_frac);
    o.offset_y_frac = json_get<double>(data, "offset_y_frac", o.offset_y_frac);
    // An invalid or missing box leaves manual_crop_box empty.
    o.manual_crop_box = ints("manual_crop_box", 4);
    if (auto c = ints("pad_bg_color", 3))
        o.pad_bg_color = Rgb{std::clamp(c->at(0), 0, 255), std::clamp(c->at(1), 0, 255), std::clamp(c->at(2), 0, 255)};
    return o;
}

// ---------------------------------------------------------------------------------------------------------
// Aspect ratio

QList<int> _crop_box(int W, int H, int rw, int rh) {
    // A non-positive ratio keeps the whole picture.
    if (rw <= 0 || rh <= 0)
        return {0, 0, W, H};
    // r > target  <=>  W·rh > H·rw (exact in integers).
    if (qint64(W) * rh > qint64(H) * rw) {
        // Wider than the target: the full height is kept and the width is n = H × rw / rh,
        // rounded. For 4000 × 3000 at 1:1, n = 3000, left = 500, and the box is (500, 0, 3500,
        // 3000).
        const int n = round_even(double(qint64(H) * rw) / rh);
        const int left = div_floor(W - n, 2);
        return {left, 0, left + n, H};
    }
    // Otherwise the full width is kept. For 3000 × 4000 at 16:9, n = round(1687.5) = 1688 (half to
    // even) and top = floor(2312 / 2) = 1156.
    const int n = round_even(double(qint64(W) * rh) / rw);
    const int top = div_floor(H - n, 2);
    return {0, top, W, top + n};
}

Image _apply_crop(const Image& image, int rw, int rh) {
    const QList<int> box = _crop_box(image.width(), image.height(), rw, rh);
    // The box is left, top, right, bottom.
    return crop_image(image, box[0], box[1], box[2], box[3]);
}

QPair<int, int> _canvas_size(int W, int H, int rw, int rh) {
    // The canvas only grows: one side is kept and the other widened to the ratio. 4000 × 3000 at
    // 1:1 gives 4000 × 4000; 3000 × 3000 at 16:9 gives round(5333.3) = 5333 × 3000.
    if (rw <= 0 || rh <= 0)
        return {W, H};
    if (qint64(W) * rh > qint64(H) * rw)
        return {W, round_even(double(qint64(W) * rh) / rw)};
    return {round_even(double(qint64(H) * rw) / rh), H};
}

QPair<int, int> _scaled_size(int W, int H, int zoom_percent) {
    // A zoom below 10 % is raised to 10 %.
    const int zoom = std::max(10, zoom_percent);
    if (zoom == 100)
        return {W, H};
    // 64-bit products, capped at 2e9, keep the rounded sizes within int even for huge zooms.
    const double w = std::min(double(qint64(W) * zoom) / 100, 2e9), h = std::min(double(qint64(H) * zoom) / 100, 2e9);
    return {std::max(1, round_even(w)), std::max(1, round_even(h))};
}

Image _scale_foreground(const Image& image, int zoom_percent) {
    const int zoom = std::max(10, zoom_percent);
    if (zoom == 100)
        return image;
    const auto size = _scaled_size(image.width(), image.height(), zoom);
    // Refuses more than a million pixels per side before any resampling.
    if (size.first > 1000000 || size.second > 1000000)
        throw UserError(persianize_digits(
            QStringLiteral("بزرگ‌نمایی %1٪ برای این تصویر بیش از حد است").arg(zoom)));
    return resize_exact(image, size.first, size.second, true);
}

QPair<int, int> _foreground_offset(int frame_w, int frame_h, int fg_w, int fg_h, double ox, double oy) {
    // NaN offsets become 0.5 (centred); other offsets are clamped to 0..1.
    ox = std::clamp(std::isnan(ox) ? 0.5 : ox, 0.0, 1.0);
    oy = std::clamp(std::isnan(oy) ? 0.5 : oy, 0.0, 1.0);
    const int xa = 0, xb = frame_w - fg_w;
    const int ya = 0, yb = frame_h - fg_h;
    // When the foreground is larger than the frame, xb is negative and the range runs from xb to
    // 0, so 0.5 still centres it. For a frame of 1000 and a foreground of 1200, ox = 0.5 gives
    // −100.
    const int xmin = std::min(xa, xb), xmax = std::max(xa, xb);
    const int ymin = std::min(ya, yb), ymax = std::max(ya, yb);
    return {round_even(xmin + (xmax - xmin) * ox), round_even(ymin + (ymax - ymin) * oy)};
}

namespace {

void check_frame(int w, int h) {
    // The 64-bit product is checked against MAX_IMAGE_PIXELS before the frame is allocated.
    if (qint64(w) * h > MAX_IMAGE_PIXELS)
        throw UserError(persianize_digits(
            QStringLiteral(
                "کادر خروجی %1×%2 پیکسل بزرگ‌تر از حد ۲۰۰ مگاپیکسل است")
                .arg(w)
                .arg(h)));
}

Image place_foreground(const Image& frame, const Image& image, int zoom, double ox, double oy) {
    const Image fg = _scale_foreground(image, zoom);
    const auto point = _foreground_offset(frame.width(), frame.height(), fg.width(), fg.height(), ox, oy);
    // The scaled picture is pasted at the offset computed for its own scaled size.
    return _paste_foreground(frame, fg, point);
}

} // namespace

Image _apply_pad(const Image& image, int rw, int rh, int zoom_percent, double ox, double oy, Rgb bg) {
    const auto frame_size = _canvas_size(image.width(), image.height(), rw, rh);
    check_frame(frame_size.first, frame_size.second);
    // An opaque frame in the background colour, with alpha 255.
    const Image frame = solid_image(frame_size.first, frame_size.second, bg, 255);
    return place_foreground(frame, image, zoom_percent, ox, oy);
}

double _blur_radius(int frame_w, int frame_h, int blur_percent) {
    // The radius reaches up to 8 % of the frame's shorter side: 50 % on 4000 × 4000 gives 160.
    return std::clamp(blur_percent, 0, 100) / 100.0 * std::min(frame_w, frame_h) * 0.08;
}

Image _apply_blur_background(const Image& image, int rw, int rh, int blur_percent, int zoom_percent, double ox,
                             double oy) {
    const int W = image.width(), H = image.height();
    const auto [FW, FH] = _canvas_size(W, H, rw, rh);
    check_frame(FW, FH);
    // The background is built without alpha; the foreground placed on top is the original picture,
    // alpha included.
    const Image base = drop_alpha(image);
    // Cover scale, so the background fills the frame on both sides. 4000 × 3000 into 4000 × 4000
    // gives s = 4/3, BW = ceil(5333.3) = 5334 and BH = 4000.
    const double s = std::max(double(FW) / W, double(FH) / H);
    const int BW = std::max(int(std::ceil(W * s)), FW);
    const int BH = std::max(int(std::ceil(H * s)), FH);
    const double radius = _blur_radius(FW, FH, blur_percent);

    // A wide blur needs no detail: blur a copy reduced so the radius is a few pixels, then enlarge it back.
    // Same look, a fraction of the time (100 % on a 4000×4000 frame: sigma 320 becomes 6 on 1/53 size).
    constexpr double REDUCED_SIGMA = 6.0;
    Image background;
    // Radii up to 9 are blurred at full size. A radius of 160 gives k ≈ 26.67.
    if (radius > REDUCED_SIGMA * 1.5) {
        const double k = radius / REDUCED_SIGMA;
        // In the example, 5334 / 26.67 gives sbw = 201 and 4000 / 26.67 gives sbh = 150.
        const int sbw = std::max(1, int(std::ceil(BW / k))), sbh = std::max(1, int(std::ceil(BH / k)));
        // The reduced frame window is limited so it never exceeds the reduced background.
        const int sfw = std::max(1, std::min(sbw, round_even(FW / k)));
        const int sfh = std::max(1, std::min(sbh, round_even(FH / k)));
        const Image small = resize_exact(base, sbw, sbh, true);
        // A centred crop at the reduced scale, matching the full-size branch.
        const int left = (sbw - sfw) / 2, top = (sbh - sfh) / 2;
        const Image window = crop_image(small, left, top, left + sfw, top + sfh);
        // The sigma is scaled to the reduced window: 160 × 150 / 4000 = 6.
        background = enlarge_smooth(gaussian_blur(window, radius * sfw / FW), FW, FH);
    } else {
        const Image big = resize_exact(base, BW, BH, true);
        const int left = (BW - FW) / 2, top = (BH - FH) / 2;
        background = crop_image(big, left, top, left + FW, top + FH);
        // A blur percentage of 0 gives a radius of 0, and the blur is skipped.
        if (std::clamp(blur_percent, 0, 100) > 0)
            background = gaussian_blur(background, radius);
    }
    // The background gets an alpha band before the foreground is placed, as the pad path's frame
    // has one.
    return place_foreground(with_alpha(background), image, zoom_percent, ox, oy);
}

Image wide_gaussian_blur(const Image& image, double sigma) {
    constexpr double REDUCED_SIGMA = 6.0;
    // Written as a negated comparison so that a NaN sigma also takes the direct blur. Sigmas up to
    // 9 are blurred at full size.
    if (!(sigma > REDUCED_SIGMA * 1.5))
        return gaussian_blur(image, sigma);
    const double k = sigma / REDUCED_SIGMA;
    const int w = image.width(), h = image.height();
    // Sigma 30 gives k = 5, so 1000 × 600 is blurred at 200 × 120 with sigma 30 × 200 / 1000 = 6.
    const int sw = std::max(1, round_even(w / k)), sh = std::max(1, round_even(h / k));
    const Image small = resize_exact(image, sw, sh, true);
    return enlarge_smooth(gaussian_blur(small, sigma * sw / w), w, h);
}

Image apply_aspect_ratio(const Image& image, QPair<int, int> ratio, const AspectMode& mode, int blur_percent,
                         int zoom_percent, double offset_x_frac, double offset_y_frac, Rgb pad_bg_color) {
    if (ratio.first <= 0 || ratio.second <= 0)
        throw UserError(QStringLiteral("نسبت ابعاد باید دو عدد مثبت باشد"));
    // The mode is compared exactly. Anything other than "crop" or "blur", including an empty
    // string, falls through to pad.
    if (mode == QLatin1String("crop"))
        return _apply_crop(image, ratio.first, ratio.second);
    if (mode == QLatin1String("blur"))
        return _apply_blur_background(image, ratio.first, ratio.second, blur_percent, zoom_percent, offset_x_frac,
                                      offset_y_frac);
    return _apply_pad(image, ratio.first, ratio.second, zoom_percent, offset_x_frac, offset_y_frac, pad_bg_color);
}

// ---------------------------------------------------------------------------------------------------------
// Work item, resizing, writing

QString input_stem(const QString& input_path) {
    const QString name = QFileInfo(input_path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading-dot name such as ".hidden" whole; "a.b.jpg" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

QString output_path_for(const QString& output_dir, const QString& stem, const QString& suffix, const QString& extension,
                        bool avoid_overwrite) {
    QString name = sanitize_filename(stem + suffix).trimmed();
    // Names that sanitise to empty, "." or ".." become "image".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("image");
    const QDir dir(output_dir);
    const QString path = dir.filePath(name + extension);
    // The joined path's directory must be the output folder itself, so a name still carrying
    // separators or ".." is refused.
    if (QFileInfo(path).absoluteDir().absolutePath() != QDir(dir.absolutePath()).absolutePath())
        throw UserError(
            QStringLiteral("نام خروجی «%1» بیرون از پوشه خروجی می‌افتد").arg(name));
    // The path goes through get_unique_path only when avoid_overwrite is set.
    return avoid_overwrite ? get_unique_path(path) : path;
}

QString convert_to_jpg(const QString& input_path, const QString& output_dir, const ImageConvertOptions& options) {
    const Image image = converted_image(input_path, options);
    const QString out =
        output_path_for(output_dir, input_stem(input_path), QString(), QStringLiteral(".jpg"), options.avoid_overwrite);
    // Checked after the name is chosen, so an output path equal to the input path is refused
    // before anything is written.
    ensure_not_input(out, {input_path});
    return save_image(image, out, QStringLiteral("JPG"), options.quality, false);
}

Image converted_image(const QString& input_path, const ImageConvertOptions& options) {
    Image image = open_image(input_path);
    // A manual box of four values takes precedence; the aspect ratio is then not applied at all.
    if (options.manual_crop_box && options.manual_crop_box->size() == 4) {
        const QList<int>& b = *options.manual_crop_box;
        image = crop_image(image, b[0], b[1], b[2], b[3]);
    } else if (options.aspect_ratio) {
        image = apply_aspect_ratio(image, *options.aspect_ratio, options.aspect_mode, options.blur_percent,
                                   options.zoom_percent, options.offset_x_frac, options.offset_y_frac,
                                   options.pad_bg_color);
    }
    // Always flattened onto white RGB, so the JPEG output carries no alpha, including the alpha
    // band the blur path adds.
    return flatten_to_rgb(image, Rgb{255, 255, 255});
}

QPair<int, int> resize_target(int W, int H, const QString& mode, int width, int height, int percent) {
    // Modes are matched by their display text. Any text that matches none falls through to the
    // exact-size rule at the end.
    if (mode == RESIZE_MODES[0])
        return {W, H};
    if (mode == RESIZE_MODES[1]) {
        // 50 % on 1001 × 600: 500.5 → 500 (half to even) and 300.
        if (percent == 100)
            return {W, H};
        return {std::max(1, round_even(double(qint64(W) * percent) / 100)),
                std::max(1, round_even(double(qint64(H) * percent) / 100))};
    }
    if (mode == RESIZE_MODES[2]) {
        // Fit-inside only reduces; a picture already within the box keeps its size.
        if (W <= width && H <= height)
            return {W, H};
        const int w = std::max(1, width), h = std::max(1, height);
        // s = min(w / W, h / H), kept as a fraction so the sizes round exactly.
        if (qint64(w) * H <= qint64(h) * W)
            return {std::max(1, w), std::max(1, round_even(double(qint64(H) * w) / W))};
        return {std::max(1, round_even(double(qint64(W) * h) / H)), std::max(1, h)};
    }
    if (mode == RESIZE_MODES[3]) {
        // A fixed width scales the height in proportion and may also enlarge.
        if (W == width)
            return {W, H};
        return {std::max(1, width), std::max(1, round_even(double(qint64(H) * width) / W))};
    }
    if (mode == RESIZE_MODES[4]) {
        if (H == height)
            return {W, H};
        return {std::max(1, round_even(double(qint64(W) * height) / H)), std::max(1, height)};
    }
    // Exact dimensions: each side at least 1, with the aspect ratio not kept.
    return {std::max(1, width), std::max(1, height)};
}

Image resize_image(const Image& image, const QString& mode, int width, int height, int percent) {
    const int W = image.width(), H = image.height();
    const auto [w, h] = resize_target(W, H, mode, width, height, percent);
    // Unchanged sizes return the same picture without resampling.
    if (w == W && h == H)
        return image;
    if (qint64(w) * h > MAX_IMAGE_PIXELS)
        throw UserError(persianize_digits(
            QStringLiteral(
                "اندازه خروجی %1×%2 پیکسل بزرگ‌تر از حد ۲۰۰ مگاپیکسل است")
                .arg(w)
                .arg(h)));
    // The last argument is true only when the pixel count shrinks.
    return resize_exact(image, w, h, qint64(w) * h < qint64(W) * H);
}

int png_compression_level(int quality) {
    // Quality 100 gives 0, quality 50 gives round(4.55) = 5, and quality 0 gives 9; the result is
    // clamped to 0..9.
    return std::clamp(round_even((100 - quality) / 11.0), 0, 9);
}

QByteArray encode_under_target_size(const Image& image, int target_kb, const QString& fmt) {
    // The target is at least 10 KB.
    const qint64 target = qint64(std::max(10, target_kb)) * 1024;
    QByteArray bytes;
    // Tries qualities 92, 84, …, 28 (nine encodings) and stops at the first that fits. If none
    // fits, the quality-28 bytes are returned even though they exceed the target.
    for (int q = 92; q >= 25; q -= 8) {
        bytes = encode_image(image, fmt, q);
        if (bytes.size() <= target)
            break;
    }
    return bytes;
}

QString save_image_under_target_size(const Image& image, const QString& out_path, int target_kb, const QString& fmt) {
    // The whole encoding is finished before anything is written, and the path is returned as
    // given.
    write_file_atomic(out_path, encode_under_target_size(image, target_kb, fmt));
    return out_path;
}

} // namespace tavindo
