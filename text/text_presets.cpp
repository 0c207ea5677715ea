/*
 * Builds the fixed presets from TextCleanOptions: all_options switches every flag one way, and
 * each preset edits a few flags from there. "standard" uses the struct's defaults.
 */
#include "text/text_presets.h"

namespace tavindo {

namespace {

constexpr TextCleanOptions all_options(bool on) {
    TextCleanOptions o;
    o.remove_links = o.remove_hyperlinks = o.remove_html_tags = on;
    o.arabic_to_persian = o.fix_yeh_kaf = o.remove_diacritics = o.remove_emoji = on;
    o.convert_digits = o.latinize_digits = on;
    o.fix_zwnj = o.remove_zwnj = o.collapse_spaces = o.fix_punctuation_spacing = on;
    o.unify_quotes = o.unify_brackets = on;
    o.collapse_blank_lines = o.trim_lines = on;
    return o;
}

constexpr TextCleanOptions full_cleanup() {
    TextCleanOptions o = all_options(true);
    // Full cleanup turns on every pass except deleting ZWNJ and turning digits into ASCII.
    o.remove_zwnj = false;
    o.latinize_digits = false;
    return o;
}

constexpr TextCleanOptions hyperlinks_only() {
    TextCleanOptions o = all_options(false);
    o.remove_hyperlinks = true;
    o.remove_html_tags = true;
    return o;
}

constexpr TextCleanOptions persian_digits_only() {
    TextCleanOptions o = all_options(false);
    o.convert_digits = true;
    return o;
}

} // namespace

// The array order is the chip order, and find_text_clean_preset returns pointers into this static
// array.
const std::array<TextCleanPreset, 5> TEXT_CLEAN_PRESETS = {{
    {"standard", "استاندارد", TextCleanOptions()},
    {"full", "پاکسازی کامل", full_cleanup()},
    {"hyperlinks", "حذف هایپرلینک", hyperlinks_only()},
    {"persian_digits", "فقط اعداد فارسی", persian_digits_only()},
    {"none", "هیچکدام", all_options(false)},
}};

const TextCleanPreset* find_text_clean_preset(const QString& key) {
    for (const TextCleanPreset& preset : TEXT_CLEAN_PRESETS) {
        // Exact, case-sensitive comparison with the ASCII key. Keys are searched in order, and an
        // unknown key gives nullptr.
        if (key == QLatin1String(preset.key))
            return &preset;
    }
    return nullptr;
}

} // namespace tavindo
