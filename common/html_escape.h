#pragma once
// User text entering rich text (labels, previews, reports).

#include <QString>

namespace tavindo {

// "&", "<", ">" escaped, line breaks as <br>, runs of two spaces kept visible (" &nbsp;").
QString html_escape(const QString& text);

} // namespace tavindo
