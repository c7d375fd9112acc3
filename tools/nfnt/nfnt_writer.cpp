/*
 * Serialises an NfntFont into the bytes of a record. WriteNfnt first checks the font and gives
 * each image its columns, then sets the ink bits in the strike, and only then writes header,
 * strike, location table and offset/width table through RecordWriter. The layout has to come first
 * because the header states sizes and an offset that depend on it. Each rejection happens before
 * the first byte is written, so a caller gets a whole record or an empty vector.
 */
#include "tools/nfnt/nfnt_writer.h"

#include <algorithm>

namespace {

constexpr uint16_t kProportionalFontType = 0x9000;
// Must match the 13 words WriteNfnt writes ahead of the strike, as the table offset is computed
// from it.
constexpr size_t kHeaderBytes = 26;
// Byte position of the ninth header word, from which the offset/width table's distance is counted.
constexpr size_t kOwtLocField = 16;

class RecordWriter {
 public:
  explicit RecordWriter(bool big_endian) : big_endian_(big_endian) {}
  // Byte order matters only here; the strike and the offset/width pairs go through Byte and come
  // out the same in both orders.
  void Word(uint16_t value) {
    const auto high = static_cast<uint8_t>(value >> 8), low = static_cast<uint8_t>(value);
    bytes_.push_back(big_endian_ ? high : low);
    bytes_.push_back(big_endian_ ? low : high);
  }
  void Byte(uint8_t value) { bytes_.push_back(value); }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  bool big_endian_;
  std::vector<uint8_t> bytes_;
};

// Takes the signed and the unsigned 16-bit range together, since fields such as kern_max may be
// negative.
bool FitsWord(long value) { return value >= -32768 && value <= 65535; }

int ImageWidth(const NfntGlyph& glyph) { return glyph.rows.empty() ? 0 : static_cast<int>(glyph.rows[0].size()); }

}  // namespace

std::vector<uint8_t> WriteNfnt(const NfntFont& font, bool big_endian) {
  // Codes 0 to 255 give 258 entries: 256 characters, the missing glyph and the end entry, which
  // has no glyph of its own.
  const long entries = static_cast<long>(font.last_char) - font.first_char + 3;
  const int height = font.ascent + font.descent;
  if (entries < 2 || font.glyphs.size() != static_cast<size_t>(entries - 1) || height < 0) return {};
  for (long value : {long{font.first_char}, long{font.last_char}, long{font.ascent}, long{font.descent},
                     long{font.leading}, long{font.kern_max}}) {
    if (!FitsWord(value)) return {};
  }

  // Strike columns of each image, side by side.
  std::vector<uint16_t> locations;
  int strike_width = 0, widest_image = 0, widest_advance = 0;
  for (const NfntGlyph& glyph : font.glyphs) {
    const int width = ImageWidth(glyph);
    if (width > 0 && glyph.rows.size() != static_cast<size_t>(height)) return {};
    for (const std::string& row : glyph.rows) {
      if (static_cast<int>(row.size()) != width) return {};
    }
    if (glyph.present && (glyph.advance < 0 || glyph.advance > 255 || glyph.offset < 0 || glyph.offset > 254))
      return {};
    locations.push_back(static_cast<uint16_t>(strike_width));
    strike_width += width;
    // Checked after each addition, so that the next location, and the closing one, fits in 16
    // bits.
    if (strike_width > 65535) return {};
    widest_image = std::max(widest_image, width);
    if (glyph.present) widest_advance = std::max(widest_advance, glyph.advance);
  }
  // An image's width is the difference between its location and the next, so the last image needs
  // this one; a blank glyph has two equal locations.
  locations.push_back(static_cast<uint16_t>(strike_width));

  // Rows are padded to whole words: 35 columns take 3 words, or 6 bytes.
  const size_t row_words = static_cast<size_t>(strike_width + 15) / 16;
  std::vector<std::vector<uint8_t>> strike(static_cast<size_t>(height), std::vector<uint8_t>(row_words * 2, 0));
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const NfntGlyph& glyph = font.glyphs[i];
    for (size_t y = 0; y < glyph.rows.size(); ++y) {
      for (size_t x = 0; x < glyph.rows[y].size(); ++x) {
        if (glyph.rows[y][x] != '#') continue;
        const size_t column = locations[i] + x;
        // Column 19 sets mask 0x10 in byte 2.
        strike[y][column / 8] = static_cast<uint8_t>(strike[y][column / 8] | 0x80 >> (column % 8));
      }
    }
  }

  const size_t strike_bytes = row_words * 2 * static_cast<size_t>(height);
  const size_t owt_start = kHeaderBytes + strike_bytes + static_cast<size_t>(entries) * 2;
  // Counted in words from the field itself. With 72 strike bytes and 258 entries the table starts
  // at 26 + 72 + 516 = 614, giving (614 - 16) / 2 = 299. The division is exact because each part
  // has an even size.
  const size_t owt_loc = (owt_start - kOwtLocField) / 2;
  if (owt_loc > 65535 || row_words > 65535) return {};

  RecordWriter out(big_endian);
  out.Word(kProportionalFontType);
  out.Word(static_cast<uint16_t>(font.first_char));
  out.Word(static_cast<uint16_t>(font.last_char));
  out.Word(static_cast<uint16_t>(widest_advance));
  // Negative values go out as two's complement: -2 becomes 0xFFFE.
  out.Word(static_cast<uint16_t>(font.kern_max));
  out.Word(static_cast<uint16_t>(-font.descent));
  out.Word(static_cast<uint16_t>(widest_image));
  out.Word(static_cast<uint16_t>(height));
  out.Word(static_cast<uint16_t>(owt_loc));
  out.Word(static_cast<uint16_t>(font.ascent));
  out.Word(static_cast<uint16_t>(font.descent));
  out.Word(static_cast<uint16_t>(font.leading));
  out.Word(static_cast<uint16_t>(row_words));
  for (const auto& row : strike) {
    for (uint8_t byte : row) out.Byte(byte);
  }
  for (uint16_t location : locations) out.Word(location);
  for (const NfntGlyph& glyph : font.glyphs) {
    // The limit of 254 on offsets, checked above, keeps a present glyph from being written as
    // 0xFFFF.
    out.Byte(glyph.present ? static_cast<uint8_t>(glyph.offset) : 0xFF);
    out.Byte(glyph.present ? static_cast<uint8_t>(glyph.advance) : 0xFF);
  }
  out.Byte(0xFF);  // the entry that ends the last image is no glyph
  out.Byte(0xFF);
  return std::move(out.Bytes());
}
