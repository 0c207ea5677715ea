#pragma once
// The two theme values the letter page needs, from a file of their own: the theme's palette and the letter
// renderer both define the paper colours, so the two headers cannot meet in one file.

#include <QColor>
#include <QString>

namespace tavindo {

QString letter_app_font_family();
QColor letter_primary_colour();

} // namespace tavindo
