/*
 * Escapes user text for Qt rich text. "&" goes first, so the entities added by later steps are not
 * escaped again.
 */
#include "common/html_escape.h"

namespace tavindo {

QString html_escape(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    s.replace(QLatin1String("  "), QLatin1String(" &nbsp;"));
    return s;
}

} // namespace tavindo
