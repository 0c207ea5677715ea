#pragma once
// Left-to-right pieces inside Persian messages: paths, file names, file filters, Latin words. In a right-to-left
// line their slashes, dots and extensions otherwise land on the wrong side ("pdf.گزارش/tmp/out/").
//
// `shown_path` and `shown_name` wrap a piece that the caller knows is a path or a file name (it may hold Persian
// words, which no scanner can tell from the sentence around them). `isolate_latin_runs` finds the pieces
// that can be told apart by their letters (Latin words with their dots, slashes, stars: "*.docx", "Ctrl+Z",
// "/tmp/out/") and isolates each one not isolated yet; every message box, toast, banner and status line of
// the kit passes its text through it.

#include <QString>

namespace tavindo {

// A path or file name kept whole and left to right, its extension at the right end.
QString shown_path(const QString& path);
// The same between the quotation marks of the messages: «…».
QString quoted_path(const QString& path);
// Every Latin run of `message` (letters, digits and the punctuation of paths and key names between them, with
// a leading slash, dot or star) that is not inside an isolate already, isolated left to right. Idempotent.
QString isolate_latin_runs(const QString& message);

} // namespace tavindo
