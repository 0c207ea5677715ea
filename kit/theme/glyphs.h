#pragma once

#include <QPixmap>
#include <QString>

namespace tavindo {

// Draws a small stylesheet glyph ("down", "up", "left", "right", "check", "dot", "dash").
QPixmap draw_glyph(const QString& kind, const QString& colour, int size);
// Path (forward slashes) of the glyph PNG in <app data>/glyphs, drawn once and cached; also writes
// an @2x twin. Empty when the folder cannot be written.
QString glyph_path(const QString& kind, const QString& colour, int size = 16);

} // namespace tavindo
