/*
 * Appends little-endian fields to byte vectors to build a resource image and the data of a one-bit
 * cursor and its group. The cursor and group bytes serve as the data of entries that WriteResImage
 * frames, and the group's id and size must be those of the image entry.
 */
#include "tests/support/res_image_writer.h"

#include "host/byte_order.h"

namespace {

constexpr uint32_t kNumberedHeaderSize = 32;

// The size field holds the unpadded length, and zeros then bring the next entry to a multiple of
// four: 5 data bytes are recorded as 5 and followed by 3 zeros.
void Entry(std::vector<uint8_t>& out, uint16_t type, uint16_t id, const std::vector<uint8_t>& data) {
  host::AppendLe32(out, static_cast<uint32_t>(data.size()));
  host::AppendLe32(out, kNumberedHeaderSize);
  // A leading 0xFFFF says that a number follows instead of a string.
  for (uint16_t word : {uint16_t{0xFFFF}, type, uint16_t{0xFFFF}, id}) host::AppendLe16(out, word);
  host::AppendLe32(out, 0);       // data version
  host::AppendLe16(out, 0x1030);  // memory flags
  host::AppendLe16(out, 0x0409);  // language
  host::AppendLe32(out, 0);       // version
  host::AppendLe32(out, 0);       // characteristics
  out.insert(out.end(), data.begin(), data.end());
  while (out.size() % 4) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> WriteResImage(const std::vector<ResEntry>& entries) {
  std::vector<uint8_t> out;
  Entry(out, 0, 0, {});  // the empty entry that marks the format
  for (const ResEntry& entry : entries) Entry(out, entry.type, entry.id, entry.data);
  return out;
}

std::vector<uint8_t> TestCursorImage() {
  std::vector<uint8_t> data;
  host::AppendLe16(data, 3);
  host::AppendLe16(data, 5);
  // The height is 32 for 16 visible rows because it counts the colour rows and the mask rows
  // together.
  for (uint32_t field : {40u, 16u, 32u}) host::AppendLe32(data, field);
  host::AppendLe16(data, 1);
  host::AppendLe16(data, 1);
  for (uint32_t field : {0u, 0u, 0u, 0u, 2u, 0u}) host::AppendLe32(data, field);
  host::AppendLe32(data, 0x000000);
  host::AppendLe32(data, 0xFFFFFF);
  // A row of 16 one-bit pixels needs 2 bytes but is padded to 4.
  for (int row = 0; row < 16; ++row) host::AppendLe32(data, 0x0000FF00u);  // colour rows: bytes 00 FF
  for (int row = 0; row < 16; ++row) host::AppendLe32(data, 0x0000FF00u);  // mask rows: bytes 00 FF
  return data;
}

std::vector<uint8_t> TestCursorGroup(uint16_t image_id, uint32_t image_size) {
  std::vector<uint8_t> data;
  for (uint16_t word : {0, 2, 1, 16, 32, 1, 1}) host::AppendLe16(data, word);
  host::AppendLe32(data, image_size);
  host::AppendLe16(data, image_id);
  return data;
}
