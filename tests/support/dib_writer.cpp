/*
 * Builds bitmap bytes field by field in little-endian order; WithFileHeader puts its header in
 * front of bytes that Dib has already laid out.
 */
#include "tests/support/dib_writer.h"

#include "host/byte_order.h"

std::vector<uint8_t> Dib(const DibSpec& spec) {
  // The first row sets the width, so there must be at least one row and no later one may be
  // longer.
  const int width = static_cast<int>(spec.rows[0].size());
  const int height = static_cast<int>(spec.rows.size());
  std::vector<uint8_t> out;
  host::AppendLe32(out, 40);
  host::AppendLe32(out, static_cast<uint32_t>(width));
  // A negative height marks rows stored top first.
  host::AppendLe32(out, static_cast<uint32_t>(spec.top_down ? -height : height));
  host::AppendLe16(out, 1);
  host::AppendLe16(out, static_cast<uint16_t>(spec.bits));
  for (uint32_t field : {0u, 0u, 0u, 0u, spec.colors_used, 0u}) host::AppendLe32(out, field);
  for (const host::Rgb& color : spec.table) out.insert(out.end(), {color.blue, color.green, color.red, 0});
  // Rounds a row's bits up to whole 32-bit words: 9 pixels of 4 bits are 36 bits, and (36 + 31) /
  // 32 * 4 gives 8 bytes.
  const size_t pitch = (static_cast<size_t>(width) * static_cast<size_t>(spec.bits) + 31) / 32 * 4;
  for (int i = 0; i < height; ++i) {
    const auto& row = spec.rows[static_cast<size_t>(spec.top_down ? i : height - 1 - i)];
    std::vector<uint8_t> bytes(pitch, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      const uint32_t v = row[x];
      switch (spec.bits) {
        // The even pixel takes the high half: values 1 and 2 make 0x12.
        case 4: bytes[x / 2] = static_cast<uint8_t>(bytes[x / 2] | (x % 2 ? v : v << 4)); break;
        case 8: bytes[x] = static_cast<uint8_t>(v); break;
        case 24:
          for (size_t b = 0; b < 3; ++b) bytes[3 * x + b] = static_cast<uint8_t>(v >> (8 * b));
          break;
      }
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

std::vector<uint8_t> WithFileHeader(const std::vector<uint8_t>& dib) {
  std::vector<uint8_t> out{'B', 'M'};
  host::AppendLe32(out, static_cast<uint32_t>(dib.size() + 14));
  host::AppendLe32(out, 0);
  host::AppendLe32(out, 14 + 40);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}
