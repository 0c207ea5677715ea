#pragma once
// Finding a tool by what a user types: every word of the query, in any order, in the tool's title, subtitle,
// keywords or category, compared by their search keys (Arabic letter forms, digits, spaces and non-joiners
// folded), each word also standing for its common synonyms (رمز for پسورد, تصویر for عکس, PDF for پی‌دی‌اف…).

#include "app/tool_registry.h"

#include <QStringList>

namespace tavindo {

// The search keys a query asks for: one list of alternatives per word (the word and its synonyms).
QList<QStringList> tool_query_terms(const QString& query);
// True when the tool answers the query (an empty query answers every tool).
bool tool_matches_query(const ToolDef& tool, const QString& query);

} // namespace tavindo
