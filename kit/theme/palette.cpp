/*
 * Holds the light theme's colour values and two helpers that turn hex colours into blended hex
 * text or into CSS rgba() text for style sheets.
 */
#include "kit/theme/palette.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavindo {

// Positional initialiser: the values fill Palette's fields in declaration order, so a field added
// there shifts every later colour.
const Palette LIGHT_PALETTE = {
    "light",
    "#5A54D8", "#FFFFFF", "#E3E0FF", "#150064",
    "#5D5C72", "#FFFFFF", "#E2E0F9", "#1A1A2C",
    "#B5477F", "#FFFFFF", "#FFD8E7", "#3E0022",
    "#BA1A1A", "#FFFFFF", "#FFDAD6", "#410002",
    "#146C43", "#D3F1DF", "#05321E",
    "#8A5000", "#FFE7C2", "#2C1600",
    "#DCE8FF", "#0A2E5C",
    "#FBF8FF", "#1B1B21", "#E4E1EC", "#47464F",
    "#FFFFFF", "#F5F2FA", "#EFEDF4", "#E9E7EF", "#E3E1E9",
    "#303036", "#F3EFF7",
    "#78767F", "#C8C5D0",
    "#667EEA", "#9B6BF5",
};

QString mix(const QString& base, const QString& overlay, double ratio) {
    const double t = std::clamp(ratio, 0.0, 1.0);
    const QColor a(base), b(overlay);
    // Black to white at 0.5 gives 127.5 per channel, which rounds to 128, so the result is
    // "#808080".
    auto channel = [t](int x, int y) { return int(std::nearbyint(x + (y - x) * t)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
    return QString::fromLatin1(buf);
}

QString with_alpha(const QString& colour, double alpha) {
    const QColor c(colour);
    // "#FF0000" with alpha 2 gives "rgba(255, 0, 0, 1.000)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(std::clamp(alpha, 0.0, 1.0), 'f', 3));
}

} // namespace tavindo
