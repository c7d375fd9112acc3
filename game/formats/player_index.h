#pragma once
// The player index ("Users\Tamsel.dat"): 24-byte records back to back, with
// no header; a tail shorter than a record is not a player. A record holds a
// name of up to 19 bytes (Mac Roman, never converted) ended by a zero within
// its 20-byte field, then the player's number, a little-endian int32, which
// names the player's progress file "Users\user<number>.dat".
//
// The format alone, over bytes, so that dattool and the fuzz target share it
// with the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PlayerRecord {
  static constexpr size_t kSize = 24;
  static constexpr size_t kNameSize = 20;
  static constexpr size_t kLongestName = kNameSize - 1;

  std::array<uint8_t, kNameSize> name{};
  int32_t number = 0;

  // A record whose name is cut to 19 bytes and zero-filled, so that the
  // name never reaches the number.
  static PlayerRecord Make(std::string_view name, int32_t number);
  // The name as the game reads it: up to its zero, at most 19 bytes (a field
  // without a zero reads as its first 19).
  std::string_view Name() const;
  // The whole field up to its zero, all 20 bytes when it has none (what the
  // file holds, for tools).
  std::string_view StoredName() const;
  void Rename(std::string_view new_name) { *this = Make(new_name, number); }
};

// Every whole record of the index, in file order.
std::vector<PlayerRecord> ReadPlayerIndex(std::span<const uint8_t> bytes);
std::vector<uint8_t> WritePlayerIndex(std::span<const PlayerRecord> players);
