#pragma once
// Small character helpers used across the program: the search normaliser and the file-name cleaner.

#include <QString>
#include <array>

namespace tavindo {

// The normalised form for every "contains" search: Arabic letter forms to Persian, Persian digits to ASCII,
// whitespace, ZWNJ, ZWJ, direction marks and . _ - – — / \ deleted, then lower-cased.
QString _search_key(const QString& text);

// Characters that cannot appear in a Windows file name (besides U+0000..U+001F).
extern const std::array<char16_t, 9> _INVALID_FILENAME_CHARS;
// Device names Windows reserves (AUX, CON, NUL, PRN, COM1..COM9, LPT1..LPT9).
extern const std::array<const char*, 22> _WINDOWS_RESERVED;
// Maximum length of a cleaned name, in characters.
constexpr int FILENAME_MAX_CHARS = 180;
// …and in UTF-8 bytes: file systems limit a name to 255 bytes, and a Persian letter takes two. The rest leaves
// room for an extension, a " (n)" and a temporary name's marks.
constexpr int FILENAME_MAX_BYTES = 200;

// A name usable as a Windows file name, at most FILENAME_MAX_CHARS characters and FILENAME_MAX_BYTES bytes;
// `replacement` takes the place of each invalid character.
// Callers pass a stem without extension. Never empty: a name with nothing left becomes "بی\u200cنام".
QString sanitize_filename(const QString& name, const QString& replacement = QString());

} // namespace tavindo
