#pragma once
// Bounds-checked reading of the little-endian records of compiled Windows
// resources: integers, NUL-terminated UTF-16 texts (returned in Mac Roman)
// and the fields that hold either a number or a text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/byte_order.h"
#include "host/text_encoding.h"

namespace host {

inline size_t AlignUp4(size_t n) { return (n + 3) & ~size_t{3}; }

class LeCursor {
 public:
  explicit LeCursor(std::span<const uint8_t> bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {}
  bool Has(size_t n) const { return pos_ <= bytes_.size() && bytes_.size() - pos_ >= n; }
  size_t Pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  bool U16(uint16_t& v) {
    if (!Has(2)) return false;
    v = ReadLe16(bytes_, pos_);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (!Has(4)) return false;
    v = ReadLe32(bytes_, pos_);
    pos_ += 4;
    return true;
  }
  // A NUL-terminated UTF-16 text ending before `limit`.
  bool Utf16(std::string& out, size_t limit) {
    std::string utf8;
    uint16_t unit = 0;
    while (pos_ < limit && U16(unit)) {
      if (unit == 0) {
        out = Utf8ToMacRoman(utf8);
        return true;
      }
      AppendUtf8(utf8, unit);
    }
    return false;
  }
  // A field that is 0xFFFF and a number, or a UTF-16 text.
  bool NumberOrText(bool& is_number, uint16_t& number, std::string& text, size_t limit) {
    uint16_t first = 0;
    if (!Has(2)) return false;
    const size_t start = pos_;
    U16(first);
    is_number = first == 0xFFFF;
    if (is_number) return U16(number);
    pos_ = start;
    return Utf16(text, limit);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_;
};

}  // namespace host
