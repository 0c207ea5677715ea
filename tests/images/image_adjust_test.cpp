// The adjustment pipeline: neutral steps, tone, lookup tables, blends and the vignette levels.
#include "images/image_adjust.h"
#include "images/image_ops.h"
#include "tests/images/image_test_util.h"

#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {
AdjustPreset with(std::function<void(AdjustPreset&)> change) {
    AdjustPreset p = ADJUST_PRESETS().first();
    change(p);
    return p;
}
} // namespace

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

TEST(AdjustPipeline, NeutralPresetOnlyDropsAlpha) {
    const Image src = noise(17, 9);
    EXPECT_EQ(apply_adjustments(src, ADJUST_PRESETS().first()).pixels(), src.pixels());
    const Image rgba = solid(4, 4, {10, 20, 30, 0}, 4);
    const Image out = apply_adjustments(rgba, ADJUST_PRESETS().first());
    EXPECT_EQ(out.mode(), PixelMode::Rgb);
    EXPECT_EQ(pixel_at(out, 1, 1), (std::array<int, 4>{10, 20, 30, 255})); // dropped, not flattened
}

TEST(AdjustPipeline, SinglePixelSteps) {
    struct Case {
        const char* what;
        AdjustPreset preset;
        std::array<int, 4> in, out;
    };
    const Case cases[] = {
        {"brightness 1.12", with([](auto& p) { p.brightness = 1.12; }), {100, 150, 200, 255}, {112, 168, 224, 255}},
        {"brightness 0.5 truncates", with([](auto& p) { p.brightness = 0.5; }), {255, 3, 1, 255}, {127, 1, 0, 255}},
        {"brightness clamps", with([](auto& p) { p.brightness = 2.0; }), {200, 100, 0, 255}, {255, 200, 0, 255}},
        // Luma of (100, 150, 200) = 140.75 → 141.
        {"grayscale", with([](auto& p) { p.grayscale = true; }), {100, 150, 200, 255}, {141, 141, 141, 255}},
        {"grayscale wins over sepia",
         with([](auto& p) {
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
        const Image out = apply_adjustments(solid(8, 8, c.in), c.preset);
        EXPECT_EQ(pixel_at(out, 4, 4), c.out) << c.what;
    }
}

TEST(AdjustPipeline, LookupTables) {
    const auto warm = _channel_lut(1 + 0.28 * 0.28);
    EXPECT_EQ(warm[100], 108); // 107.84
    EXPECT_EQ(warm[250], 255);
    EXPECT_EQ(_channel_lut(0.5)[5], 2); // 2.5 → 2
    EXPECT_EQ(_channel_lut(0.5)[7], 4); // 3.5 → 4
    EXPECT_EQ(_gamma_lut(0.01), _gamma_lut(0.05));
    EXPECT_EQ(_gamma_lut(1.0)[77], 77);
    EXPECT_GT(_gamma_lut(2.0)[64], 64);
    EXPECT_LT(_gamma_lut(0.5)[64], 64);
    EXPECT_EQ(_gamma_lut(0.5)[255], 255);
}

TEST(AdjustPipeline, SharpnessLeavesFlatAreasAndBorders) {
    const Image flat = solid(10, 10, {80, 90, 100, 255});
    const AdjustPreset sharp = with([](auto& p) { p.sharpness = 1.8; });
    EXPECT_EQ(apply_adjustments(flat, sharp).pixels(), flat.pixels());
    const Image src = noise(12, 12);
    const Image out = apply_adjustments(src, sharp);
    EXPECT_EQ(pixel_at(out, 0, 5), pixel_at(src, 0, 5));
    EXPECT_EQ(pixel_at(out, 11, 11), pixel_at(src, 11, 11));
    EXPECT_NE(out.pixels(), src.pixels());
}

TEST(Vignette, LevelsFollowTheEllipses) {
    const QList<int> a = _radial_mask_levels(0.22);
    EXPECT_EQ(a[48], 199);
    EXPECT_EQ(_radial_mask_levels(0.3)[48], 178); // 178.5 → 178
    EXPECT_EQ(_radial_mask_levels(1.7)[48], 0);   // above 1 acts as 1
    EXPECT_EQ(_radial_mask_levels(0.22)[1], 254);
    for (int i = 2; i <= 48; ++i)
        EXPECT_LE(a[i], a[i - 1]);
}

TEST(Vignette, DarkensTheCornersMoreThanTheCentre) {
    const Image white = solid(200, 160, {255, 255, 255, 255});
    const Image out = apply_adjustments(white, with([](auto& p) { p.vignette = 1.0; }));
    const int centre = pixel_at(out, 100, 80)[0], edge = pixel_at(out, 100, 1)[0], corner = pixel_at(out, 1, 1)[0];
    EXPECT_GE(centre, 250);
    EXPECT_LT(edge, centre);
    EXPECT_LT(corner, edge);
}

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
