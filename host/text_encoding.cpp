/*
 * Converts text between Mac Roman and UTF-8 by way of Unicode code points. One table serves both
 * directions: a byte from 0x80 up indexes it, and the way back searches it, while values below
 * 0x80 pass unchanged. Going back, whatever has no Mac Roman byte, malformed input included,
 * becomes the caller's replacement.
 */
#include "host/text_encoding.h"

#include <array>

namespace host {
namespace {

// Upper half of Mac Roman. A fixed table of 128 code points is simpler and more
// predictable than a stateful iconv descriptor, whose "MACINTOSH" table also
// differs between C libraries in the currency sign at 0xDB.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Decodes one UTF-8 sequence at `pos`; returns U+FFFD and skips one byte when it is malformed.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  // The lead's high bits tell how many bytes follow; -1 marks a continuation byte or a value from
  // 0xF8 up, which cannot start a sequence.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  // A sequence cut off by the end of the text is malformed too: a final E2 82 gives two U+FFFD,
  // one per byte.
  if (extra < 0 || pos + static_cast<size_t>(extra) >= text.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The mask drops the length bits. For E2 82 AC, 0xE2 & 0x0F gives 2, then the loop makes 0x82
  // and 0x20AC, the euro sign.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char next = byte(pos + static_cast<size_t>(i));
    if ((next & 0xC0) != 0x80) {
      // Only the lead is given up, so a character right after it survives: C3 41 gives U+FFFD,
      // then A.
      ++pos;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  pos += static_cast<size_t>(extra) + 1;
  return code;
}

}  // namespace

char32_t MacRomanToUnicode(unsigned char byte) { return byte < 0x80 ? byte : kUpperHalf[byte - 0x80]; }

// U+00E9 sits at index 14 and so gives 0x8E; -1 lies outside the byte values and means no match.
int UnicodeToMacRoman(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  for (size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == code_point) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string MacRomanToUtf8(std::string_view mac_roman) {
  std::string out;
  out.reserve(mac_roman.size());
  for (char c : mac_roman) AppendUtf8(out, MacRomanToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Each pass consumes at least one byte and adds exactly one, so the result never outgrows the
// reserved size.
std::string Utf8ToMacRoman(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    int byte = UnicodeToMacRoman(DecodeUtf8(utf8, pos));
    out += byte < 0 ? replacement : static_cast<char>(byte);
  }
  return out;
}

}  // namespace host
