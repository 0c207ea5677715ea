// The shared image layer: geometry of the aspect-ratio steps, resize rules, encoders, orientation,
// metadata, refusals.
#include "common/user_error.h"
#include "images/image_ops.h"
#include "tests/images/image_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// TAVINDO_TEST_DATA is a path string set at build time; the pictures for these tests live in its
// images folder.
QString data_path(const char* name) {
    return QStringLiteral(TAVINDO_TEST_DATA "/images/") + QLatin1String(name);
}

// Big-endian, most significant byte first, as PNG stores integers: 20000 = 0x4E20 becomes 00 00 4E
// 20.
QByteArray be32(quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A PNG chunk is a 4-byte length of the data alone, the 4-byte type, the data, then a CRC-32 over
// the type and data (not the length), computed with zlib starting from 0.
QByteArray png_chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body +
           be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

} // namespace

// _crop_box gives left, top, right, bottom of a centred box with the ratio that keeps the short
// side and cuts the long one. 3000 × 9 / 16 = 1687.5 becomes 1688, so the top is (4000 − 1688) / 2
// = 1156. (1197 − 800) / 2 = 198.5 → 198 and (101 − 100) / 2 = 0.5 → 0: in every case shown,
// halves go to the even neighbour.
TEST(AspectGeometry, CropBoxes) {
    struct Case {
        int W, H, rw, rh;
        QList<int> box;
    };
    const Case cases[] = {
        {4000, 3000, 1, 1, {500, 0, 3500, 3000}}, {3000, 4000, 16, 9, {0, 1156, 3000, 2844}}, // 1687.5 rounds to 1688
        {4000, 3000, 4, 3, {0, 0, 4000, 3000}},   {1197, 800, 1, 1, {198, 0, 998, 800}},
        {800, 1197, 1, 1, {0, 198, 800, 998}},    {101, 100, 1, 1, {0, 0, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_crop_box(c.W, c.H, c.rw, c.rh), c.box) << c.W << "x" << c.H << " " << c.rw << ":" << c.rh;
}

// _canvas_size widens the frame to the ratio without cutting: 4000 × 3000 at 1:1 gives 4000 ×
// 4000, and 3000 × 4000 at 16:9 gives 4000 × 16 / 9 = 7111 by 4000. _scaled_size applies the zoom
// percent, with 5 taken as 10: 4000 × 3000 → 400 × 300.
TEST(AspectGeometry, FramesAndPlacement) {
    struct Case {
        int W, H, rw, rh, zoom;
        double ox, oy;
        QPair<int, int> frame, fg, point;
    };
    const Case cases[] = {
        {4000, 3000, 1, 1, 100, 0.5, 0.5, {4000, 4000}, {4000, 3000}, {0, 500}},
        {4000, 3000, 1, 1, 150, 0.5, 0.5, {4000, 4000}, {6000, 4500}, {-1000, -250}},
        {1197, 800, 1, 1, 100, 0.5, 0.5, {1197, 1197}, {1197, 800}, {0, 198}}, // 198.5 → 198
        {4000, 3000, 1, 1, 100, 1.0, 1.0, {4000, 4000}, {4000, 3000}, {0, 1000}},
        {4000, 3000, 1, 1, 100, 7.0, -3.0, {4000, 4000}, {4000, 3000}, {0, 0}},   // clamped
        {4000, 3000, 1, 1, 150, 1.0, 0.0, {4000, 4000}, {6000, 4500}, {0, -500}}, // left part shown
        {4000, 3000, 1, 1, 5, 0.5, 0.5, {4000, 4000}, {400, 300}, {1800, 1850}},  // zoom 5 acts as 10
        {3000, 4000, 16, 9, 100, 0.0, 0.5, {7111, 4000}, {3000, 4000}, {0, 0}},
        {100, 100, 16, 9, 100, 1.0, 0.5, {178, 100}, {100, 100}, {78, 0}}, // 177.77 → 178
    };
    // When the picture is smaller than the frame, the offset is (frame − picture) × focus: (4000 −
    // 3000) × 0.5 = 500. When the zoomed picture overflows, the cases fit (frame − picture) × (1 −
    // focus): focus x 1.0 gives 0, and focus y 0.0 gives (4000 − 4500) × 1 = −500. A focus of −3
    // is taken as 0.
    for (const Case& c : cases) {
        const auto frame = _canvas_size(c.W, c.H, c.rw, c.rh);
        const auto fg = _scaled_size(c.W, c.H, c.zoom);
        EXPECT_EQ(frame, c.frame) << c.W << "x" << c.H;
        EXPECT_EQ(fg, c.fg) << c.zoom;
        EXPECT_EQ(_foreground_offset(frame.first, frame.second, fg.first, fg.second, c.ox, c.oy), c.point)
            << c.W << "x" << c.H << " zoom " << c.zoom;
    }
}

// In a 4000 × 4000 frame, each blur point adds 3.2 pixels of radius (50 → 160, 100 → 320). Blur 0
// gives no radius, and blur above 100 is held at 100.
TEST(AspectGeometry, BlurRadius) {
    EXPECT_DOUBLE_EQ(_blur_radius(4000, 4000, 50), 160.0);
    EXPECT_DOUBLE_EQ(_blur_radius(4000, 4000, 100), 320.0);
    EXPECT_DOUBLE_EQ(_blur_radius(4000, 3000, 0), 0.0);
    EXPECT_DOUBLE_EQ(_blur_radius(4000, 4000, 250), 320.0);
}

TEST(AspectPixels, PadPutsThePictureOnTheMarginColour) {
    const Image red = solid(30, 20, {255, 0, 0, 255});
    // After the mode come blur 50, zoom 100, focus 0.5 and 0.5, then the margin colour. 30 × 20 in
    // a 30 × 30 frame sits at (30 − 20) × 0.5 = 5, so rows 5–24 are red and rows 4 and 25 are
    // blue. The result is RGBA even for an RGB source.
    const Image out = apply_aspect_ratio(red, {1, 1}, QStringLiteral("pad"), 50, 100, 0.5, 0.5, Rgb{0, 0, 255});
    ASSERT_EQ(out.width(), 30);
    ASSERT_EQ(out.height(), 30);
    EXPECT_EQ(out.mode(), PixelMode::Rgba);
    EXPECT_EQ(pixel_at(out, 15, 4), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel_at(out, 15, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(out, 15, 24), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(out, 15, 25), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(AspectPixels, ZoomHundredIsThePictureItself) {
    const Image red = solid(30, 20, {255, 0, 0, 255});
    // At zoom 100 the same underlying vips image comes back, compared by handle rather than by
    // pixels. Zoom 5 is taken as 10 %: 30 × 20 → 3 × 2.
    EXPECT_EQ(_scale_foreground(red, 100).vips(), red.vips());
    const Image small = _scale_foreground(red, 5);
    EXPECT_EQ(small.width(), 3);
    EXPECT_EQ(small.height(), 2);
}

TEST(AspectPixels, TransparentForegroundBlendsEveryChannel) {
    const Image frame = solid(4, 4, {0, 0, 0, 255}, 4);
    const Image half = solid(2, 2, {255, 255, 255, 128}, 4);
    // At offset (−1, −1) only the foreground's pixel (1, 1) lands on the frame, at (0, 0). Worked:
    // 0 + (255 − 0) × 128 / 255 = 128 for the colours, and 255 + (128 − 255) × 128 / 255 = 191.25
    // → 191 for alpha. Frame pixel (1, 1) is untouched.
    const Image out = _paste_foreground(frame, half, {-1, -1});
    // frame + (fg − frame) × a / 255 on all four channels, alpha included.
    EXPECT_TRUE(near(pixel_at(out, 0, 0), {128, 128, 128, 191}, 1));
    EXPECT_EQ(pixel_at(out, 1, 1), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(AspectPixels, BlurredMarginsKeepTheSharpPictureAndFillTheFrame) {
    for (int blur : {0, 50, 100}) {
        const Image picture = noise(300, 200);
        // At 9:16, 300 × 200 needs a frame 300 × 16 / 9 = 533.3 → 533 high. Blur 0, 50 and 100
        // must all fill it.
        const Image out = apply_aspect_ratio(picture, {9, 16}, QStringLiteral("blur"), blur);
        ASSERT_EQ(out.width(), 300);
        ASSERT_EQ(out.height(), 533);
        // The picture sits unblurred in the middle: rows 166..365.
        const int top = (533 - 200) / 2 + ((533 - 200) % 2 == 1 ? 0 : 0);
        const auto a = pixel_at(picture, 10, 10);
        const auto b = pixel_at(out, 10, top + 10);
        EXPECT_TRUE(near(a, b, 0) || near(a, pixel_at(out, 10, top + 11), 0)) << blur;
        // The top-left pixel lies in the margin and must be opaque for each blur value.
        EXPECT_EQ(pixel_at(out, 0, 0)[3], 255);
    }
}

TEST(Resize, SizesByRule) {
    struct Case {
        int W, H, mode;
        int w, h, p;
        QPair<int, int> size;
    };
    // Rule 0 keeps the size. Rule 1 is a percentage with halves going to the even neighbour (598.5
    // → 598, 599.5 → 600) and never below 1 pixel (1 % of 10 → 1). Rule 2 fits inside the box
    // without enlarging (4000 × 3000 scales by 0.36 to 1440 × 1080; 1200 × 800 stays). Rule 3 sets
    // the width and may enlarge (1000 × 500 → 1920 × 960). Rule 4 sets the height. Rule 5 is the
    // exact size, with 0 × 0 giving 1 × 1.
    const Case cases[] = {
        {4000, 3000, 0, 10, 10, 10, {4000, 3000}},
        {1197, 800, 1, 0, 0, 50, {598, 400}}, // 598.5 → 598
        {1199, 800, 1, 0, 0, 50, {600, 400}}, // 599.5 → 600
        {4000, 3000, 1, 0, 0, 100, {4000, 3000}},
        {10, 10, 1, 0, 0, 1, {1, 1}},
        {4000, 3000, 2, 1920, 1080, 0, {1440, 1080}},
        {1200, 800, 2, 1920, 1080, 0, {1200, 800}},
        {3000, 4000, 2, 1920, 1920, 0, {1440, 1920}},
        {1000, 500, 3, 1920, 0, 0, {1920, 960}},
        {1920, 7, 3, 1920, 0, 0, {1920, 7}},
        {1000, 500, 4, 0, 250, 0, {500, 250}},
        {1000, 500, 5, 0, 0, 0, {1, 1}},
        {1000, 500, 5, 640, 480, 0, {640, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resize_target(c.W, c.H, RESIZE_MODES[c.mode], c.w, c.h, c.p), c.size)
            << c.W << "x" << c.H << " rule " << c.mode;
    // A rule name outside RESIZE_MODES is treated as the exact size.
    EXPECT_EQ(resize_target(100, 50, QStringLiteral("something else"), 30, 40), (QPair<int, int>{30, 40}));
}

TEST(Resize, ImageIsReturnedWhenNothingChanges) {
    const Image img = solid(20, 10, {1, 2, 3, 255});
    // Under rule 2, 20 × 10 needs no change, so the same vips image comes back without a resample.
    EXPECT_EQ(resize_image(img, RESIZE_MODES[2], 1920, 1080).vips(), img.vips());
    const Image big = resize_image(img, RESIZE_MODES[3], 64);
    EXPECT_EQ(big.width(), 64);
    EXPECT_EQ(big.height(), 32);
    // An output beyond the size limit is refused before anything is computed, with its size in Persian digits.
    try {
        resize_image(img, RESIZE_MODES[5], 20000, 20000);
        ADD_FAILURE() << "a 400-megapixel output was accepted";
    } catch (const UserError& e) {
        // The message shows 20000×20000 written in Persian digits.
        EXPECT_TRUE(e.message().contains(QStringLiteral("۲۰۰۰۰×۲۰۰۰۰"))) << e.message().toStdString();
    }
}

// A picture split in halves on both axes (red steps at the middle column, green at the middle row) keeps its
// steps exactly in the middle when enlarged: samples mirrored about the centre add up to 255.
TEST(Resize, EnlargingKeepsPixelCentresInPlace) {
    const int W = 8, H = 6;
    QByteArray px(W * H * 3, '\0');
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Red is 255 in columns 4–7 and green is 255 in rows 3–5, so each axis has one step
            // exactly at its centre.
            px[(y * W + x) * 3] = char(x >= W / 2 ? 255 : 0);
            px[(y * W + x) * 3 + 1] = char(y >= H / 2 ? 255 : 0);
        }
    const Image step = Image::from_pixels(px, W, H, 3);
    struct Case {
        int w, h;
        int kind; // 0 Lanczos, 1 bicubic, 2 smooth (bilinear)
    };
    // The sizes include uneven factors (8 → 13, 6 → 9) and a shrink on one axis (8 → 4). The kinds
    // are Lanczos, bicubic, and the bilinear enlarge_smooth.
    const Case cases[] = {{10, 6, 0}, {10, 6, 1}, {16, 12, 0}, {20, 15, 1}, {13, 9, 2}, {8, 12, 0}, {4, 12, 1}};
    for (const Case& c : cases) {
        const Image big = c.kind == 2 ? enlarge_smooth(step, c.w, c.h) : resize_exact(step, c.w, c.h, c.kind == 0);
        ASSERT_EQ(big.width(), c.w);
        ASSERT_EQ(big.height(), c.h);
        // Mirrored samples x and w − 1 − x must sum to 255 within 3. A shift of the sampling grid
        // would break that symmetry and show up as a larger or smaller sum.
        for (int x = 0; x < c.w; ++x)
            EXPECT_NEAR(pixel_at(big, x, 0)[0] + pixel_at(big, c.w - 1 - x, 0)[0], 255, 3)
                << c.w << "x" << c.h << " kind " << c.kind << " column " << x;
        for (int y = 0; y < c.h; ++y)
            EXPECT_NEAR(pixel_at(big, 0, y)[1] + pixel_at(big, 0, c.h - 1 - y)[1], 255, 3)
                << c.w << "x" << c.h << " kind " << c.kind << " row " << y;
    }
}

// The cases fit (100 − q) / 10, cut toward zero and held to 0..9: 76 → 2.4 → 2, 28 → 7.2 → 7, 1 →
// 9.9 → 9, and −50 → 15 → 9.
TEST(Encoders, PngLevels) {
    const std::pair<int, int> cases[] = {{100, 0}, {95, 0}, {90, 1}, {76, 2}, {50, 5}, {28, 7}, {1, 9}, {-50, 9}};
    for (auto [q, level] : cases)
        EXPECT_EQ(png_compression_level(q), level) << q;
}

namespace {

// A photo-like picture: smooth shading with a little sensor noise.
Image photo_like(int w, int h) {
    // Deterministic from seed 777, so the size comparisons behave the same on every run.
    QByteArray px(w * h * 3, Qt::Uninitialized);
    quint32 s = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step: the unsigned multiply wraps modulo 2³². Bits from 16 up
            // give n in −6..6, added equally to all three channels.
            s = s * 1103515245u + 12345u;
            const int n = int((s >> 16) % 13) - 6;
            const int r = int(128 + 100 * std::sin(x / 97.0) * std::cos(y / 131.0)) + n;
            const int g = int(128 + 90 * std::sin((x + y) / 173.0)) + n;
            const int b = int(128 + 80 * std::cos(double(x) * y / 50000.0)) + n;
            char* c = px.data() + 3 * (y * w + x);
            // The sums can leave 0..255 (128 + 100 + 6 = 234 is fine, but the noise can push past
            // the ends), so each sample is clamped before it is stored.
            c[0] = char(std::clamp(r, 0, 255)), c[1] = char(std::clamp(g, 0, 255)), c[2] = char(std::clamp(b, 0, 255));
        }
    return Image::from_pixels(px, w, h, 3);
}

// What ImageMagick writes by default for the same pixels, and what it reads back from our file.
struct MagickCheck {
    // A their_size of −1 means convert was not found; the callers skip the test on it.
    qint64 their_size = -1;
    QByteArray our_pixels_as_read;
};
MagickCheck magick_check(const Image& image, const QByteArray& our_png, const QString& dir) {
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    MagickCheck check;
    if (convert.isEmpty())
        return check;
    const QString raw = QDir(dir).filePath(QStringLiteral("in.ppm")),
                  theirs = QDir(dir).filePath(QStringLiteral("theirs.png"));
    QFile f(raw);
    f.open(QIODevice::WriteOnly);
    // P6 is binary PPM: a header with the width, the height and maximum 255, then 3 bytes per
    // pixel. It takes image.pixels() as exactly three 8-bit bands.
    f.write(QStringLiteral("P6 %1 %2 255\n").arg(image.width()).arg(image.height()).toLatin1() + image.pixels());
    f.close();
    // ImageMagick's default PNG of the same pixels is the size yardstick.
    QProcess::execute(convert, {raw, theirs});
    check.their_size = QFileInfo(theirs).size();
    const QString ours = QDir(dir).filePath(QStringLiteral("ours.png"));
    QFile o(ours);
    o.open(QIODevice::WriteOnly);
    o.write(our_png);
    o.close();
    QProcess p;
    // Our PNG is read back as raw 8-bit RGB, so it can be compared with the source samples byte
    // for byte.
    p.start(convert, {ours, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    p.waitForFinished(120000);
    check.our_pixels_as_read = p.readAllStandardOutput();
    return check;
}

} // namespace

// PNG is lossless: every quality writes the same pixels, compressed about as well as ImageMagick's defaults.
// (Quality 95 and 100 once meant deflate level 0: a 6-megapixel photo took 14.5 MB.)
TEST(Encoders, PngIsCompressedAtEveryQuality) {
    // 1200 × 900 smooth shading with noise, encoded at quality 95.
    QTemporaryDir dir;
    const Image photo = photo_like(1200, 900);
    const QByteArray png = encode_image(photo, QStringLiteral("PNG"), 95);
    const MagickCheck check = magick_check(photo, png, dir.path());
    if (check.their_size < 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // Our file may be at most 1.5 times ImageMagick's size, so quality 95 must still compress.
    EXPECT_LE(png.size(), check.their_size * 3 / 2) << png.size() << " against " << check.their_size;
    EXPECT_TRUE(check.our_pixels_as_read == photo.pixels());
    // Raw RGB is 3 bytes per pixel; every quality must stay under 2.
    for (int quality : {100, 90, 50, 1})
        EXPECT_LT(encode_image(photo, QStringLiteral("PNG"), quality).size(), photo.width() * photo.height() * 2)
            << quality;
}

TEST(Encoders, TwoColourPicturesArePalettePngs) {
    // 450 × 450 of two colours (a QR code's kind of picture): a 1-bit palette file, the colours exact.
    QByteArray px(450 * 450 * 3, Qt::Uninitialized);
    // 45 × 45 modules of 10 × 10 pixels, each dark or light by one bit of the generator seeded
    // with 99.
    quint32 s = 99;
    for (int my = 0; my < 45; ++my)
        for (int mx = 0; mx < 45; ++mx) {
            s = s * 1103515245u + 12345u;
            const bool dark = (s >> 16) & 1;
            for (int y = my * 10; y < my * 10 + 10; ++y)
                for (int x = mx * 10; x < mx * 10 + 10; ++x) {
                    char* c = px.data() + 3 * (y * 450 + x);
                    c[0] = char(dark ? 0x1A : 0xFF), c[1] = char(dark ? 0x23 : 0xF8), c[2] = char(dark ? 0x7E : 0xE1);
                }
        }
    const Image code = Image::from_pixels(px, 450, 450, 3);
    const QByteArray png = encode_image(code, QStringLiteral("PNG"), 95);
    // The 8-byte signature, 4-byte length and 4-byte IHDR type put the width at 16, the height at
    // 20, the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(quint8(png[24]), 1); // IHDR bit depth
    EXPECT_EQ(quint8(png[25]), 3); // colour type: palette
    QTemporaryDir dir;
    const MagickCheck check = magick_check(code, png, dir.path());
    if (check.their_size < 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_LE(png.size(), check.their_size * 3 / 2) << png.size() << " against " << check.their_size;
    EXPECT_TRUE(check.our_pixels_as_read == code.pixels());
}

TEST(Encoders, JpegIsProgressiveAnd420EvenAtHighQuality) {
    const QByteArray jpg = encode_image(noise(64, 64), QStringLiteral("jpg"), 95);
    // FF C2 starts a progressive frame header (SOF2); a baseline file would have FF C0 instead.
    const int sof = jpg.indexOf("\xFF\xC2");
    ASSERT_GE(sof, 0) << "not progressive";
    // SOF2: length(2) precision(1) height(2) width(2) count(1), then id, sampling, table per component.
    EXPECT_EQ(quint8(jpg[sof + 11]), 0x22); // luma 2×2 = 4:2:0
    EXPECT_EQ(quint8(jpg[sof + 14]), 0x11);
    // No EXIF was requested, so none may be written.
    EXPECT_FALSE(jpg.contains("Exif"));
}

TEST(Encoders, TransparencyBecomesWhiteInJpegAndBmp) {
    const Image clear = solid(8, 8, {0, 0, 0, 0}, 4);
    // A fully transparent black pixel must come back white, within 2, in both formats without
    // alpha.
    for (const char* fmt : {"JPG", "BMP"}) {
        const QByteArray bytes = encode_image(clear, QLatin1String(fmt));
        const Image back = open_image_from_bytes(bytes, QStringLiteral("x"));
        EXPECT_TRUE(near(pixel_at(back, 4, 4), {255, 255, 255, 255}, 2)) << fmt;
    }
}

TEST(Encoders, AlphaKeptWherePossibleAndGifIsPalette) {
    const Image clear = solid(8, 8, {10, 20, 30, 0}, 4);
    for (const char* fmt : {"PNG", "WEBP", "TIFF", "GIF"}) {
        const Image back = open_image_from_bytes(encode_image(clear, QLatin1String(fmt)), QStringLiteral("x"));
        EXPECT_TRUE(back.has_alpha()) << fmt;
        EXPECT_EQ(pixel_at(back, 3, 3)[3], 0) << fmt;
    }
    // GIF files begin with GIF87a or GIF89a, so GIF8 covers both.
    const QByteArray gif = encode_image(noise(32, 32), QStringLiteral("gif"));
    EXPECT_TRUE(gif.startsWith("GIF8"));
}

TEST(Encoders, WebpAtHundredIsLossless) {
    const Image src = noise(40, 30);
    // Quality 100 gives lossless WebP, so every sample matches.
    const Image back = open_image_from_bytes(encode_image(src, QStringLiteral("WEBP"), 100), QStringLiteral("x"));
    EXPECT_EQ(back.pixels(), src.pixels());
}

TEST(Encoders, UnknownKeyWritesJpeg) {
    // FF D8 is the JPEG start-of-image marker. TIFF output is named .tiff.
    EXPECT_TRUE(encode_image(noise(8, 8), QStringLiteral("xyz")).startsWith("\xFF\xD8"));
    EXPECT_EQ(image_format(QStringLiteral("tiff")).extension, QStringLiteral(".tiff"));
}

TEST(TargetSize, FiveKbActsAsTenAndHopelessStaysAt28) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.jpg"));
    const Image smooth = solid(400, 300, {120, 140, 160, 255});
    // A 5 KB target is treated as 10 KB, so the smooth picture must end at or under 10240 bytes.
    save_image_under_target_size(smooth, path, 5);
    EXPECT_LE(QFileInfo(path).size(), 10240);
    const Image hard = noise(600, 600);
    // 600 × 600 noise cannot get that small, so the search stops at quality 28, and the file holds
    // exactly what encode_image gives at 28.
    save_image_under_target_size(hard, path, 5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), encode_image(hard, QStringLiteral("JPG"), 28));
}

TEST(Opening, EveryExifOrientationComesOutUpright) {
    // orient-1 to orient-8 carry each EXIF orientation value. Read upright, every one is 48 × 32
    // with red top left, green top right, blue bottom left and white bottom right, within 12 to
    // allow for JPEG loss.
    for (int n = 1; n <= 8; ++n) {
        const Image img = open_image(data_path(QStringLiteral("orient-%1.jpg").arg(n).toLatin1().constData()));
        ASSERT_EQ(img.width(), 48) << n;
        ASSERT_EQ(img.height(), 32) << n;
        EXPECT_TRUE(near(pixel_at(img, 4, 4), {255, 0, 0, 255}, 12)) << "top-left, orientation " << n;
        EXPECT_TRUE(near(pixel_at(img, 43, 4), {0, 255, 0, 255}, 12)) << "top-right, orientation " << n;
        EXPECT_TRUE(near(pixel_at(img, 4, 27), {0, 0, 255, 255}, 12)) << "bottom-left, orientation " << n;
        EXPECT_TRUE(near(pixel_at(img, 43, 27), {255, 255, 255, 255}, 12)) << "bottom-right, orientation " << n;
    }
}

TEST(Opening, RefusalsAreUserErrors) {
    // IMAGE_EXTRA_FORMATS is global state shared by tests. Clearing it makes the HEIC and AVIF
    // refusals hold whatever decoders are installed.
    IMAGE_EXTRA_FORMATS = ExtraImageFormats{};
    // HEIC and AVIF names are refused whatever the bytes, and an upper-case extension counts too.
    EXPECT_THROW(open_image_from_bytes(QByteArray("x"), QStringLiteral("a.HEIC")), UserError);
    EXPECT_THROW(open_image_from_bytes(QByteArray("x"), QStringLiteral("a.avif")), UserError);
    EXPECT_THROW(open_image_from_bytes(QByteArray(), QStringLiteral("a.png")), UserError);
    EXPECT_THROW(open_image_from_bytes(QByteArray("not a picture at all"), QStringLiteral("a.png")), UserError);
    QFile f(data_path("orient-6.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray jpg = f.readAll();
    EXPECT_THROW(open_image(QStringLiteral("/nonexistent/photo.jpg")), UserError);
    // The reasons are Persian, one line each (the library's own English text is not passed on).
    for (const QByteArray& bytes : {jpg.left(jpg.size() / 2), QByteArray("not a picture at all")}) {
        try {
            open_image_from_bytes(bytes, QStringLiteral("cut.jpg"));
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            // The text before the first ": " can carry the file name, which has Latin letters;
            // only the reason after it must be free of them.
            EXPECT_FALSE(
                e.message().section(QStringLiteral(": "), 1).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1Char('\n')));
        }
    }
    // A named pipe is refused at once instead of waiting for a writer for ever.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    // mkfifo makes a named pipe with no writer, and opening it for reading would block. Both the
    // full open and the size probe must refuse it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(open_image(fifo), UserError);
    EXPECT_THROW(upright_size(fifo), UserError);

    // A header claiming 20000 × 20000 pixels is refused before decoding.
    QByteArray ihdr = be32(20000) + be32(20000) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // IHDR holds width and height 20000 each, bit depth 8, colour type 2 (RGB), and zero
    // compression, filter and interlace. The IDAT is a few-byte zlib stream, so the file is tiny
    // while its header claims 400 megapixels.
    const QByteArray bomb = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
                            png_chunk("IDAT", QByteArray::fromHex("789c63000000010001")) + png_chunk("IEND", {});
    try {
        open_image_from_bytes(bomb, QStringLiteral("bomb.png"));
        FAIL() << "no error";
    } catch (const UserError& e) {
        // The message names megapixels, the size limit, rather than a decoding problem.
        EXPECT_TRUE(e.message().contains(QStringLiteral("مگاپیکسل")));
    }
}

TEST(Opening, MislabelledFileOpensByContent) {
    const QByteArray png = encode_image(solid(5, 4, {1, 2, 3, 255}), QStringLiteral("PNG"));
    // The .jpg name is wrong: the bytes are PNG, and the loader goes by content.
    const Image img = open_image_from_bytes(png, QStringLiteral("really-a-png.jpg"));
    EXPECT_EQ(img.width(), 5);
}

TEST(Metadata, ExifKeptOnlyWhenAskedAndNeverTurnsThePictureAgain) {
    QTemporaryDir dir;
    const QString src = data_path("orient-6.jpg");
    // orient-6 is stored turned; open_image turns it upright to 48 wide.
    const Image upright = open_image(src);
    for (const char* fmt : {"JPG", "WEBP", "TIFF"}) {
        // The arguments after the format are quality 90, keep EXIF, and the source to copy it
        // from. Reopening the result must still give 48 wide, so the copied orientation does not
        // turn the pixels a second time.
        const QString kept = save_image(upright, dir.filePath(QStringLiteral("k.") + QLatin1String(fmt)),
                                        QLatin1String(fmt), 90, true, src);
        const Image again = open_image(kept);
        EXPECT_EQ(again.width(), 48) << fmt; // not turned a second time
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("Exif") || QLatin1String(fmt) == QLatin1String("TIFF")) << fmt;
        // (TIFF carries EXIF as directories, not as a block: see the next test.)
        const QByteArray plain = encode_image(upright, QLatin1String(fmt), 90, false, src);
        EXPECT_FALSE(plain.contains("Exif")) << fmt;
    }
}

// A camera's fields reach every format that keeps EXIF, TIFF included, as ImageMagick reads them back.
TEST(Metadata, CameraFieldsSurviveInJpegWebpAndTiff) {
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("camera.jpg"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first list holds main-directory tags: make 0x010F, model 0x0110, and orientation 0x0112
    // = 6. The second holds EXIF sub-directory tags: exposure time 0x829A = 1/60, ISO 0x8827 =
    // 200, and the original date 0x9003.
    f.write(with_exif_segment(
        encode_image(noise(24, 16), QStringLiteral("JPG")),
        exif_block(
            {exif_ascii(0x010F, "Tavindo"), exif_ascii(0x0110, "TestCam 7"), exif_short(0x0112, 6)},
            {exif_rational(0x829A, 1, 60), exif_short(0x8827, 200), exif_ascii(0x9003, "2024:03:20 10:11:12")})));
    f.close();
    const Image upright = open_image(src);
    // Orientation 6 turns the 24 × 16 source, so upright it is 16 wide.
    ASSERT_EQ(upright.width(), 16); // turned by its orientation
    for (const char* fmt : {"JPG", "WEBP", "TIFF"}) {
        const QString out = save_image(upright, dir.filePath(QStringLiteral("kept.") + QLatin1String(fmt)),
                                       QLatin1String(fmt), 90, true, src);
        QProcess p;
        p.start(identify, {QStringLiteral("-verbose"), out});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString got = QString::fromUtf8(p.readAllStandardOutput());
        // ImageMagick names and formats the fields a little differently per format (1/60 or 0.0166667).
        EXPECT_TRUE(got.contains(QStringLiteral("TestCam 7"))) << fmt;
        EXPECT_TRUE(got.contains(QStringLiteral("DateTimeOriginal: 2024:03:20 10:11:12"))) << fmt;
        EXPECT_TRUE(got.contains(QStringLiteral("ExposureTime: 1/60")) ||
                    got.contains(QStringLiteral("ExposureTime: 0.0166667")))
            << fmt;
        EXPECT_EQ(open_image(out).width(), 16) << fmt; // never turned again
    }
}

TEST(Metadata, ASourceWithoutExifGetsNone) {
    // "Keep EXIF" copies the source's block when it has one; nothing is made up for a source without.
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("plain.jpg"));
    save_image(noise(20, 10), src, QStringLiteral("JPG"));
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    // Keep EXIF is on, but src has no block, so none may appear. When identify is installed, it
    // must also list no EXIF field.
    for (const char* fmt : {"JPG", "WEBP"}) {
        const QString out = save_image(open_image(src), dir.filePath(QStringLiteral("out.") + QLatin1String(fmt)),
                                       QLatin1String(fmt), 90, true, src);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("Exif")) << fmt;
        if (!identify.isEmpty()) {
            QProcess p;
            p.start(identify, {QStringLiteral("-format"), QStringLiteral("%[EXIF:*]"), out});
            p.waitForFinished(30000);
            EXPECT_TRUE(p.readAllStandardOutput().trimmed().isEmpty()) << fmt;
        }
    }
}

TEST(Output, InputStemsFollowTheExtensionRule) {
    // The last extension is removed unless the only dot leads the name: .profile stays whole,
    // while .hidden.png loses .png. Upper-case extensions and Persian names follow the same rule.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/photo.jpg", "photo"},     {"/p/a.b.png", "a.b"}, {"/p/.profile", ".profile"},
        {"/p/.hidden.png", ".hidden"}, {"/p/notes", "notes"}, {"/p/سفر.JPEG", "سفر"},
    };
    for (const auto& [path, stem] : cases)
        EXPECT_EQ(input_stem(QString::fromUtf8(path)), QString::fromUtf8(stem)) << path;
    // A leading-dot name keeps its letters in the result instead of becoming "untitled".
    QTemporaryDir dir;
    // output_path_for drops the leading dot, so .profile becomes profile.jpg.
    EXPECT_EQ(QFileInfo(output_path_for(dir.path(), input_stem(QStringLiteral("/p/.profile")), QString(),
                                        QStringLiteral(".jpg")))
                  .fileName(),
              QStringLiteral("profile.jpg"));
}

TEST(Formats, SameFormatRuleAndFilter) {
    // JPEG and JPG share one key and tif maps to TIFF. An extension without its own writer (heic)
    // and a name with no extension both fall back to JPG.
    const std::pair<const char*, const char*> cases[] = {
        {"a.JPEG", "JPG"},  {"a.jpg", "JPG"}, {"a.tif", "TIFF"}, {"a.TIFF", "TIFF"}, {"a.png", "PNG"},
        {"a.webp", "WEBP"}, {"a.gif", "GIF"}, {"a.bmp", "BMP"},  {"a.heic", "JPG"},  {"noext", "JPG"},
    };
    for (auto [path, key] : cases)
        EXPECT_EQ(same_format_key(QLatin1String(path)), QLatin1String(key)) << path;
    // The first field adds heic and heif, and the second adds avif, to the filter and the suffix
    // list. The seven base suffixes (png jpg jpeg bmp tif tiff webp) come first, so mid(7) starts
    // at gif.
    IMAGE_EXTRA_FORMATS = ExtraImageFormats{true, false};
    EXPECT_TRUE(image_file_filter().contains(QStringLiteral("*.gif *.heic *.heif);;")));
    EXPECT_EQ(image_file_suffixes().mid(7), (QStringList{"gif", "heic", "heif"}));
    IMAGE_EXTRA_FORMATS = ExtraImageFormats{false, true};
    EXPECT_EQ(image_file_suffixes().mid(7), (QStringList{"gif", "avif"}));
    // Reset, since this global outlives the test; the filter returns to the base list.
    IMAGE_EXTRA_FORMATS = ExtraImageFormats{};
    EXPECT_FALSE(image_file_filter().contains(QStringLiteral("heic")));
    EXPECT_EQ(image_file_filter(),
              QStringLiteral("تصاویر (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.gif);;همه فایل\u200cها (*)"));
}

TEST(Output, TypedSuffixesStayInTheOutputFolder) {
    QTemporaryDir dir;
    // A typed suffix with /.. steps cannot lead out of the output folder, and neither can a stem
    // of .. (next).
    const QString a =
        output_path_for(dir.path(), QStringLiteral("photo"), QStringLiteral("/../../evil"), QStringLiteral(".jpg"));
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    const QString b = output_path_for(dir.path(), QStringLiteral(".."), QString(), QStringLiteral(".png"));
    EXPECT_EQ(QFileInfo(b).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

TEST(ConvertToJpg, NeverOverwritesAndFlattensOnWhite) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("photo.png"));
    // A fully transparent 40 × 20 PNG. Padding to 1:1 gives 40 × 40, and the centre, inside the
    // picture, flattens to white because JPEG has no alpha.
    save_image(solid(40, 20, {0, 0, 0, 0}, 4), src, QStringLiteral("PNG"));
    ImageConvertOptions o;
    o.aspect_ratio = qMakePair(1, 1);
    o.aspect_mode = QStringLiteral("pad");
    const QString first = convert_to_jpg(src, dir.path(), o);
    // The second call finds photo.jpg and takes photo (1).jpg.
    const QString second = convert_to_jpg(src, dir.path(), o);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("photo (1).jpg"));
    const Image out = open_image(first);
    EXPECT_EQ(out.width(), 40);
    EXPECT_EQ(out.height(), 40);
    EXPECT_TRUE(near(pixel_at(out, 20, 20), {255, 255, 255, 255}, 2));
    // A manual crop box of left 0, top 0, right 10, bottom 5 gives an output 10 wide.
    o.manual_crop_box = QList<int>{0, 0, 10, 5};
    EXPECT_EQ(open_image(convert_to_jpg(src, dir.path(), o)).width(), 10);
}

TEST(ConvertOptions, DictRoundTripIsDefensive) {
    ImageConvertOptions o;
    o.aspect_ratio = qMakePair(4, 5);
    o.aspect_mode = QStringLiteral("blur");
    o.manual_crop_box = QList<int>{1, 2, 3, 4};
    o.pad_bg_color = Rgb{1, 2, 3};
    // Options rebuilt from the dict must produce the same dict again.
    const ImageConvertOptions back = ImageConvertOptions::from_dict(o.to_dict());
    EXPECT_EQ(back.to_dict(), o.to_dict());
    // Values of the wrong type are not coerced: the string "x" leaves no ratio, and the string "9"
    // leaves the quality at 95.
    const auto junk = ImageConvertOptions::from_dict(ordered_json::parse(R"({"aspect_ratio":"x","quality":"9"})"));
    EXPECT_FALSE(junk.aspect_ratio.has_value());
    EXPECT_EQ(junk.quality, 95);
}

TEST(Modes, CmykAnd16BitBecomeSrgb8WhereTheWriterNeedsIt) {
    // As the checks below read them, cmyk.tif is red at (1, 4) and black at (6, 4), and rgba16.png
    // is 16-bit RGBA, red at (1, 1) and transparent at (6, 6).
    const Image cmyk = open_image(data_path("cmyk.tif"));
    EXPECT_EQ(cmyk.mode(), PixelMode::Cmyk);
    const Image deep = open_image(data_path("rgba16.png"));
    EXPECT_FALSE(deep.is_8bit());
    EXPECT_TRUE(deep.has_alpha());
    // Each of these writers must turn CMYK and 16-bit into 8-bit, non-CMYK output, checked by
    // decoding every result again.
    for (const char* fmt : {"PNG", "WEBP", "GIF", "BMP", "JPG"}) {
        const Image c = open_image_from_bytes(encode_image(cmyk, QLatin1String(fmt)), QStringLiteral("c"));
        EXPECT_TRUE(c.is_8bit()) << fmt;
        EXPECT_NE(c.mode(), PixelMode::Cmyk) << fmt;
        const auto red = pixel_at(c, 1, 4), black = pixel_at(c, 6, 4);
        EXPECT_GT(red[0], 180) << fmt;
        EXPECT_LT(red[1], 80) << fmt;
        // Black may shift in conversion, so only a dark sum under 200 is asked for.
        EXPECT_LT(black[0] + black[1] + black[2], 200) << fmt;

        const Image d = open_image_from_bytes(encode_image(deep, QLatin1String(fmt)), QStringLiteral("d"));
        EXPECT_TRUE(d.is_8bit()) << fmt;
        EXPECT_TRUE(near(pixel_at(d, 1, 1), {255, 0, 0, 255}, 2)) << fmt;
        const bool keeps_alpha =
            QLatin1String(fmt) != QLatin1String("BMP") && QLatin1String(fmt) != QLatin1String("JPG");
        // Transparent stays transparent where the format holds alpha, and becomes white (never black) otherwise.
        if (keeps_alpha)
            EXPECT_EQ(pixel_at(d, 6, 6)[3], 0) << fmt;
        else
            EXPECT_TRUE(near(pixel_at(d, 6, 6), {255, 255, 255, 255}, 2)) << fmt;
    }
    // TIFF keeps the picture's own mode.
    EXPECT_EQ(open_image_from_bytes(encode_image(cmyk, QStringLiteral("TIFF")), QStringLiteral("t")).mode(),
              PixelMode::Cmyk);
}

TEST(Modes, PadAndBlurOn16BitAndCmyk) {
    for (const char* name : {"rgba16.png", "cmyk.tif"}) {
        const Image src = open_image(data_path(name));
        for (const char* mode : {"crop", "pad", "blur"}) {
            // Crop, pad and blur at 2:1, each followed by flatten_to_rgb, must give 8-bit RGB from
            // either source.
            const Image out = flatten_to_rgb(apply_aspect_ratio(src, {2, 1}, QLatin1String(mode)));
            EXPECT_TRUE(out.is_8bit()) << name << mode;
            EXPECT_EQ(out.mode(), PixelMode::Rgb) << name << mode;
        }
    }
}

TEST(Opening, ShrinkOnLoadKeepsTwiceTheTarget) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    save_image(noise(1600, 1200), path, QStringLiteral("JPG"), 80);
    EXPECT_EQ(upright_size(path), (QPair<int, int>{1600, 1200}));
    // 200 × 150 fits into 1600 × 1200 eight times over, yet the result is shrunk only by 4, to 400
    // × 300, twice the target.
    const Image quarter = open_image_for_size(path, 200, 150);
    EXPECT_EQ(quarter.width(), 400);
    EXPECT_EQ(quarter.height(), 300);
    // Shrinking by 2 would give 800, less than 2 × 1000, so the full 1600 comes back.
    EXPECT_EQ(open_image_for_size(path, 1000, 750).width(), 1600); // less than 2× room: full size
    EXPECT_EQ(upright_size(data_path("orient-6.jpg")), (QPair<int, int>{48, 32}));
    EXPECT_EQ(open_image_for_size(data_path("orient-6.jpg"), 20, 20).width(), 48); // too little room
    // The size asked for is upright. 6 × 4 against 48 × 32 allows a shrink by 4, and the turned
    // result is 12 × 8, twice the request.
    const Image turned = open_image_for_size(data_path("orient-6.jpg"), 6, 4);     // stored 32×48, shrunk by 4
    EXPECT_EQ(turned.width(), 12);
    EXPECT_EQ(turned.height(), 8);
}

TEST(Opening, HeicThroughLibvipsWhenTheDecoderIsThere) {
    // register_extra_image_formats sets IMAGE_EXTRA_FORMATS; without an HEVC decoder in libheif,
    // the heif flag stays off and the test is skipped.
    register_extra_image_formats();
    if (!IMAGE_EXTRA_FORMATS.heif)
        GTEST_SKIP() << "no HEVC decoder in this libheif";
    const Image img = open_image(data_path("upright.heic"));
    EXPECT_EQ(img.width(), 48);
    EXPECT_EQ(img.height(), 32);
    // A tolerance of 40 allows for lossy HEVC.
    EXPECT_TRUE(near(pixel_at(img, 4, 4), {255, 0, 0, 255}, 40));
    EXPECT_TRUE(near(pixel_at(img, 43, 27), {255, 255, 255, 255}, 40));
    // With the flag cleared, the same file is refused although the decoder exists. The global is
    // also left reset for later tests.
    IMAGE_EXTRA_FORMATS = ExtraImageFormats{};
    EXPECT_THROW(open_image(data_path("upright.heic")), UserError);
}

TEST(AspectPixels, HugeZoomComputesOnlyTheVisiblePart) {
    const Image src = noise(1200, 900);
    // Zoom 4000 % makes a 48000 × 36000 foreground. The result still holds exactly 1200 × 1200 × 3
    // bytes of RGB, the frame alone.
    const Image out = flatten_to_rgb(apply_aspect_ratio(src, {1, 1}, QStringLiteral("pad"), 50, 4000));
    EXPECT_EQ(out.width(), 1200); // a 48000×36000 foreground, of which one 1200×1200 window is drawn
    EXPECT_EQ(out.height(), 1200);
    EXPECT_EQ(out.pixels().size(), 1200 * 1200 * 3);
    // Zoom 1000000 would make a foreground far past the size limit, and it is refused with a
    // UserError.
    EXPECT_THROW(_scale_foreground(src, 1000000), UserError);
}
