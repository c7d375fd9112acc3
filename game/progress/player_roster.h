#pragma once
// The player roster: the players who played on this computer, in the player
// index "Users\Tamsel.dat" (player_index.h), and the player chosen to play.
// There is one list for the whole game. The script class "WorldPort" is a
// cursor over it; every WorldPort shares the list and the selection.
//
//   quem=WorldPort                 ; reads the index, the first time in a run
//   play quem add Ana              ; player 1 (or the next free number), selected
//   get quem filename arquivo      ; "Users\user1.dat", the selected player's progress
//   play quem save                 ; the index written whole
//
// The index is read once per run, by the first WorldPort, and written only
// by "save", whole and atomically: a save that cannot finish leaves the old
// index as it was. An index that is there but cannot be read is never
// written in that run (the list would replace its players), and an alert
// says so once; so does one when the players' folder cannot be written, whose
// players are still listed and played. A position, or the selection, whose
// player was removed is past the end, where names and file names read ""
// and writes do nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/object.h"
#include "game/formats/player_index.h"

class PlayerRoster {
 public:
  // A place in the list: the key of a player, or kEnd past the last one.
  using Position = uint64_t;
  static constexpr Position kEnd = 0;

  static constexpr const char* kIndexPath = "Users\\Tamsel.dat";
  // The progress file of a player's number: "Users\user<number>.dat".
  static std::string ProgressFileOf(int32_t number);

  // Reads the index when it was not read yet in this run; true when it read
  // one. A missing index reads as no players; one that cannot be read too,
  // after the alert "Cannot read user profiles!". Before it, the alert
  // "Progress will not be kept: ..." when the players' folder cannot be written.
  bool Load();
  // Writes the index whole. When it cannot be written and there are players,
  // the alert "Cannot save user profile!"; the old index is kept. Nothing is
  // written when the index could not be read.
  bool Save();
  // Appends a player with the next number and selects it. The number is the
  // last player's + 1, passing over numbers that are listed or whose progress
  // file exists; past the 32-bit range, the smallest such free number.
  void Add(std::string_view name);
  // Removes the first player of this name, with their progress file.
  void Remove(std::string_view name);
  // Selects the first player of this name; the selection stays otherwise.
  void Select(std::string_view name);

  int32_t Count() const { return static_cast<int32_t>(players_.size()); }
  Position First() const;
  Position Last() const;
  // `n` players on (back); past either end is kEnd, which stays where it is.
  Position Forward(Position from, int32_t n) const;
  Position Backward(Position from, int32_t n) const;
  // The player at a position; null past the end.
  const PlayerRecord* At(Position position) const;
  PlayerRecord* At(Position position);
  Position Selected() const { return selected_; }

  // Forgets every player and that the index was read (the game's shutdown).
  void Clear() { *this = PlayerRoster(); }

 private:
  struct Player {
    Position key;
    PlayerRecord record;
  };
  // The index of the player at a position, or -1.
  int64_t IndexOf(Position position) const;
  Position Append(const PlayerRecord& record);
  int64_t FirstNamed(std::string_view name) const;
  bool IsTaken(int64_t number) const;
  int32_t NextNumber() const;

  std::vector<Player> players_;
  Position selected_ = kEnd;
  Position next_key_ = 1;
  bool loaded_ = false;
  bool index_unreadable_ = false;
};

// The game's one roster.
PlayerRoster& Roster();
// Empties the roster at shutdown.
void ClearPlayerList();

class WorldPort : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "WorldPort";

  // At the first player, after reading the index when it was not read yet.
  WorldPort();

  ZQScriptObject* Clone() override { return nullptr; }
  // "count", "player", "filename", "currentFilename" and the methods "load",
  // "save", "head", "tail", "current", "forward", "backward", "add",
  // "remove", "select".
  void RegisterMembers() override;

  PlayerRoster::Position Position() const { return position_; }

 private:
  void Load();

  PlayerRoster::Position position_ = PlayerRoster::kEnd;
};

void RegisterWorldPortClass();
void UnregisterWorldPortClass();
