#pragma once
// Light and colour: the adjustment record, the eleven presets and the fixed pipeline that applies one to a
// picture, plus the pieces the live-preview dialog needs. Pure functions, safe on any thread.

#include "common/json.h"
#include "images/image.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace tavindo {

struct AdjustPreset {
    QString name;
    double brightness = 1.0;  // factor
    double contrast = 1.0;    // factor
    double saturation = 1.0;  // factor
    double sharpness = 1.0;   // factor
    double temperature = 0.0; // −100..100, positive = warmer
    double gamma = 1.0;       // above 1 brightens mid-tones
    double vignette = 0.0;    // 0..1, darkening of the edges
    bool grayscale = false;
    bool sepia = false;     // ignored when grayscale
    double soft_glow = 0.0; // 0..0.9 used, mix of a blurred copy

    ordered_json to_dict() const;
    static AdjustPreset from_dict(const ordered_json& data);
    bool operator==(const AdjustPreset& o) const;
};

// The neutral preset first, then ten ready-made ones. Users work on copies.
const QList<AdjustPreset>& ADJUST_PRESETS();
// A copy of the table entry named `name`; the neutral preset when there is none.
AdjustPreset adjust_preset_named(const QString& name);
// The name a hand-tuned preset gets in the dialog.
inline const QString MANUAL_PRESET_NAME = QStringLiteral("تنظیم دستی");

// v → clamp(round(255 × (v / 255)^(1 / max(0.05, gamma)))).
std::array<std::uint8_t, 256> _gamma_lut(double gamma);
// v → clamp(round(v × factor)).
std::array<std::uint8_t, 256> _channel_lut(double factor);
// Levels of the vignette ellipses: element i (1..steps) is the level of the ellipse with t = i / steps;
// element 0 is unused.
QList<int> _radial_mask_levels(double strength, int steps = 48);
// Greyscale mask (1 band): nested ellipses from the edge level to 255 at the centre, then blurred.
Image _radial_mask(int width, int height, double strength, int steps = 48);

// The pipeline: RGB (alpha set aside, not flattened), tone, temperature, gamma, brightness, contrast,
// saturation, sharpness, soft glow, vignette; neutral steps skipped. Returns a new RGB picture, or RGBA with
// the source's own alpha unchanged when the source has transparency (kept where the output format has it).
Image apply_adjustments(const Image& image, const AdjustPreset& preset);

// The preview source of the adjustment and crop dialogs: the picture opened upright and reduced (Lanczos)
// to at most max_side pixels per side. Throws UserError when the picture cannot be read.
Image make_preview_source(const QString& path, int max_side = 560);
// One preview frame for the dialog: apply_adjustments on the (already reduced) source, as a QImage.
QImage render_adjust_preview(const Image& preview_source, const AdjustPreset& preset);

} // namespace tavindo
