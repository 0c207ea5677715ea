#pragma once
// Letter classes shared by the spelling files (not part of the interface).

namespace tavindo::spell_detail {

constexpr char16_t TATWEEL = 0x0640;
// Arabic diacritics and Quranic marks.
bool is_mark(char16_t c);
// Arabic-script letters of the ZWNJ rules and U+06D5.
bool is_arabic_letter(char16_t c);
// False for letters that never join the next letter (a ZWNJ after them changes nothing on screen).
bool joins_next(char16_t c);

} // namespace tavindo::spell_detail
