/*
 * Moves a player's progress between the ledger in memory and named fixed-size records of a
 * variable file. Each kind of record has one Sync function that lists its fields in order, and
 * RecordWriter and RecordReader run that list over a 32-byte buffer in the saving or loading
 * direction. SaveData and LoadData open the player's file and pass it on, with the shared ledger,
 * to SaveProgressRecords and LoadProgressRecords. Loading finds entries by the ids in the tables
 * and sizes its lists from the ledger, so the tables must be defined and the ledger reset before
 * it runs.
 */
#include "game/progress/progress_records.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/script/interpreter.h"
#include "game/objects/variable_file.h"

namespace {

// The players' progress files hold this many records.
constexpr int32_t kProgressFileRecords = 300;
// Each location takes 4 + 2 + 2 bytes, so four fill the 32 bytes exactly. Another number here
// would also change which locations each numbered record holds.
constexpr int kLocationsPerStateRecord = 4;

constexpr char kGlobalRecord[] = "gGlobal";
constexpr char kLabRecord[] = "gLabCToken";
constexpr char kButtonRecord[] = "gQKButnStatus";

// ---- The records' layouts, for both directions ----

void SyncActivitySummary(RecordSync& sync, ActivityEntry& activity, bool practice) {
  // Loading reads the flag into this copy even in practice, so that the field after it is still
  // taken from the right bytes.
  bool auto_level = activity.auto_level;
  sync.Int32(activity.current_level);
  sync.Int32(activity.points);
  sync.Flag32(auto_level);
  sync.Flag32(activity.been_here);
  // In practice the reset's choice stands.
  if (!sync.IsLoading() || !practice) activity.auto_level = auto_level;
  // A level saved as 6 for an activity that now has four levels becomes 3. Without the count
  // check, std::clamp would get an upper bound of -1 below its lower bound, which is undefined.
  if (sync.IsLoading() && activity.LevelCount() > 0) {
    activity.current_level = std::clamp(activity.current_level, 0, activity.LevelCount() - 1);
  }
}

void SyncLevelAttempts(RecordSync& sync, ActivityEntry& activity) {
  for (LevelRecord& level : activity.levels) {
    // A level takes 8 bytes and 32 is a multiple of 8, so a level is stored whole or not at all.
    // After the first refusal no later level can fit either.
    if (!sync.Int32(level.attempts) || !sync.Int32(level.correct)) return;
  }
}

void SyncLevelMarks(RecordSync& sync, ActivityEntry& activity) {
  for (LevelRecord& level : activity.levels) {
    if (!sync.Int32(level.mark)) return;
  }
}

// One location of a "gState" record; id 0 ends the record.
struct StateEntry {
  int32_t id = 0;
  bool token_to_earn = false;
  bool visited = false;
};
using StateEntries = std::array<StateEntry, kLocationsPerStateRecord>;

void SyncStateEntries(RecordSync& sync, StateEntries& entries) {
  for (StateEntry& entry : entries) {
    sync.Int32(entry.id);
    sync.Flag16(entry.token_to_earn);
    sync.Flag16(entry.visited);
  }
}

// Holds ids where the ledger holds table indices, so a save still finds its location and group
// when the scripts define them in another order.
struct GlobalEntry {
  int32_t location = 0;
  int32_t group = 0;
  int32_t rewarded = 0;  // of group 1
  int32_t tile_index = 1;
  int32_t previous_location = 0;
  int32_t music = 0;
  int32_t game_status = 0;
};

// The fields take 5 x 4 + 2 x 2 = 24 bytes, so none can be refused and the results need no check.
void SyncGlobal(RecordSync& sync, GlobalEntry& global) {
  sync.Int32(global.location);
  sync.Int32(global.group);
  sync.Int32(global.rewarded);
  sync.Int32(global.tile_index);
  sync.Int32(global.previous_location);
  sync.Int16(global.music);
  sync.Int16(global.game_status);
}

// The values and slots share 16 places, values first: with 6 values, 10 slots fit. The record does
// not store where the slots begin, so the ledger must have as many values when loading as it had
// when saving.
void SyncLabTokens(RecordSync& sync, LedgerState& ledger) {
  for (int32_t& value : ledger.lab_values) {
    if (!sync.Int16(value)) return;
  }
  for (int32_t& slot : ledger.lab_slots) {
    if (!sync.Int16(slot)) return;
  }
}

void SyncButtons(RecordSync& sync, LedgerState& ledger) {
  // The status list may be empty or one longer than the count; the smaller size keeps the index
  // inside it.
  const size_t buttons = std::min(static_cast<size_t>(ledger.button_count), ledger.button_status.size());
  for (size_t i = 0; i < buttons; ++i) {
    if (!sync.Byte(ledger.button_status[i])) return;
  }
}

// ---- Records in the file ----

// A record the file does not hold reads as "empty", in any case.
bool IsFreeMark(std::string_view value) {
  constexpr std::string_view kFree = "empty";
  // The sizes are compared first because std::equal takes the second range to be as long as the
  // first. Only the file's letters are lowered, so the constant must stay in lower case.
  return value.size() == kFree.size() && std::equal(value.begin(), value.end(), kFree.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
         });
}

// Group 1, whose tokens "gGlobal" keeps: the current group when it is, else the first of id 1.
TokenGroup* FirstGroup(LedgerState& ledger) {
  TokenGroup* current = ledger.CurrentGroup();
  return current && current->id == 1 ? current : ledger.Group(1);
}

class RecordWriter {
 public:
  explicit RecordWriter(VariableFile& file) : file_(file) {}
  // Writes a record whose layout `sync` fills.
  template <class Layout>
  void Write(const std::string& name, Layout&& layout) {
    // Starts zeroed, so bytes that the layout does not reach are saved as 0.
    RecordSync::Bytes bytes{};
    RecordSync sync(RecordSync::Direction::kSave, bytes);
    layout(sync);
    file_.SetRaw(name, bytes);
    // Looking the name up afterwards shows whether the record found a place in the file.
    if (file_.Find(name) < 0) {
      WriteScriptDebugLine("saveData: no room for the record " + name + " in " + file_.Path());
    }
  }

 private:
  VariableFile& file_;
};

class RecordReader {
 public:
  explicit RecordReader(VariableFile& file) : file_(file) {}
  // Reads a record through its layout; false, with nothing read, when the file does not hold it.
  template <class Layout>
  bool Read(const std::string& name, Layout&& layout) {
    RecordSync::Bytes bytes = file_.GetRaw(name);
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    // The bytes are numbers and need not contain a zero, so the length is bounded by the record. A
    // record that starts with a zero byte gives an empty text, which is not the free mark, and is
    // read normally.
    const std::string_view value(text, strnlen(text, bytes.size()));
    if (IsFreeMark(value)) return false;
    RecordSync sync(RecordSync::Direction::kLoad, bytes);
    layout(sync);
    return true;
  }

 private:
  VariableFile& file_;
};

// Entries that are the first of their id: the ones lookups find, and the ones saved.
template <class Entry>
bool IsFirstOfItsId(const std::vector<Entry>& entries, const Entry& entry) {
  // The entry must be an element of this very vector: then the search always finds something, and
  // comparing addresses tells the first of an id from a later duplicate.
  const auto first = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == entry.id; });
  return &*first == &entry;
}

}  // namespace

// ---- RecordSync ----

bool RecordSync::Field(size_t size, int32_t& value, bool sign_extended) {
  // A refusal leaves the position where it was, so a smaller field could still fit after a larger
  // one was refused.
  if (at_ + size > kSize) return false;
  uint8_t* bytes = bytes_.data() + at_;
  at_ += size;
  if (!IsLoading()) {
    // The low byte goes first whatever the machine's own order: 300 becomes 2C 01 in hexadecimal.
    // The shift is done unsigned so that negative values give their two's complement bytes.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return true;
  }
  uint32_t read = 0;
  for (size_t i = 0; i < size; ++i) read |= uint32_t{bytes[i]} << (8 * i);
  // Fills the upper bits of a negative short value: FE FF reads as 0xFFFE, its top bit is set, and
  // the result is -2. The size check also avoids a shift by 32, which is undefined.
  if (sign_extended && size < 4 && (read >> (8 * size - 1)) != 0) read |= ~uint32_t{0} << (8 * size);
  value = static_cast<int32_t>(read);
  return true;
}

bool RecordSync::Int32(int32_t& value) { return Field(4, value, true); }
bool RecordSync::Int16(int32_t& value) { return Field(2, value, true); }
bool RecordSync::Byte(int32_t& value) { return Field(1, value, false); }

bool RecordSync::Flag32(bool& flag) {
  int32_t value = flag ? 1 : 0;
  if (!Field(4, value, true)) return false;
  flag = value != 0;
  return true;
}

bool RecordSync::Flag16(bool& flag) {
  int32_t value = flag ? 1 : 0;
  if (!Field(2, value, true)) return false;
  flag = value != 0;
  return true;
}

// ---- The records ----

std::string ActivityRecordName(int32_t id, int part) {
  return "gActivity." + std::to_string(id) + "." + std::to_string(part);
}

std::string StateRecordName(int32_t number) { return "gState." + std::to_string(number); }

void SaveProgressRecords(LedgerState& ledger, VariableFile& file) {
  RecordWriter writer(file);
  for (ActivityEntry& activity : ledger.activities) {
    // A later duplicate has the same record name and would overwrite the first entry's progress.
    // LoadProgressRecords skips the same entries.
    if (activity.levels.empty() || !IsFirstOfItsId(ledger.activities, activity)) continue;
    writer.Write(ActivityRecordName(activity.id, 1),
                 [&](RecordSync& sync) { SyncActivitySummary(sync, activity, ledger.practice); });
    writer.Write(ActivityRecordName(activity.id, 2), [&](RecordSync& sync) { SyncLevelAttempts(sync, activity); });
    writer.Write(ActivityRecordName(activity.id, 3), [&](RecordSync& sync) { SyncLevelMarks(sync, activity); });
  }

  std::vector<const LocationEntry*> saved;
  for (const LocationEntry& location : ledger.locations) {
    if (IsFirstOfItsId(ledger.locations, location)) saved.push_back(&location);
  }
  // Record numbers start from 1, and the last record is padded with zero ids. Six locations give
  // gState.1 with four and gState.2 with two, followed by two empty entries.
  for (size_t first = 0; first < saved.size(); first += kLocationsPerStateRecord) {
    StateEntries entries{};
    for (size_t k = 0; k < entries.size() && first + k < saved.size(); ++k) {
      const LocationEntry& location = *saved[first + k];
      entries[k] = {location.id, location.token_to_earn, location.visited};
    }
    const auto number = static_cast<int32_t>(first / kLocationsPerStateRecord + 1);
    writer.Write(StateRecordName(number), [&](RecordSync& sync) { SyncStateEntries(sync, entries); });
  }

  GlobalEntry global;
  if (const LocationEntry* current = ledger.Current()) global.location = current->id;
  if (const TokenGroup* group = ledger.CurrentGroup()) global.group = group->id;
  if (const TokenGroup* group = FirstGroup(ledger)) {
    global.rewarded = group->rewarded;
    global.tile_index = group->tile_index;
  }
  global.previous_location = ledger.previous_location;
  global.music = ledger.music;
  global.game_status = ledger.game_status;
  writer.Write(kGlobalRecord, [&](RecordSync& sync) { SyncGlobal(sync, global); });
  writer.Write(kLabRecord, [&](RecordSync& sync) { SyncLabTokens(sync, ledger); });
  writer.Write(kButtonRecord, [&](RecordSync& sync) { SyncButtons(sync, ledger); });
}

void LoadProgressRecords(LedgerState& ledger, VariableFile& file) {
  RecordReader reader(file);
  for (ActivityEntry& activity : ledger.activities) {
    if (activity.levels.empty() || !IsFirstOfItsId(ledger.activities, activity)) continue;
    reader.Read(ActivityRecordName(activity.id, 1),
                [&](RecordSync& sync) { SyncActivitySummary(sync, activity, ledger.practice); });
    reader.Read(ActivityRecordName(activity.id, 2), [&](RecordSync& sync) { SyncLevelAttempts(sync, activity); });
    reader.Read(ActivityRecordName(activity.id, 3), [&](RecordSync& sync) { SyncLevelMarks(sync, activity); });
  }

  // Records 1, 2, ... while each was whole: four known locations.
  for (int32_t number = 1; number <= file.Capacity(); ++number) {
    StateEntries entries{};
    if (!reader.Read(StateRecordName(number), [&](RecordSync& sync) { SyncStateEntries(sync, entries); })) break;
    bool whole = true;
    for (const StateEntry& entry : entries) {
      // A zero id marks the padding, so it is not looked up. Entries ahead of the first zero or
      // unknown id have already been applied when reading stops, and no later record is read.
      LocationEntry* location = entry.id == 0 ? nullptr : ledger.Location(entry.id);
      if (!location) {
        whole = false;
        break;
      }
      location->token_to_earn = entry.token_to_earn;
      location->visited = entry.visited;
    }
    if (!whole) break;
  }

  GlobalEntry global;
  if (reader.Read(kGlobalRecord, [&](RecordSync& sync) { SyncGlobal(sync, global); })) {
    // An id that is no longer defined, or the 0 saved when there was none, gives -1 if no entry
    // has it. The current group must be set before FirstGroup is called, since that prefers the
    // current group when its id is 1.
    ledger.current = ledger.LocationIndex(global.location);
    ledger.current_group = ledger.GroupIndex(global.group);
    if (TokenGroup* group = FirstGroup(ledger)) {
      group->rewarded = global.rewarded;
      group->tile_index = global.tile_index;
    }
    ledger.previous_location = global.previous_location;
    ledger.music = global.music;
    ledger.game_status = global.game_status;
  }
  // The laboratory's count is not stored: it is cleared here and counted again from the filled
  // slots once their record has been read. With no such record, the slots already in the ledger
  // are counted.
  TokenGroup* laboratory = ledger.Group(TokenGroup::kLaboratory);
  if (laboratory) {
    laboratory->rewarded = 0;
    laboratory->tile_index = 1;
  }
  reader.Read(kLabRecord, [&](RecordSync& sync) { SyncLabTokens(sync, ledger); });
  if (laboratory) {
    laboratory->rewarded += static_cast<int32_t>(
        std::count_if(ledger.lab_slots.begin(), ledger.lab_slots.end(), [](int32_t slot) { return slot != 0; }));
  }
  reader.Read(kButtonRecord, [&](RecordSync& sync) { SyncButtons(sync, ledger); });
}

void SaveData() {
  LedgerState& ledger = Ledger();
  if (ledger.player_path.empty() || ledger.practice) return;
  std::string reason;
  std::optional<VariableFile> file = VariableFile::Open(kProgressFileRecords, ledger.player_path, reason);
  if (!file) return ReportUnsavedFile(VariableFile::FilePath(ledger.player_path), reason);
  SaveProgressRecords(ledger, *file);
  file->SaveOrReport();
}

void LoadData() {
  LedgerState& ledger = Ledger();
  if (ledger.player_path.empty()) return;
  std::string reason;
  std::optional<VariableFile> file = VariableFile::Read(kProgressFileRecords, ledger.player_path, reason);
  if (file) {
    LoadProgressRecords(ledger, *file);
  } else if (!reason.empty()) {
    ReportUnreadableFile(VariableFile::FilePath(ledger.player_path), reason);
  }
}
