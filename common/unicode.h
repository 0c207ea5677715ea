#pragma once
// Code-point helpers: QString counts UTF-16 units, user-facing rules count characters.

#include <QString>
#include <QVector>

namespace tavindo {

// Number of Unicode code points (a surrogate pair counts once).
int code_point_count(const QString& text);

// The code points of `text` (an unpaired surrogate is kept as its own value).
QVector<uint> code_points(const QString& text);

// The first `count` code points of `text`, never cutting a surrogate pair.
QString left_code_points(const QString& text, int count);

// The longest start of `text` whose UTF-8 form fits in `max_bytes`, never cutting a character.
QString left_utf8_bytes(const QString& text, int max_bytes);

} // namespace tavindo

namespace tavindo {

// `text` wrapped in a left-to-right isolate (U+2066 … U+2069), so a path or file filter inside a Persian
// sentence keeps its own order.
QString ltr_isolate(const QString& text);

// The longest piece of the user's own input quoted in a message, in characters.
constexpr int QUOTED_INPUT_MAX = 80;
// A piece of the user's input for an error message: line breaks and other control characters become
// spaces (a message stays one line), and past QUOTED_INPUT_MAX characters it is cut, "…" marking the cut.
QString quote_input(const QString& text);

} // namespace tavindo
