#pragma once
// The shared image layer: which pictures the program opens and writes, opening upright, the three ways of
// reaching an aspect ratio (crop, solid margins, blurred margins) with zoom and placement, resizing,
// flattening transparency, writing six formats, writing under a target size, and output names.
//
// Free functions over Image; no user interface. Safe on any thread (libvips is thread-safe); the only
// shared state is the start-up format flags and the reserved output names of common/output_files.h.
// Failures throw UserError with a Persian message (decoder and encoder errors included).

#include "images/image.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/json.h"

namespace tavindo {

// Largest picture opened, in pixels (a decompression bomb guard; phone photos are 12–50 MP).
inline constexpr long long MAX_IMAGE_PIXELS = 200LL * 1000 * 1000;

struct ExtraImageFormats {
    bool heif = false;
    bool avif = false;
};
// Set once by register_extra_image_formats() at start-up, read-only afterwards.
extern ExtraImageFormats IMAGE_EXTRA_FORMATS;
// The file-dialog filter for pictures; replaced at start-up by image_file_filter().
extern QString IMAGE_FILE_FILTER;

// Enables HEIC/HEIF (and AVIF when libheif has an AV1 decoder) through libvips' HEIF loader, sets the
// flags and IMAGE_FILE_FILTER. Never fails. Call once at start-up (the command line calls it too).
void register_extra_image_formats();
// Suffixes (lower case, no dot) of the pictures the program opens: png jpg jpeg bmp tif tiff webp gif, then
// heic heif and avif when their decoders were found. Every picture-choosing dialog and drop list uses them.
QStringList image_file_suffixes();
QString image_file_filter();

// "crop", "pad", "blur".
using AspectMode = QString;

struct ImageFormat {
    QString key;       // shown to users: "JPG"
    QString encoder;   // "JPEG", "PNG", "WEBP", "BMP", "TIFF", "GIF"
    QString extension; // ".jpg"
};
// JPG, PNG, WEBP, BMP, TIFF, GIF in this order (the order of every format combo box).
const QList<ImageFormat>& IMAGE_FORMATS();
// The format for `key` (case-insensitive); JPG for an unknown key.
const ImageFormat& image_format(const QString& key);
// The "same format" rule: the key whose extension is the input's own (.tif → TIFF, .jpeg → JPG), JPG
// for anything outside the six formats (.heic, .avif, none).
QString same_format_key(const QString& input_path);

struct AspectPreset {
    QString label;
    int w;
    int h;
};
// (0, 0) keeps the ratio; (−1, −1) is the custom ratio.
const QList<AspectPreset>& ASPECT_RATIO_PRESETS();

// The six resize rules, in order; the strings are the `mode` values of resize_image.
extern const QStringList RESIZE_MODES;

struct ImageConvertOptions {
    std::optional<QPair<int, int>> aspect_ratio; // absent = keep the picture's own ratio
    AspectMode aspect_mode = QStringLiteral("crop");
    int quality = 95;
    bool avoid_overwrite = true;
    int blur_percent = 50;
    int zoom_percent = 100;
    double offset_x_frac = 0.5;
    double offset_y_frac = 0.5;
    std::optional<QList<int>> manual_crop_box; // left, top, right, bottom in the upright picture
    Rgb pad_bg_color{255, 255, 255};

    ordered_json to_dict() const;
    static ImageConvertOptions from_dict(const ordered_json& data);
};

// Opens a picture upright (EXIF orientation applied), in its own pixel mode, fully decoded into memory
// (no file handle stays open). Pictures with a non-sRGB colour profile (Display P3 phone photos) are
// converted to sRGB. Refuses HEIC/HEIF/AVIF when their decoder is absent, pictures above
// MAX_IMAGE_PIXELS, truncated and undecodable files (UserError).
Image open_image(const QString& path);
// The same from bytes in memory (`name` only for messages and the HEIC/AVIF check).
Image open_image_from_bytes(const QByteArray& bytes, const QString& name);

// The upright size of a picture from its header, without decoding it.
QPair<int, int> upright_size(const QString& path);
// open_image for a picture that will be resampled down to width × height: a JPEG at least four times
// larger is decoded at 1/2, 1/4 or 1/8 scale (always keeping at least twice the target's pixels per side),
// which makes big reductions several times faster. Other formats open at full size.
Image open_image_for_size(const QString& path, int width, int height);

// Dispatch on mode: "crop", "blur", anything else = "pad".
Image apply_aspect_ratio(const Image& image, QPair<int, int> ratio, const AspectMode& mode, int blur_percent = 50,
                         int zoom_percent = 100, double offset_x_frac = 0.5, double offset_y_frac = 0.5,
                         Rgb pad_bg_color = Rgb{});

// Centred crop box (left, top, right, bottom) of W×H to the ratio rw:rh.
QList<int> _crop_box(int W, int H, int rw, int rh);
Image _apply_crop(const Image& image, int rw, int rh);
// The smallest frame of ratio rw:rh holding W×H.
QPair<int, int> _canvas_size(int W, int H, int rw, int rh);
// Zoom below 10 counts as 10; 100 returns the picture itself.
Image _scale_foreground(const Image& image, int zoom_percent);
QPair<int, int> _scaled_size(int W, int H, int zoom_percent);
QPair<int, int> _foreground_offset(int frame_w, int frame_h, int fg_w, int fg_h, double ox, double oy);
// RGBA frame; fg pasted at point through its own alpha (when it has one); parts outside are cut off.
Image _paste_foreground(const Image& frame, const Image& fg, QPair<int, int> point);
Image _apply_pad(const Image& image, int rw, int rh, int zoom_percent = 100, double ox = 0.5, double oy = 0.5,
                 Rgb bg = Rgb{});
// Gaussian radius (standard deviation) of the blurred margins for a frame.
double _blur_radius(int frame_w, int frame_h, int blur_percent);
Image _apply_blur_background(const Image& image, int rw, int rh, int blur_percent = 50, int zoom_percent = 100,
                             double ox = 0.5, double oy = 0.5);

// An RGB 8-bit picture: transparency composited over bg, other modes converted; RGB returned as is.
Image flatten_to_rgb(const Image& image, Rgb bg = Rgb{});
// sRGB 8-bit, alpha kept when present (CMYK, 16-bit, grey converted).
Image to_srgb8(const Image& image);
Image crop_image(const Image& image, int left, int top, int right, int bottom);
// sRGB 8-bit without alpha (dropped, not flattened) / with alpha (255 added when absent).
Image drop_alpha(const Image& image);
Image with_alpha(const Image& image);
// A picture filled with one colour: RGB, or RGBA when alpha ≥ 0.
Image solid_image(int width, int height, Rgb color, int alpha = -1);
// `layer` over `base` (standard "over" with the layer's alpha); RGBA result of the base's size.
Image composite_over(const Image& base, const Image& layer);

// Opens, crops or changes the ratio and flattens on white: the picture convert_to_jpg writes.
Image converted_image(const QString& input_path, const ImageConvertOptions& options = ImageConvertOptions{});
// Writes converted_image as "<name>.jpg" in output_dir (a fresh name when avoid_overwrite). Returns the
// written path.
QString convert_to_jpg(const QString& input_path, const QString& output_dir,
                       const ImageConvertOptions& options = ImageConvertOptions{});

// The new size by a resize rule (RESIZE_MODES); equal to (W, H) when nothing changes.
QPair<int, int> resize_target(int W, int H, const QString& mode, int width = 1920, int height = 1080,
                              int percent = 100);
// Returns `image` itself when nothing changes; Lanczos when shrinking, bicubic when enlarging.
Image resize_image(const Image& image, const QString& mode, int width = 1920, int height = 1080, int percent = 100);
// Exact size (ratio not kept): Lanczos or bicubic as above; alpha premultiplied while resampling.
Image resize_exact(const Image& image, int width, int height, bool lanczos = true);
// Bilinear enlargement to exactly width × height, for pictures without fine detail (blurred backgrounds).
Image enlarge_smooth(const Image& image, int width, int height);
// Gaussian blur with standard deviation sigma (no change at sigma ≤ 0).
Image gaussian_blur(const Image& image, double sigma);
// The same look for wide blurs at a fraction of the cost: above a few pixels of sigma the picture is
// reduced until sigma is about 6 pixels, blurred there and enlarged back (a wide Gaussian keeps no detail
// the reduction would lose). Same size and bands as the input.
Image wide_gaussian_blur(const Image& image, double sigma);

// PNG deflate effort for a quality: round((100 − quality) / 11) clamped to 0..9 (the writer never goes below
// level 1: PNG is lossless, level 0 would store the pixels uncompressed).
int png_compression_level(int quality);
// The file bytes save_image would write.
QByteArray encode_image(const Image& image, const QString& fmt = QStringLiteral("JPG"), int quality = 90,
                        bool keep_metadata = false, const QString& source_path = QString());
// Writes exactly to out_path (atomically; the caller chose the name). With keep_metadata and a source, JPEG,
// WebP and TIFF keep the source's EXIF (its orientation reset to normal: the pixels are already upright);
// otherwise no EXIF, XMP, IPTC or colour profile is written.
QString save_image(const Image& image, const QString& out_path, const QString& fmt = QStringLiteral("JPG"),
                   int quality = 90, bool keep_metadata = false, const QString& source_path = QString());
// Qualities 92, 84, …, 28 until the file is at most max(10, target_kb) KB; stays at 28 otherwise.
QByteArray encode_under_target_size(const Image& image, int target_kb, const QString& fmt = QStringLiteral("JPG"));
// Writes encode_under_target_size to out_path.
QString save_image_under_target_size(const Image& image, const QString& out_path, int target_kb,
                                     const QString& fmt = QStringLiteral("JPG"));

// An input's name without its extension, by the rule of get_unique_path: the extension starts at the last
// dot, and a dot that begins the name does not start one (".profile" → ".profile", "a.b.jpg" → "a.b").
QString input_stem(const QString& input_path);
// The path of a new result: output_dir / sanitize_filename(stem + suffix) + extension, through
// get_unique_path. Throws UserError when the name would leave output_dir.
QString output_path_for(const QString& output_dir, const QString& stem, const QString& suffix, const QString& extension,
                        bool avoid_overwrite = true);

} // namespace tavindo
