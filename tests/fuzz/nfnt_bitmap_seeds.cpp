// Writes the seed inputs of nfnt_bitmap_fuzzer into a folder: small NFNT fonts
// in both byte orders and bitmap resources of 4, 8 and 24 bits, with and
// without a file header.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/byte_order.h"
#include "tests/fuzz/seed_file.h"
#include "tests/support/nfnt_test_font.h"

namespace {

// A 5 x 3 picture whose pixels count up.
std::vector<uint8_t> Bitmap(int bits, uint32_t colors_used, bool file_header) {
  const int width = 5, height = 3;
  // A colour count of 0 means a full table, so 8 bits gives 256 entries and 4 bits gives 16; at 24
  // bits there is no table.
  const size_t table = bits <= 8 ? (colors_used ? colors_used : 1u << bits) : 0;
  std::vector<uint8_t> dib;
  for (uint32_t field : {40u, uint32_t(width), uint32_t(height)}) host::AppendLe(dib, field, 4);
  host::AppendLe(dib, 1, 2);
  host::AppendLe(dib, static_cast<uint32_t>(bits), 2);
  for (uint32_t field : {0u, 0u, 0u, 0u, colors_used, 0u}) host::AppendLe(dib, field, 4);
  // Each entry is stored blue, green, red, reserved: entry 2 is 0x02060A, written 0A 06 02 00.
  for (size_t i = 0; i < table; ++i) host::AppendLe(dib, static_cast<uint32_t>(i * 0x010305), 4);
  // DIB rows are padded to whole 32-bit words: 5 pixels take 4 bytes at 4 bits, 8 at 8 bits and 16
  // at 24 bits.
  const size_t pitch = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
  for (size_t i = 0; i < pitch * height; ++i) dib.push_back(static_cast<uint8_t>(i * 37));
  if (!file_header) return dib;
  std::vector<uint8_t> file{'B', 'M'};
  host::AppendLe(file, static_cast<uint32_t>(dib.size() + 14), 4);
  host::AppendLe(file, 0, 4);
  // The pixels start after the 14-byte file header, the 40-byte info header and the table, so at
  // 118 with 16 colours.
  host::AppendLe(file, 14 + 40 + static_cast<uint32_t>(table * 4), 4);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

NfntFont Font() {
  NfntFont font = TestNfntFont('D', 4, 2);
  // The first argument varies by character: 6, 4, 5, 6 for A to D.
  for (int c = 'A'; c <= 'D'; ++c) {
    font.glyphs[static_cast<size_t>(c)] =
        TestNfntGlyph(4 + c % 3, c % 2, {"#..#", ".##.", "#..#", "####", "#...", "...#"});
  }
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nfnt_bitmap_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The first failed write skips the rest and makes the exit code 1; the folder must already
  // exist, since opening a file doesn't create it.
  const bool ok = WriteSeedFile(folder + "/font_big_endian.nfnt", WriteNfnt(Font(), true)) &&
                  WriteSeedFile(folder + "/font_little_endian.nfnt", WriteNfnt(Font(), false)) &&
                  WriteSeedFile(folder + "/bitmap8.bin", Bitmap(8, 0, false)) &&
                  WriteSeedFile(folder + "/bitmap8_16_colours.bmp", Bitmap(8, 16, true)) &&
                  WriteSeedFile(folder + "/bitmap4.bmp", Bitmap(4, 0, true)) &&
                  WriteSeedFile(folder + "/bitmap24.bin", Bitmap(24, 0, false));
  return ok ? 0 : 1;
}
