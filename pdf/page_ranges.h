#pragma once
// The page-selection grammar every PDF tool shares: "همه", "فرد", "زوج", "1,3,5-9", "10-", "-5", "7-5" …

#include <QList>
#include <QString>

namespace tavindo {

// Sorted, distinct 1-based page numbers chosen by `text` in a document of `total_pages` pages. Digits may be
// ASCII, Persian or Arabic-Indic. Throws UserError (Persian message) on an unreadable piece or when no page of
// the document is chosen.
QList<int> parse_page_ranges(const QString& text, int total_pages);

} // namespace tavindo
