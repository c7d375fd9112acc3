#pragma once
// The progress ledger: what the game knows of one player's journey. The
// start-up scripts describe the learning activities (with their levels and
// walk movies), the map of locations with their exits, and the groups of
// reward tokens, with ten script commands; an "RLedger" (ledger_class.h) then
// resets this state for a player and plays on it. All of it is one state for
// the whole game, shared by every RLedger.
//
//   ActivityInfo 5 ponte 1 3 0 1 PonteA 2 PonteB   ; id script kind levels specialExit [entry movie]...
//   MapState 10 5 1 3 40 1 11 2                    ; id activity group background music [exit target entry]...
//   SetTokenInfo 1 0 1 6                           ; id number rows total
//
// Entries are kept in the order they were defined; one defined again is
// appended, and lookups by id find the first. Tables refer to each other by
// index: entries are never removed before ReleaseLedgerTables.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest count a command may ask for: levels, buttons, laboratory
// values and slots are cut to it, and a token grid of more values than it
// is not made. Each table (activities, locations, token groups) holds at
// most this many entries; later definitions are dropped, which the debug
// log says once per table.
inline constexpr int32_t kLargestLedgerCount = 65536;

struct WalkMovie {
  int32_t entry_number = 0;
  std::string base_name;
};

struct LevelRecord {
  // How the player left the level: by going up, or down, a level.
  static constexpr int32_t kLeftUpwards = 1;
  static constexpr int32_t kLeftDownwards = 2;

  int32_t attempts = 0;
  int32_t correct = 0;
  int32_t mark = 0;
};

struct ActivityEntry {
  int32_t id = 0;
  std::string script_name;
  std::vector<WalkMovie> walk_movies;
  std::vector<LevelRecord> levels;
  int32_t current_level = 0;  // from 0
  int32_t points = 0;
  // An exit number whose exit leads back the way the player came (ledger_rules.h).
  int32_t special_exit = 0;
  // A level chosen for this activity while the player is in it, taken up at
  // the next commit.
  int32_t pending_level = 0;
  bool level_pending = false;
  bool earns_token = false;  // kind 1: its locations hold a token to earn
  bool hides_token = false;  // kind 2: no token shown
  bool auto_level = true;
  bool been_here = false;

  int32_t LevelCount() const { return static_cast<int32_t>(levels.size()); }
  // The level record at an index from 0; null outside the levels.
  LevelRecord* Level(int64_t index);
  // The pending level when one waits, else the current one.
  int32_t LevelInUse() const { return level_pending ? pending_level : current_level; }
  // Takes up a pending level, starting its points afresh.
  void CommitPendingLevel();
  // The index of the walk movie with this entry number; -1 when none.
  int32_t WalkMovieIndex(int32_t entry_number) const;
};

struct ExitEntry {
  int32_t number = 0;
  // What the script named: the target location's id and the entry number of
  // a walk movie of its activity.
  int32_t target_id = 0;
  int32_t entry_number = 0;
  // What they were found to be: location and walk-movie indices, -1 when
  // none (yet). An exit leads somewhere once it has its target; without a
  // walk movie the player goes there without one.
  int32_t target = -1;
  int32_t entry = -1;
  bool unresolved = false;

  bool Leads() const { return target >= 0; }
};

struct LocationEntry {
  int32_t id = 0;
  int32_t activity = -1;  // index in the activity table, -1 none
  std::vector<ExitEntry> exits;
  int32_t group_id = 0;    // 0 to 15
  int32_t background = 0;  // also the location's laboratory row, from 1
  int32_t bg_music = 0;
  bool exits_unresolved = false;
  bool token_to_earn = false;
  bool visited = false;
};

struct TokenGroup {
  // The laboratory's group: its tokens come from a grid of values.
  static constexpr int32_t kLaboratory = 2;

  int32_t id = 0;
  int32_t number = 0;  // kept, never read
  int32_t rows = 0;
  int32_t total = 0;  // tokens in the group; the laboratory grid's columns
  bool has_grid = false;
  std::vector<int32_t> grid;  // rows x total values, row by row
  int32_t rewarded = 0;
  int32_t tile_index = 1;

  // A grid value; 0 outside the grid.
  int32_t GridAt(int64_t index) const;
};

struct LedgerState {
  std::vector<ActivityEntry> activities;
  std::vector<LocationEntry> locations;
  std::vector<TokenGroup> groups;

  std::string player_path;  // the player's progress file; empty: none
  std::string player_name;
  bool practice = false;
  int32_t music = 0;
  int32_t game_status = 0;  // 0 playing, 1 finished, 2 finished and reported
  int32_t home = -1;        // location indices; -1 none
  int32_t current = -1;
  int32_t current_group = -1;      // group index
  std::optional<WalkMovie> entry;  // the walk movie of the exit last taken
  int32_t previous_location = 0;   // the id of the location the player came from
  int32_t super_user = 0;
  int32_t button_count = 0;
  std::vector<int32_t> button_status;  // button_count + 1 once "SetPlinkbotButton" made them
  int32_t lab_minimum = 0;
  int32_t lab_maximum = 0;
  std::vector<int32_t> lab_values;       // the laboratory's token values for this player
  std::vector<int32_t> lab_slots;        // per laboratory row, `total` slots of collected values (0 empty)
  std::array<int32_t, 8> walk_limits{};  // kept, never read
  // The tables whose dropped definitions the debug log named.
  struct {
    bool activities = false;
    bool locations = false;
    bool groups = false;
  } full_tables_said;

  // Indices of the first entry of an id; -1 when none.
  int32_t ActivityIndex(int32_t id) const;
  int32_t LocationIndex(int32_t id) const;
  int32_t GroupIndex(int32_t id) const;
  // The entries themselves; null when none.
  ActivityEntry* Activity(int32_t id);
  LocationEntry* Location(int32_t id);
  TokenGroup* Group(int32_t id);
  ActivityEntry* ActivityAt(int32_t index);
  LocationEntry* LocationAt(int32_t index);
  TokenGroup* GroupAt(int32_t index);
  ActivityEntry* ActivityOf(const LocationEntry& location) { return ActivityAt(location.activity); }
  LocationEntry* Current() { return LocationAt(current); }
  ActivityEntry* CurrentActivity();
  TokenGroup* CurrentGroup() { return GroupAt(current_group); }
  // Where an exit leads; null when it leads nowhere.
  LocationEntry* Target(const ExitEntry& exit);
  // The walk movie an exit shows; null when it leads nowhere.
  const WalkMovie* EntryOf(const ExitEntry& exit);
};

// The game's one ledger.
LedgerState& Ledger();

// "ActivityInfo", "MapState", "SetTokenInfo", "LabCDataSet", "NewTokenGroup",
// "PreSelectTokenRange", "MaxWalkMovie", "SetPlinkbotButton", "LoadQMD" and
// "IsFromPlinkbot".
void RegisterLedgerCommands();
// Empties the tables and forgets the player (the game's shutdown).
void ReleaseLedgerTables();

// A player's journey from its start: for the player's progress file (empty:
// none) and name, in practice or not. Every location, activity and token
// group starts afresh, the player stands at home, the laboratory values are
// drawn.
void ResetLedger(std::string_view player_path, std::string_view player_name, int32_t practice);
// Each location's token and visited mark start afresh; exits to locations
// defined after them find their targets.
void ResetLocations();
void ResetTokenGroups();
// Draws the laboratory's token values: distinct values from the range while
// any are left, then values of the range that may repeat (every value is the
// minimum when the range is empty); every slot emptied.
void DrawLabValues();

// The level hand-off file of "LoadQMD": up to nine pairs "activity level" of
// decimal numbers between blanks or line ends; the pairs up to the first one
// that does not read.
struct LevelHandOff {
  int32_t activity = 0;
  int32_t level = 0;  // from 1
};
std::vector<LevelHandOff> ParseLevelHandOff(std::string_view text);
// Each named activity's level becomes the one handed off (kept within its levels).
void ApplyLevelHandOff(const std::vector<LevelHandOff>& pairs);
// A level from 1 as an activity's level from 0, kept within its levels when it has any.
int32_t LevelIndexFor(const ActivityEntry& activity, int32_t level);
