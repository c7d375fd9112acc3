#include "tests/support/res_image_writer.h"

namespace {

constexpr uint32_t kNumberedHeaderSize = 32;

void Le16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Le32(std::vector<uint8_t>& out, uint32_t value) {
  Le16(out, static_cast<uint16_t>(value));
  Le16(out, static_cast<uint16_t>(value >> 16));
}

void Entry(std::vector<uint8_t>& out, uint16_t type, uint16_t id, const std::vector<uint8_t>& data) {
  Le32(out, static_cast<uint32_t>(data.size()));
  Le32(out, kNumberedHeaderSize);
  for (uint16_t word : {uint16_t{0xFFFF}, type, uint16_t{0xFFFF}, id}) Le16(out, word);
  Le32(out, 0);       // data version
  Le16(out, 0x1030);  // memory flags
  Le16(out, 0x0409);  // language
  Le32(out, 0);       // version
  Le32(out, 0);       // characteristics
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
