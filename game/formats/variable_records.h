#pragma once
// The layout of variable files (".DAT"): a little-endian int32 count of the
// records in use, then a fixed number of 68-byte records back to back, then
// whatever the file held beyond them (its tail, kept as it is). The file does
// not store how many records it has: its owner says (the players' progress
// files have 300, 4 + 300 x 68 = 20404 bytes).
//
// A record: a 32-byte name, a 32-byte value and a little-endian 32-bit time
// stamp (seconds since 1970, the low 32 bits). Names and text values are
// zero-terminated, except that a text filling all 32 bytes has no terminator;
// a raw value is 32 bytes of anything. A text write stops after its zero byte, so
// older bytes may linger past it; every reader stops at that zero. A record named "empty" is free.
//
// These are the format alone, over bytes, with no files and no clock, so that
// dattool and the fuzz target share them with the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct VariableRecord {
  static constexpr size_t kSize = 68;
  static constexpr size_t kTextSize = 32;  // of the name and of the value
  static constexpr std::string_view kFreeName = "empty";

  std::array<uint8_t, kTextSize> name{};
  std::array<uint8_t, kTextSize> value{};
  uint32_t time = 0;

  // A free record: all zeros, then "empty" and a value of one space, stamped `now`.
  static VariableRecord Cleared(uint32_t now);

  // The texts up to their terminator, or all 32 bytes when they have none.
  std::string_view NameText() const { return Text(name); }
  std::string_view ValueText() const { return Text(value); }
  // In use: named, neither "empty" nor 32 characters or more (what no write stores).
  bool IsUsed() const;

  // A name as a record holds it: up to its first zero byte.
  static std::string_view StoredName(std::string_view text) { return text.substr(0, text.find('\0')); }
  // Stamps the time and writes the name (its stored form), or "empty" for a
  // name of 32 characters or more; true when the name itself was stored and
  // marks the record as used.
  bool SetName(std::string_view text, uint32_t now);
  // Stamps the time and writes the text, or " " for a text of 32 characters or more.
  void SetText(std::string_view text, uint32_t now);
  // Stamps the time and writes 32 raw bytes: `bytes`, cut or padded with zeros.
  void SetRaw(std::span<const uint8_t> bytes, uint32_t now);
  // Stamps the time and puts a character at a position of the value (0 to
  // 31; any other position changes nothing else and gives false). A text
  // shorter than the position is first padded with spaces to 31 characters.
  bool SetChar(uint8_t character, int32_t position, uint32_t now);
  // A free record again.
  void Clear(uint32_t now) { *this = Cleared(now); }

 private:
  static std::string_view Text(const std::array<uint8_t, kTextSize>& field);
  static void CopyText(std::array<uint8_t, kTextSize>& field, std::string_view text);
};

// The count and records of a variable file of `capacity` records: each
// record starts cleared (stamped `now`) and takes as many of its 68 bytes as
// the file holds, so a short file leaves the rest as read so far. The count
// is the one the header says (0 when the file is shorter than the header).
struct VariableFileImage {
  int32_t stored_count = 0;
  std::vector<VariableRecord> records;
};
VariableFileImage ReadVariableFile(std::span<const uint8_t> bytes, size_t capacity, uint32_t now);

// The bytes of a variable file: the count, the records, then `tail`.
std::vector<uint8_t> WriteVariableFile(int32_t used_count, std::span<const VariableRecord> records,
                                       std::span<const uint8_t> tail);

// Where a file of `capacity` records ends and its tail begins.
constexpr size_t VariableFileSize(size_t capacity) { return 4 + VariableRecord::kSize * capacity; }
