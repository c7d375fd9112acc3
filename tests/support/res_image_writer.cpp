#include "tests/support/res_image_writer.h"

#include "host/byte_order.h"

namespace {

constexpr uint32_t kNumberedHeaderSize = 32;

void Entry(std::vector<uint8_t>& out, uint16_t type, uint16_t id, const std::vector<uint8_t>& data) {
  host::AppendLe32(out, static_cast<uint32_t>(data.size()));
  host::AppendLe32(out, kNumberedHeaderSize);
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
