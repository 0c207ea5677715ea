// The adjustment pipeline: neutral steps, tone, lookup tables, blends and the vignette levels.
#include "images/image_adjust.h"
#include "images/image_ops.h"
#include "tests/images/image_test_util.h"

#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {
// Copies the first, neutral preset and applies the lambda's changes, so each case measures one
// step on its own; the table entry itself is never touched.
AdjustPreset with(std::function<void(AdjustPreset&)> change) {
    AdjustPreset p = ADJUST_PRESETS().first();
    change(p);
    return p;
}
} // namespace

// Index 7 is the sepia preset. Changing the copy that the lookup by name returns leaves the
// table's vignette at 0.28, so lookups hand out copies. The dict round trip must give back an
// equal preset.
TEST(AdjustPresets, TableOrderAndCopies) {
    ASSERT_EQ(ADJUST_PRESETS().size(), 11);
    EXPECT_EQ(ADJUST_PRESETS()[0].name, QStringLiteral("اصلی (بدون تغییر)"));
    EXPECT_EQ(ADJUST_PRESETS()[3].name, QStringLiteral("رنگ\u200cهای زنده"));
    EXPECT_EQ(ADJUST_PRESETS()[6].name, QStringLiteral("سیاه\u200cوسفید کلاسیک"));
    EXPECT_EQ(ADJUST_PRESETS()[10].name, QStringLiteral("کم\u200cنور (شب)"));
    AdjustPreset copy = adjust_preset_named(QStringLiteral("سپیا (قدیمی)"));
    EXPECT_TRUE(copy.sepia);
    EXPECT_DOUBLE_EQ(copy.vignette, 0.28);
    copy.vignette = 0.9;
    EXPECT_DOUBLE_EQ(ADJUST_PRESETS()[7].vignette, 0.28);
    EXPECT_EQ(AdjustPreset::from_dict(copy.to_dict()), copy);
}

// Noise covers many sample values, and the neutral preset must return all of them unchanged. A
// fully transparent RGBA pixel keeps its colour under alpha 0 instead of being flattened.
TEST(AdjustPipeline, NeutralPresetKeepsColoursAndTransparency) {
    const Image src = noise(17, 9);
    EXPECT_EQ(apply_adjustments(src, ADJUST_PRESETS().first()).pixels(), src.pixels());
    const Image rgba = solid(4, 4, {10, 20, 30, 0}, 4);
    const Image out = apply_adjustments(rgba, ADJUST_PRESETS().first());
    EXPECT_EQ(out.mode(), PixelMode::Rgba);
    EXPECT_EQ(pixel_at(out, 1, 1), (std::array<int, 4>{10, 20, 30, 0})); // colours not flattened, alpha kept
}

TEST(AdjustPipeline, EveryPresetKeepsTheAlphaOfEachPixel) {
    // Half transparent, a quarter half-transparent, the rest opaque; grey with alpha too.
    QByteArray px(12 * 8 * 4, Qt::Uninitialized);
    // The picture is 12 wide, so i % 12 is the column: columns 0–5 have alpha 0, 6–8 have 128, and
    // 9–11 have 255, while the colours change from pixel to pixel.
    for (int i = 0; i < 12 * 8; ++i) {
        px[4 * i] = char(40 + i), px[4 * i + 1] = char(200 - i), px[4 * i + 2] = char(90);
        px[4 * i + 3] = char(i % 12 < 6 ? 0 : (i % 12 < 9 ? 128 : 255));
    }
    const Image rgba = Image::from_pixels(px, 12, 8, 4);
    for (const AdjustPreset& preset : ADJUST_PRESETS()) {
        const Image out = apply_adjustments(rgba, preset);
        ASSERT_EQ(out.mode(), PixelMode::Rgba) << preset.name.toStdString();
        const QByteArray got = out.pixels();
        // Each alpha byte must come back exactly, under every one of the eleven presets.
        for (int i = 0; i < 12 * 8; ++i)
            ASSERT_EQ(got[4 * i + 3], px[4 * i + 3]) << preset.name.toStdString() << " pixel " << i;
    }
    // A 3 × 2 grey-plus-alpha picture: pixel (2, 1) is index 5 with alpha 5 × 40 = 200. The output
    // is widened to RGBA with that alpha intact.
    QByteArray grey(6 * 2, Qt::Uninitialized);
    for (int i = 0; i < 6; ++i)
        grey[2 * i] = char(100), grey[2 * i + 1] = char(i * 40);
    const Image out = apply_adjustments(Image::from_pixels(grey, 3, 2, 2), ADJUST_PRESETS()[1]);
    ASSERT_EQ(out.mode(), PixelMode::Rgba);
    EXPECT_EQ(pixel_at(out, 2, 1)[3], 200);
}

// Sharpness by its definition, on a 5 × 4 picture: D = the 3 × 3 smoothing (1 1 1 / 1 5 1 / 1 1 1) / 13 of the
// unsharpened neighbours, rounded; the pixel becomes D + f × (P − D) cut toward zero and clamped; borders keep
// their values. The expected samples of the six inner pixels were worked out from that definition alone.
TEST(AdjustPipeline, SharpnessFollowsItsDefinition) {
    const int W = 5, H = 4;
    QByteArray px(W * H * 3, Qt::Uninitialized);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            char* c = px.data() + 3 * (y * W + x);
            c[0] = char((x * 53 + y * 97) % 256);
            c[1] = char((x * x * 31 + y * 17 + 40) % 256);
            // The + 256 and second % 256 keep the sample in 0..255, because 255 − (x × 71 + y² ×
            // 29) goes negative and C++ % keeps the sign of the dividend.
            c[2] = char(((255 - (x * 71 + y * y * 29)) % 256 + 256) % 256);
        }
    const Image src = Image::from_pixels(px, W, H, 3);
    using Px = std::array<int, 3>;
    const std::pair<double, std::array<Px, 6>> cases[] = {
        {3.0, {{{190, 60, 143}, {255, 255, 32}, {0, 52, 0}, {255, 77, 0}, {0, 255, 255}, {57, 69, 248}}}},
        {1.8, {{{166, 76, 150}, {250, 217, 63}, {0, 68, 0}, {255, 93, 16}, {0, 234, 255}, {81, 85, 208}}}},
    };
    // The six expected pixels are the inner ones, x 1–3 on rows 1 and 2, which k walks in row
    // order. Factor 3.0 drives many samples to the 0 and 255 limits; factor 1.8 drives fewer.
    for (const auto& [factor, expected] : cases) {
        const Image out = apply_adjustments(src, with([f = factor](auto& p) { p.sharpness = f; }));
        int k = 0;
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x, ++k) {
                const auto got = pixel_at(out, x, y);
                EXPECT_EQ((Px{got[0], got[1], got[2]}), expected[size_t(k)])
                    << "sharpness " << factor << " at " << x << "," << y;
            }
        for (int x = 0; x < W; ++x) // borders unchanged
            EXPECT_EQ(pixel_at(out, x, 0), pixel_at(src, x, 0));
    }
}

TEST(AdjustPipeline, SinglePixelSteps) {
    struct Case {
        const char* what;
        AdjustPreset preset;
        std::array<int, 4> in, out;
    };
    // Brightness multiplies and cuts toward zero: 255 × 0.5 = 127.5 → 127 and 3 × 0.5 = 1.5 → 1.
    // At 2.0, 200 → 400 is clamped to 255.
    const Case cases[] = {
        {"brightness 1.12", with([](auto& p) { p.brightness = 1.12; }), {100, 150, 200, 255}, {112, 168, 224, 255}},
        {"brightness 0.5 truncates", with([](auto& p) { p.brightness = 0.5; }), {255, 3, 1, 255}, {127, 1, 0, 255}},
        {"brightness clamps", with([](auto& p) { p.brightness = 2.0; }), {200, 100, 0, 255}, {255, 200, 0, 255}},
        // Luma of (100, 150, 200) = 140.75 → 141.
        {"grayscale", with([](auto& p) { p.grayscale = true; }), {100, 150, 200, 255}, {141, 141, 141, 255}},
        {"grayscale wins over sepia",
         with([](auto& p) {
             // Grayscale takes precedence: with sepia on and saturation doubled, the result is
             // still the plain luma 141.
             p.grayscale = p.sepia = true;
             p.saturation = 2.0;
         }),
         {100, 150, 200, 255},
         {141, 141, 141, 255}},
        // Sepia: dark + floor(141 × (light − dark) / 255).
        {"sepia", with([](auto& p) { p.sepia = true; }), {100, 150, 200, 255}, {157, 140, 113, 255}},
        {"temperature 28", with([](auto& p) { p.temperature = 28; }), {100, 100, 100, 255}, {108, 101, 92, 255}},
        {"temperature 150 acts as 100",
         with([](auto& p) { p.temperature = 150; }),
         {100, 100, 100, 255},
         {128, 105, 72, 255}},
        {"contrast on one colour", with([](auto& p) { p.contrast = 1.5; }), {90, 90, 90, 255}, {90, 90, 90, 255}},
        {"saturation 0", with([](auto& p) { p.saturation = 0.0; }), {100, 150, 200, 255}, {141, 141, 141, 255}},
        {"vignette 0 keeps", with([](auto& p) { p.vignette = 0.0; }), {5, 6, 7, 255}, {5, 6, 7, 255}},
    };
    for (const Case& c : cases) {
        // A solid 8 × 8 picture has no edges to sharpen, and (4, 4) is its centre. Contrast 1.5
        // leaves a single colour at 90, which a stretch about a fixed mid grey of 128 would not.
        // Saturation 0 lands on the same luma, 141, as grayscale.
        const Image out = apply_adjustments(solid(8, 8, c.in), c.preset);
        EXPECT_EQ(pixel_at(out, 4, 4), c.out) << c.what;
    }
}

TEST(AdjustPipeline, LookupTables) {
    // 1 + 0.28 × 0.28 = 1.0784: 100 × 1.0784 = 107.84 → 108, the red value of the temperature-28
    // case. 250 × 1.0784 = 269.6 is clamped to 255.
    const auto warm = _channel_lut(1 + 0.28 * 0.28);
    EXPECT_EQ(warm[100], 108); // 107.84
    EXPECT_EQ(warm[250], 255);
    // Halves go to the even neighbour: 2.5 → 2 but 3.5 → 4.
    EXPECT_EQ(_channel_lut(0.5)[5], 2); // 2.5 → 2
    EXPECT_EQ(_channel_lut(0.5)[7], 4); // 3.5 → 4
    // A gamma of 0.01 gives the same table as 0.05.
    EXPECT_EQ(_gamma_lut(0.01), _gamma_lut(0.05));
    // Gamma 1 is the identity, gamma 2 lifts a midtone, gamma 0.5 lowers it, and 255 stays 255.
    EXPECT_EQ(_gamma_lut(1.0)[77], 77);
    EXPECT_GT(_gamma_lut(2.0)[64], 64);
    EXPECT_LT(_gamma_lut(0.5)[64], 64);
    EXPECT_EQ(_gamma_lut(0.5)[255], 255);
}

TEST(AdjustPipeline, SharpnessLeavesFlatAreasAndBorders) {
    const Image flat = solid(10, 10, {80, 90, 100, 255});
    const AdjustPreset sharp = with([](auto& p) { p.sharpness = 1.8; });
    // A flat area equals its own smoothing, so D = P and D + f × (P − D) leaves every pixel as it
    // was.
    EXPECT_EQ(apply_adjustments(flat, sharp).pixels(), flat.pixels());
    const Image src = noise(12, 12);
    const Image out = apply_adjustments(src, sharp);
    // (0, 5) on the left edge and (11, 11) in the corner are borders of the 12 × 12 picture and
    // keep their samples, while inner noise pixels do change.
    EXPECT_EQ(pixel_at(out, 0, 5), pixel_at(src, 0, 5));
    EXPECT_EQ(pixel_at(out, 11, 11), pixel_at(src, 11, 11));
    EXPECT_NE(out.pixels(), src.pixels());
}

TEST(Vignette, LevelsFollowTheEllipses) {
    const QList<int> a = _radial_mask_levels(0.22);
    // Index 48 equals 255 × (1 − strength), rounded: 255 × 0.78 = 198.9 → 199, and 255 × 0.7 =
    // 178.5 → 178, the even neighbour. A strength of 1.7 is taken as 1, giving 0.
    EXPECT_EQ(a[48], 199);
    EXPECT_EQ(_radial_mask_levels(0.3)[48], 178); // 178.5 → 178
    EXPECT_EQ(_radial_mask_levels(1.7)[48], 0);   // above 1 acts as 1
    EXPECT_EQ(_radial_mask_levels(0.22)[1], 254);
    // From index 1 to 48 the levels never rise: each is at most the one before it.
    for (int i = 2; i <= 48; ++i)
        EXPECT_LE(a[i], a[i - 1]);
}

TEST(Vignette, DarkensTheCornersMoreThanTheCentre) {
    const Image white = solid(200, 160, {255, 255, 255, 255});
    const Image out = apply_adjustments(white, with([](auto& p) { p.vignette = 1.0; }));
    // On white, the mask shows directly: the centre stays at 250 or more, the middle of the top
    // edge is darker, and the corner darker still.
    const int centre = pixel_at(out, 100, 80)[0], edge = pixel_at(out, 100, 1)[0], corner = pixel_at(out, 1, 1)[0];
    EXPECT_GE(centre, 250);
    EXPECT_LT(edge, centre);
    EXPECT_LT(corner, edge);
}

// 1200 × 600 is reduced to 560 wide, keeping 2 : 1, which gives 560 × 280. The rendered preview
// frame keeps the source's size.
TEST(AdjustPreview, ReducesToTheDialogSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    save_image(noise(1200, 600), path, QStringLiteral("PNG"));
    const Image source = make_preview_source(path);
    EXPECT_EQ(source.width(), 560);
    EXPECT_EQ(source.height(), 280);
    const QImage frame = render_adjust_preview(source, ADJUST_PRESETS()[1]);
    EXPECT_EQ(frame.size(), QSize(560, 280));
}
