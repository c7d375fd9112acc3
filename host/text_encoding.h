#pragma once
// The engine's 8-bit text is Mac Roman (the character set of its bitmap fonts).
// Text is converted to Unicode where it leaves the engine (message boxes,
// TrueType drawing, window titles) and typed characters are converted back.
#include <string>
#include <string_view>

namespace host {

char32_t MacRomanToUnicode(unsigned char byte);
// The Mac Roman byte for a code point, or -1 when Mac Roman has none.
int UnicodeToMacRoman(char32_t code_point);

std::string MacRomanToUtf8(std::string_view mac_roman);
// Characters without a Mac Roman form, and malformed UTF-8, become `replacement`.
std::string Utf8ToMacRoman(std::string_view utf8, char replacement = '?');

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace host
