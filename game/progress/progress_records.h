#pragma once
// A player's progress as records of their progress file, a variable file of
// 300 records (game/objects/variable_file.h): each record a name and 32 raw
// bytes of little-endian numbers.
//
//   "gActivity.<id>.1"  level (from 0), points, autoLevel, beenHere: int32 each
//   "gActivity.<id>.2"  per level: attempts, correct (int32 each): 4 levels fit
//   "gActivity.<id>.3"  per level: its mark (int32): 8 levels fit
//   "gState.<n>"        four locations a record: id (int32), token to earn
//                       and visited (int16 each); entries past the last are 0
//   "gGlobal"           current location id, token group id, group 1's rewarded
//                       and tile index, previous location id (int32 each),
//                       music, game status (int16 each)
//   "gLabCToken"        the laboratory values, then its slots (int16 each)
//   "gQKButnStatus"     one byte per button
//
// Each record's bytes are described once (RecordSync) and that description
// both writes and reads them, so that what is saved and what is loaded
// cannot drift apart. A field that does not fit its 32 bytes is neither
// written nor read: it keeps what the reset gave it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/progress/progress_ledger.h"

class VariableFile;

// The bytes of one record, written or read field by field from its start.
class RecordSync {
 public:
  static constexpr size_t kSize = 32;
  using Bytes = std::array<uint8_t, kSize>;
  enum class Direction { kSave, kLoad };

  RecordSync(Direction direction, Bytes& bytes) : direction_(direction), bytes_(bytes) {}

  bool IsLoading() const { return direction_ == Direction::kLoad; }
  // Each field takes the next bytes; false (the value untouched) when they
  // do not fit.
  bool Int32(int32_t& value);
  // The low 16 bits; read back with their sign.
  bool Int16(int32_t& value);
  // The low 8 bits; read back as 0 to 255.
  bool Byte(int32_t& value);
  // 0 or 1; any other number reads as set.
  bool Flag32(bool& flag);
  bool Flag16(bool& flag);

 private:
  bool Field(size_t size, int32_t& value, bool sign_extended);

  Direction direction_;
  Bytes& bytes_;
  size_t at_ = 0;
};

// The records' names.
std::string ActivityRecordName(int32_t id, int part);
std::string StateRecordName(int32_t number);

// Writes the ledger's records into a progress file in memory. A record the
// file has no room for is left out, and the debug log names it.
void SaveProgressRecords(LedgerState& ledger, VariableFile& file);
// Reads them over the ledger (after a reset): records missing from the file
// leave what the reset gave; an activity's level stays within its levels.
void LoadProgressRecords(LedgerState& ledger, VariableFile& file);

// "saveData": the records into the player's progress file, written whole
// and atomically (only the records the ledger keeps change); nothing without
// a player's file or in practice. A save that cannot finish keeps the old
// file and says so with an alert naming the file and the reason; play goes on.
void SaveData();
// "loadData": the player's records over the ledger; nothing without a
// player's file, or when the player has none yet. It only reads: a file that
// cannot be read is said with an alert, and play goes on from the reset.
void LoadData();
