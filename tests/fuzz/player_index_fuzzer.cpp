// Feeds arbitrary bytes to the player index reader: every whole record is a
// player, names stay within their field and never reach the number, and
// what is written back is the input's whole records byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "game/formats/player_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::vector<PlayerRecord> players = ReadPlayerIndex(bytes);
  if (players.size() != size / PlayerRecord::kSize) std::abort();
  const std::vector<uint8_t> written = WritePlayerIndex(players);
  if (written.size() != players.size() * PlayerRecord::kSize ||
      !std::equal(written.begin(), written.end(), bytes.begin())) {
    std::abort();
  }
  for (const PlayerRecord& player : players) {
    if (player.Name().size() > PlayerRecord::kLongestName || player.StoredName().size() > PlayerRecord::kNameSize) {
      std::abort();
    }
    // Renamed with its own stored field, a longer name, or none: the number stays.
    PlayerRecord renamed = player;
    renamed.Rename(player.StoredName());
    if (renamed.number != player.number || renamed.Name() != player.Name() || renamed.name.back() != 0) std::abort();
    renamed.Rename(std::string_view(reinterpret_cast<const char*>(data), size));
    if (renamed.number != player.number || renamed.name.back() != 0) std::abort();
  }
  return 0;
}
