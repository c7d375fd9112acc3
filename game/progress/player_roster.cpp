/*
 * Keeps the players in memory as a list of keyed records, and gives scripts a cursor over it. The
 * first WorldPort to be made loads the index from disk; later ones find it loaded and start at the
 * first player. Positions and the selection hold a player's key rather than an index, so erasing
 * one player does not shift what the others point at. Changes made by adding, renaming or removing
 * stay in memory until a save writes the whole list, while removing a player deletes the progress
 * file at once.
 */
#include "game/progress/player_roster.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/platform/input.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "host/files.h"

namespace {

// Registering and unregistering must both be given this one record, so it lives as long as the
// program.
ZQScriptClassRecord world_port_class;

// The alerts' flags: system-modal and task-modal.
constexpr uint32_t kAlertFlags = 0x3000;

// A name as a record stores it, for finding the player it names.
std::string_view StoredForm(std::string_view name) { return name.substr(0, PlayerRecord::kLongestName); }

struct NameArgs {
  std::string name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

struct StepArgs {
  int32_t n = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("n", n);
  }
};

}  // namespace

// ---- The roster ----

std::string PlayerRoster::ProgressFileOf(int32_t number) { return "Users\\user" + std::to_string(number) + ".dat"; }

bool PlayerRoster::Load() {
  if (loaded_) return false;
  // Set before the reading is tried, so a failed load is not repeated and its alerts are not shown
  // again by the next WorldPort.
  loaded_ = true;
  if (const std::optional<std::string> reason = host::UsersHomeUnwritableReason()) {
    std::fprintf(stderr, "Tamsel: the players' folder %s cannot be written: %s\n", host::UsersHome().c_str(),
                 reason->c_str());
    ShowAlert("Progress will not be kept: the players' folder cannot be written!", kAlertFlags);
  }
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!host::ReadWholeFile(kIndexPath, bytes, &reason)) {
    // No index yet is no players; one that is there but unreadable is kept as it is.
    if (!host::PathExists(kIndexPath)) return false;
    // From here on Save refuses to write, because the empty list in memory would replace an index
    // that may still hold players.
    index_unreadable_ = true;
    std::fprintf(stderr, "Tamsel: %s: %s; it is kept and not saved in this run\n", kIndexPath, reason.c_str());
    ShowAlert("Cannot read user profiles!", kAlertFlags);
    return false;
  }
  for (const PlayerRecord& record : ReadPlayerIndex(bytes)) Append(record);
  return true;
}

bool PlayerRoster::Save() {
  // Writing the list would replace the players the index holds: said at Load.
  if (index_unreadable_) return false;
  std::vector<PlayerRecord> records;
  for (const Player& player : players_) records.push_back(player.record);
  std::string reason;
  if (host::WriteFileAtomically(kIndexPath, WritePlayerIndex(records), &reason)) return true;
  std::fprintf(stderr, "Tamsel: %s not written: %s\n", kIndexPath, reason.c_str());
  // With no players there is nothing to lose, so the failure goes only to the error stream.
  if (!players_.empty()) ShowAlert("Cannot save user profile!", kAlertFlags);
  return false;
}

// The number is drawn before the record is appended, so the new player does not count as taking
// it. Names are not checked for duplicates: a second player of the same name gets a number and
// file of their own, but lookups by name keep finding the first.
void PlayerRoster::Add(std::string_view name) { selected_ = Append(PlayerRecord::Make(name, NextNumber())); }

void PlayerRoster::Remove(std::string_view name) {
  const int64_t index = FirstNamed(name);
  if (index < 0) return;
  // The file name comes from the record's number, so it is built before the record is erased.
  const std::string file = ProgressFileOf(players_[static_cast<size_t>(index)].record.number);
  // A player who never saved has no file: nothing to report.
  if (!host::RemoveFile(file) && host::PathExists(file)) ShowAlert("Error deleting user file!", kAlertFlags);
  // The player leaves the list even when the file could not be deleted. A selection or cursor on
  // this player keeps the old key, which no longer matches anyone and so reads as past the end.
  players_.erase(players_.begin() + index);
}

void PlayerRoster::Select(std::string_view name) {
  const int64_t index = FirstNamed(name);
  if (index >= 0) selected_ = players_[static_cast<size_t>(index)].key;
}

PlayerRoster::Position PlayerRoster::First() const { return players_.empty() ? kEnd : players_.front().key; }

PlayerRoster::Position PlayerRoster::Last() const { return players_.empty() ? kEnd : players_.back().key; }

PlayerRoster::Position PlayerRoster::Forward(Position from, int32_t n) const {
  const int64_t index = IndexOf(from);
  if (index < 0 || n <= 0) return from;
  // Added in 64 bits, so a huge step cannot wrap. With five players, three steps on from index 2
  // gives 5, which is past the last index 4 and so becomes kEnd.
  const int64_t to = index + n;
  return to < Count() ? players_[static_cast<size_t>(to)].key : kEnd;
}

PlayerRoster::Position PlayerRoster::Backward(Position from, int32_t n) const {
  const int64_t index = IndexOf(from);
  if (index < 0 || n <= 0) return from;
  // One step back from the first player gives -1 and so kEnd, not the first player again.
  const int64_t to = index - n;
  return to >= 0 ? players_[static_cast<size_t>(to)].key : kEnd;
}

const PlayerRecord* PlayerRoster::At(Position position) const {
  const int64_t index = IndexOf(position);
  return index < 0 ? nullptr : &players_[static_cast<size_t>(index)].record;
}

PlayerRecord* PlayerRoster::At(Position position) {
  const int64_t index = IndexOf(position);
  return index < 0 ? nullptr : &players_[static_cast<size_t>(index)].record;
}

// A linear search by key: kEnd and the key of a removed player both give -1, which the callers
// treat as no player.
int64_t PlayerRoster::IndexOf(Position position) const {
  if (position == kEnd) return -1;
  const auto found = std::find_if(players_.begin(), players_.end(), [&](const Player& p) { return p.key == position; });
  return found == players_.end() ? -1 : found - players_.begin();
}

PlayerRoster::Position PlayerRoster::Append(const PlayerRecord& record) {
  players_.push_back({next_key_, record});
  // Returns the key just used and moves on to the next. Keys are not reused after a removal, so an
  // old position cannot come to mean a newer player.
  return next_key_++;
}

int64_t PlayerRoster::FirstNamed(std::string_view name) const {
  const std::string_view stored = StoredForm(name);
  // The search name is cut to the stored length first; otherwise a name longer than a record holds
  // would never match its own player.
  const auto found =
      std::find_if(players_.begin(), players_.end(), [&](const Player& p) { return p.record.Name() == stored; });
  return found == players_.end() ? -1 : found - players_.begin();
}

bool PlayerRoster::IsTaken(int64_t number) const {
  const bool listed =
      std::any_of(players_.begin(), players_.end(), [&](const Player& p) { return p.record.number == number; });
  // A file without a listed player also blocks its number, or a new player would start with
  // someone else's progress. The cast keeps the value because NextNumber stops at INT32_MAX.
  return listed || host::PathExists(ProgressFileOf(static_cast<int32_t>(number)));
}

int32_t PlayerRoster::NextNumber() const {
  // Counted in 64 bits, so that the number after the largest one cannot wrap.
  for (int64_t n = players_.empty() ? 1 : int64_t{players_.back().record.number} + 1; n <= INT32_MAX; ++n) {
    if (!IsTaken(n)) return static_cast<int32_t>(n);
  }
  // Reached when nothing is free above the last player's number, for example when that number is
  // INT32_MAX; only now are the gaps from 1 upwards filled.
  for (int64_t n = 1; n <= INT32_MAX; ++n) {
    if (!IsTaken(n)) return static_cast<int32_t>(n);
  }
  return 0;  // every positive number taken: not reachable with a list that fits in memory
}

PlayerRoster& Roster() {
  static PlayerRoster roster;
  return roster;
}

void ClearPlayerList() { Roster().Clear(); }

// ---- WorldPort ----

WorldPort::WorldPort() : position_(Roster().First()) { Load(); }

void WorldPort::Load() {
  // Only a call that really read the index moves the cursor, so "load" on an already loaded roster
  // leaves it where it stands.
  if (Roster().Load()) position_ = Roster().First();
}

void WorldPort::RegisterMembers() {
  ZQScriptMembers<WorldPort> members(*this);
  members.ReadOnlyProperty("count", [](WorldPort&) { return Roster().Count(); })
      .Property(
          "player",
          [](WorldPort& port, const char* name) {
            // Renaming changes only the record in memory. The progress file is named after the
            // number, so it still belongs to the player.
            if (PlayerRecord* record = Roster().At(port.position_)) record->Rename(name);
          },
          [](WorldPort& port) {
            const PlayerRecord* record = Roster().At(port.position_);
            return record ? std::string(record->Name()) : std::string();
          })
      .ReadOnlyProperty("filename",
                        [](WorldPort&) {
                          // This follows the shared selection, whereas "currentFilename" follows
                          // this object's own cursor; the two differ as soon as the cursor moves
                          // without a "select".
                          const PlayerRecord* record = Roster().At(Roster().Selected());
                          return record ? PlayerRoster::ProgressFileOf(record->number) : std::string();
                        })
      .ReadOnlyProperty("currentFilename",
                        [](WorldPort& port) {
                          const PlayerRecord* record = Roster().At(port.position_);
                          return record ? PlayerRoster::ProgressFileOf(record->number) : std::string();
                        })
      .Method("load", [](WorldPort& port) { port.Load(); })
      .Method("save", [](WorldPort&) { Roster().Save(); })
      .Method("head", [](WorldPort& port) { port.position_ = Roster().First(); })
      .Method("tail", [](WorldPort& port) { port.position_ = Roster().Last(); })
      .Method("current", [](WorldPort& port) { port.position_ = Roster().Last(); })
      .Method("forward",
              [](WorldPort& port, const StepArgs& args) { port.position_ = Roster().Forward(port.position_, args.n); })
      .Method("backward",
              [](WorldPort& port, const StepArgs& args) { port.position_ = Roster().Backward(port.position_, args.n); })
      .Method("add", [](WorldPort&, const NameArgs& args) { Roster().Add(args.name); })
      .Method("remove", [](WorldPort&, const NameArgs& args) { Roster().Remove(args.name); })
      .Method("select", [](WorldPort&, const NameArgs& args) { Roster().Select(args.name); });
}

void RegisterWorldPortClass() {
  RegisterScriptClass(&world_port_class, WorldPort::kClassName, []() -> ZQScriptObject* { return new WorldPort(); });
}

void UnregisterWorldPortClass() { UnregisterScriptClass(&world_port_class); }
