/*
 * Converts between the index's bytes and player records field by field, so the file does not
 * depend on the struct's layout in memory. Reading keeps all 20 name bytes, so whole records are
 * written back unchanged.
 */
#include "game/formats/player_index.h"

#include <algorithm>
#include <cstring>

#include "host/byte_order.h"

namespace {

// The view points into the given bytes and must not outlive them.
std::string_view UpToZero(const uint8_t* bytes, size_t size) {
  const auto* text = reinterpret_cast<const char*>(bytes);
  return std::string_view(text, strnlen(text, size));
}

}  // namespace

PlayerRecord PlayerRecord::Make(std::string_view name, int32_t number) {
  PlayerRecord record;
  const size_t length = std::min(name.size(), kLongestName);
  std::copy_n(reinterpret_cast<const uint8_t*>(name.data()), length, record.name.begin());
  record.number = number;
  return record;
}

std::string_view PlayerRecord::Name() const { return UpToZero(name.data(), kLongestName); }

std::string_view PlayerRecord::StoredName() const { return UpToZero(name.data(), kNameSize); }

std::vector<PlayerRecord> ReadPlayerIndex(std::span<const uint8_t> bytes) {
  std::vector<PlayerRecord> players;
  // The offset never passes the size, so the subtraction cannot wrap: 50 bytes give records at 0
  // and 24, then 2 are left over.
  for (size_t at = 0; bytes.size() - at >= PlayerRecord::kSize; at += PlayerRecord::kSize) {
    PlayerRecord record;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), PlayerRecord::kNameSize, record.name.begin());
    record.number = static_cast<int32_t>(host::ReadLe32(bytes, at + PlayerRecord::kNameSize));
    players.push_back(record);
  }
  return players;
}

std::vector<uint8_t> WritePlayerIndex(std::span<const PlayerRecord> players) {
  std::vector<uint8_t> bytes;
  bytes.reserve(players.size() * PlayerRecord::kSize);
  for (const PlayerRecord& record : players) {
    bytes.insert(bytes.end(), record.name.begin(), record.name.end());
    host::AppendLe(bytes, static_cast<uint32_t>(record.number), 4);
  }
  return bytes;
}
