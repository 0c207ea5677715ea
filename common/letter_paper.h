#pragma once
// The colours of the letter paper: the letter renderer paints the page with them and the stylesheet gives the
// on-screen preview the same paper, so the two always agree.

#include <QString>

namespace tavindo {

inline const QString LETTER_PAPER_BG = QStringLiteral("#FFFFFF");
inline const QString LETTER_PAPER_FG = QStringLiteral("#111111");
inline const QString LETTER_PAPER_RULE = QStringLiteral("#B9B9B9");
inline const QString LETTER_PAPER_MUTED = QStringLiteral("#555555");

} // namespace tavindo
