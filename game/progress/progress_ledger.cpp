/*
 * Builds the game's tables of activities, locations and token groups from script commands, and
 * sets the progress kept in them back to its start. Entries refer to each other by index, so an
 * activity must be defined before the locations that use it; an exit may name a later location,
 * which is looked up at the next reset. The commands and resets all work on the one ledger that
 * Ledger() returns. ResetLedger starts a run of play over the tables already defined, while a
 * hand-off file can then set the levels of single activities.
 */
#include "game/progress/progress_ledger.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "engine/platform/geometry.h"
#include "engine/script/command.h"
#include "engine/script/interpreter.h"
#include "engine/script/script_args.h"
#include "game/base/random_draw.h"
#include "game/base/settings.h"
#include "host/files.h"
#include "host/random.h"

namespace {

// A hand-off file holds nine pairs; what lies past this many bytes is not read.
constexpr size_t kLongestHandOff = 64 * 1024;
constexpr int kHandOffPairs = 9;

// Limits a count from a script before it sizes a table: a negative one becomes 0, one too large
// becomes the largest allowed.
int32_t CountFrom(int32_t requested) { return std::clamp(requested, 0, kLargestLedgerCount); }

// The first entry wins, so a later definition with an id already in use is stored but not found by
// that id.
template <class Entry>
int32_t FirstWithId(const std::vector<Entry>& entries, int32_t id) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
  return found == entries.end() ? -1 : static_cast<int32_t>(found - entries.begin());
}

// True when a table has room for one more entry; the first definition it
// drops is named in the debug log, once per run.
template <class Entry>
bool HasRoom(const std::vector<Entry>& table, std::string_view command, bool& said) {
  if (table.size() < static_cast<size_t>(kLargestLedgerCount)) return true;
  if (!said) {
    // Marked in the ledger's flag for this table, so a script that goes on defining entries does
    // not fill the log.
    said = true;
    WriteScriptDebugLine(std::string(command) + ": the table is full at " + std::to_string(kLargestLedgerCount) +
                         " entries; this and later definitions are dropped");
  }
  return false;
}

// Gives null for -1, the answer of a failed search, so lookups can be chained without a check
// between them. The pointer goes into the vector and holds only until the next definition, which
// may move the entries.
template <class Entry>
Entry* EntryAt(std::vector<Entry>& entries, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < entries.size() ? &entries[static_cast<size_t>(index)] : nullptr;
}

// ---- Commands ----

struct ActivityInfoArgs {
  int32_t id = 0;
  std::string script_name;
  int32_t kind = 0;
  int32_t level_count = 0;
  int32_t special_exit = 0;
  ScriptArgsRest walk_movies;  // entry number, base name, ...
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("scriptName", script_name);
    visit("kind", kind);
    visit("levelCount", level_count);
    visit("specialExit", special_exit);
    visit("walkMovies", walk_movies);
  }
};

void ActivityInfoCommand(const ActivityInfoArgs& args) {
  LedgerState& ledger = Ledger();
  if (!HasRoom(ledger.activities, "ActivityInfo", ledger.full_tables_said.activities)) return;
  ActivityEntry activity;
  activity.id = args.id;
  activity.script_name = args.script_name;
  // Kind 1 earns a token and kind 2 hides it; any other kind does neither.
  activity.earns_token = args.kind == 1;
  activity.hides_token = args.kind == 2;
  activity.special_exit = args.special_exit;
  activity.levels.resize(static_cast<size_t>(CountFrom(args.level_count)));
  const std::vector<std::string>& words = args.walk_movies.texts;
  // Takes the words in pairs and stops at the first empty word or at a last word without a
  // partner, so "1 walk 2" gives one walk movie.
  for (size_t i = 0; i + 1 < words.size() && !words[i].empty() && !words[i + 1].empty(); i += 2) {
    activity.walk_movies.push_back({script_args::ReadInteger(words[i]), words[i + 1]});
  }
  ledger.activities.push_back(std::move(activity));
}

struct MapStateArgs {
  int32_t id = 0;
  int32_t activity_id = 0;
  int32_t group_id = 0;
  int32_t background = 0;
  int32_t bg_music = 0;
  ScriptArgsRest exits;  // exit number, target id, target entry, ...
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("activityId", activity_id);
    visit("groupId", group_id);
    visit("background", background);
    visit("bgMusic", bg_music);
    visit("exits", exits);
  }
};

// Finds where an exit leads among the locations defined so far.
void Resolve(LedgerState& ledger, ExitEntry& exit) {
  // Both indices are set afresh: an unknown target leaves the two at -1, and a known target whose
  // activity has no such entry number leaves only the walk movie at -1.
  exit.target = ledger.LocationIndex(exit.target_id);
  exit.entry = -1;
  if (const LocationEntry* target = ledger.LocationAt(exit.target)) {
    if (const ActivityEntry* activity = ledger.ActivityOf(*target))
      exit.entry = activity->WalkMovieIndex(exit.entry_number);
  }
}

void MapStateCommand(const MapStateArgs& args) {
  LedgerState& ledger = Ledger();
  if (!HasRoom(ledger.locations, "MapState", ledger.full_tables_said.locations)) return;
  LocationEntry location;
  location.id = args.id;
  // Looked up now and not again, so an activity defined after this location is not joined to it.
  location.activity = ledger.ActivityIndex(args.activity_id);
  if (const ActivityEntry* activity = ledger.ActivityAt(location.activity))
    location.token_to_earn = activity->earns_token;
  // Only the low four bits count: 18 is stored as 2, and the group is later searched for under
  // that number.
  location.group_id = args.group_id & 15;
  location.background = args.background;
  location.bg_music = args.bg_music;
  const std::vector<std::string>& words = args.exits.texts;
  // Exits come in threes, and the first empty or missing word ends them: five words give one exit,
  // and the last two are ignored.
  for (size_t i = 0; i + 2 < words.size() && !words[i].empty() && !words[i + 1].empty() && !words[i + 2].empty();
       i += 3) {
    ExitEntry exit;
    exit.number = script_args::ReadInteger(words[i]);
    exit.target_id = script_args::ReadInteger(words[i + 1]);
    exit.entry_number = script_args::ReadInteger(words[i + 2]);
    if (ledger.LocationIndex(exit.target_id) >= 0) {
      Resolve(ledger, exit);
    } else {
      // The target may be defined further on, or be this very location, which joins the table only
      // at the end. The flag on the location lets ResetLocations pass over locations with nothing
      // left to look up.
      exit.unresolved = true;
      location.exits_unresolved = true;
    }
    location.exits.push_back(exit);
  }
  // The first location defined becomes the home where play starts. The size before the entry is
  // added is the index it will have.
  if (ledger.home < 0) ledger.home = static_cast<int32_t>(ledger.locations.size());
  ledger.locations.push_back(std::move(location));
}

struct TokenInfoArgs {
  int32_t id = 0;
  int32_t number = 0;
  int32_t rows = 0;
  int32_t total = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("number", number);
    visit("rows", rows);
    visit("total", total);
  }
};

void SetTokenInfoCommand(const TokenInfoArgs& args) {
  LedgerState& ledger = Ledger();
  if (!HasRoom(ledger.groups, "SetTokenInfo", ledger.full_tables_said.groups)) return;
  TokenGroup group;
  group.id = args.id;
  group.number = args.number;
  group.rows = CountFrom(args.rows);
  group.total = CountFrom(args.total);
  // Only the laboratory has a grid; one larger than the largest count is not made.
  const int64_t values = int64_t{group.rows} * group.total;
  if (group.id == TokenGroup::kLaboratory && values <= kLargestLedgerCount) {
    group.has_grid = true;
    group.grid.assign(static_cast<size_t>(values), 0);
  }
  ledger.groups.push_back(std::move(group));
}

struct LabDataArgs {
  int32_t group_id = 0;
  ScriptArgsRest values;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("groupId", group_id);
    visit("values", values);
  }
};

void LabCDataSetCommand(const LabDataArgs& args) {
  TokenGroup* group = Ledger().Group(args.group_id);
  // The grid must exist already, so the group's SetTokenInfo has to come first; otherwise the
  // values are dropped.
  if (!group || !group->has_grid) return;
  for (size_t i = 0; i < group->grid.size(); ++i) {
    // The grid keeps its size: missing values become 0, and surplus ones are ignored.
    group->grid[i] = i < args.values.texts.size() ? script_args::ReadInteger(args.values.texts[i]) : 0;
  }
}

struct TokenRangeArgs {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t count = 0;
  int32_t slot_count = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("minimum", minimum);
    visit("maximum", maximum);
    visit("count", count);
    visit("slotCount", slot_count);
  }
};

void PreSelectTokenRangeCommand(const TokenRangeArgs& args) {
  LedgerState& ledger = Ledger();
  ledger.lab_minimum = args.minimum;
  ledger.lab_maximum = args.maximum;
  // The values stay 0 until DrawLabValues draws them from the range, which ResetLedger does at the
  // start of play.
  ledger.lab_values.assign(static_cast<size_t>(CountFrom(args.count)), 0);
  ledger.lab_slots.assign(static_cast<size_t>(CountFrom(args.slot_count)), 0);
}

struct WalkLimitArgs {
  std::array<int32_t, 8> limits{};
  template <class Visitor>
  void Visit(Visitor& visit) {
    static constexpr const char* kNames[] = {"limit1", "limit2", "limit3", "limit4",
                                             "limit5", "limit6", "limit7", "limit8"};
    for (size_t i = 0; i < limits.size(); ++i) visit(kNames[i], limits[i]);
  }
};

// Replaces all eight limits together.
void MaxWalkMovieCommand(const WalkLimitArgs& args) { Ledger().walk_limits = args.limits; }

struct ButtonArgs {
  int32_t count = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("count", count);
  }
};

void SetPlinkbotButtonCommand(const ButtonArgs& args) {
  LedgerState& ledger = Ledger();
  ledger.button_count = CountFrom(args.count);
  // Statuses run from 0 to the count inclusive, so a count of 3 needs four places.
  ledger.button_status.assign(static_cast<size_t>(ledger.button_count) + 1, 0);
}

struct HandOffArgs {
  std::string file_name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("fileName", file_name);
  }
};

// Reads the hand-off file from the start-up folder, then deletes it. A name
// that is absolute, names a drive, climbs with ".." or leads out of the
// folder through a link is not touched.
void LoadQMDCommand(const HandOffArgs& args) {
  const std::string path = CurrentFolderFile(args.file_name);
  // Checked before anything is opened, because the command ends by deleting the file at this path.
  if (path.empty() || !host::IsRegularFileInside(CurrentFolder(), path)) return;
  host::File file;
  if (!file.Open(path, host::OpenMode::kRead)) return;
  std::string text(kLongestHandOff, '\0');
  // Cuts the buffer to the bytes that were read; a negative result from a failed read counts as
  // none.
  text.resize(static_cast<size_t>(std::max<int64_t>(file.Read(text.data(), text.size()), 0)));
  // Closed before it is deleted, since some systems refuse to remove a file that is still open.
  file.Close();
  ApplyLevelHandOff(ParseLevelHandOff(text));
  // Deleted even when no pair could be read, so the levels are handed over once and not again at
  // the next start.
  host::RemoveFile(path);
}

// Does nothing with its value; registering it lets scripts use the name.
void NewTokenGroupCommand(ZQValue) {}

// Answers 1 once ResetLedger was given a player path, 0 while the path is empty.
void IsFromPlinkbotCommand(ZQValue) { SetResultNumber(Ledger().player_path.empty() ? 0 : 1); }

// ---- The hand-off file's numbers ----

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number after blanks, as "%d" reads one (saturating); false when none is there.
bool ReadDecimal(std::string_view text, size_t& at, int32_t& value) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  // A separate index is used for the number, so the caller's place moves past the blanks but not
  // past a sign that has no digit after it.
  size_t i = at;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  int64_t number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Held at one above INT32_MAX after each digit, so however long the number is, the
    // multiplication cannot overflow. The extra one lets the smallest negative value through:
    // "-2147483648" is read exactly, while "99999999999" ends as 2147483647.
    number = std::min<int64_t>(number * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  }
  value = ZQSaturate(negative ? -number : number);
  at = i;
  return true;
}

}  // namespace

// ---- Entries ----

LevelRecord* ActivityEntry::Level(int64_t index) {
  // The index counts from 0 and is taken in 64 bits, so a caller's arithmetic can be checked here
  // before it is narrowed.
  return index >= 0 && index < LevelCount() ? &levels[static_cast<size_t>(index)] : nullptr;
}

// Without the flag this does nothing, so calling it at every move is harmless. With it, the level
// changes and its points start at 0.
void ActivityEntry::CommitPendingLevel() {
  if (!level_pending) return;
  current_level = pending_level;
  points = 0;
  level_pending = false;
}

int32_t ActivityEntry::WalkMovieIndex(int32_t entry_number) const {
  const auto found = std::find_if(walk_movies.begin(), walk_movies.end(),
                                  [&](const WalkMovie& movie) { return movie.entry_number == entry_number; });
  return found == walk_movies.end() ? -1 : static_cast<int32_t>(found - walk_movies.begin());
}

// Reads 0 outside the grid, which includes every index of a group that has no grid.
int32_t TokenGroup::GridAt(int64_t index) const {
  return index >= 0 && static_cast<uint64_t>(index) < grid.size() ? grid[static_cast<size_t>(index)] : 0;
}

int32_t LedgerState::ActivityIndex(int32_t id) const { return FirstWithId(activities, id); }
int32_t LedgerState::LocationIndex(int32_t id) const { return FirstWithId(locations, id); }
int32_t LedgerState::GroupIndex(int32_t id) const { return FirstWithId(groups, id); }
ActivityEntry* LedgerState::Activity(int32_t id) { return ActivityAt(ActivityIndex(id)); }
LocationEntry* LedgerState::Location(int32_t id) { return LocationAt(LocationIndex(id)); }
TokenGroup* LedgerState::Group(int32_t id) { return GroupAt(GroupIndex(id)); }
ActivityEntry* LedgerState::ActivityAt(int32_t index) { return EntryAt(activities, index); }
LocationEntry* LedgerState::LocationAt(int32_t index) { return EntryAt(locations, index); }
TokenGroup* LedgerState::GroupAt(int32_t index) { return EntryAt(groups, index); }

// Null when the player stands nowhere or the location has no activity.
ActivityEntry* LedgerState::CurrentActivity() {
  const LocationEntry* location = Current();
  return location ? ActivityOf(*location) : nullptr;
}

LocationEntry* LedgerState::Target(const ExitEntry& exit) { return exit.Leads() ? LocationAt(exit.target) : nullptr; }

const WalkMovie* LedgerState::EntryOf(const ExitEntry& exit) {
  const LocationEntry* target = Target(exit);
  const ActivityEntry* activity = target ? ActivityOf(*target) : nullptr;
  // An entry of -1 turns into a huge value in the cast, so this one comparison rejects both a
  // missing walk movie and an index past the end.
  if (!activity || static_cast<size_t>(exit.entry) >= activity->walk_movies.size()) return nullptr;
  return &activity->walk_movies[static_cast<size_t>(exit.entry)];
}

LedgerState& Ledger() {
  static LedgerState ledger;
  return ledger;
}

void RegisterLedgerCommands() {
  RegisterScriptCommand("ActivityInfo", ActivityInfoCommand);
  RegisterScriptCommand("MapState", MapStateCommand);
  RegisterScriptCommand("SetTokenInfo", SetTokenInfoCommand);
  RegisterScriptCommand("LabCDataSet", LabCDataSetCommand);
  RegisterScriptFunction("NewTokenGroup", NewTokenGroupCommand);
  RegisterScriptCommand("PreSelectTokenRange", PreSelectTokenRangeCommand);
  RegisterScriptCommand("MaxWalkMovie", MaxWalkMovieCommand);
  RegisterScriptCommand("SetPlinkbotButton", SetPlinkbotButtonCommand);
  RegisterScriptCommand("LoadQMD", LoadQMDCommand);
  RegisterScriptFunction("IsFromPlinkbot", IsFromPlinkbotCommand);
}

// Drops the definitions along with the progress, unlike ResetLedger; the scripts must define the
// tables again before the next play.
void ReleaseLedgerTables() { Ledger() = LedgerState(); }

// ---- Resets ----

void ResetLedger(std::string_view player_path, std::string_view player_name, int32_t practice) {
  LedgerState& ledger = Ledger();
  ledger.practice = practice != 0;
  ledger.player_path = player_path;
  ledger.player_name = player_name;
  ledger.music = 1;
  ledger.game_status = 0;
  // Home is -1 when no location was defined, and then the player stands nowhere and has no token
  // group.
  ledger.current = ledger.home;
  ledger.entry.reset();
  const LocationEntry* home = ledger.LocationAt(ledger.home);
  ledger.current_group = home ? ledger.GroupIndex(home->group_id) : -1;
  ledger.previous_location = 0;
  ledger.super_user = 0;
  // Each button starts with its status set, to be cleared when it is first read.
  std::fill(ledger.button_status.begin(), ledger.button_status.end(), 1);
  ResetLocations();
  // The definitions stay; only what the player did goes. Outside practice each activity starts out
  // choosing its own levels.
  for (ActivityEntry& activity : ledger.activities) {
    activity.current_level = 0;
    activity.points = 0;
    activity.auto_level = !ledger.practice;
    activity.been_here = false;
    activity.level_pending = false;
    activity.pending_level = 0;
    std::fill(activity.levels.begin(), activity.levels.end(), LevelRecord());
  }
  ResetTokenGroups();
  DrawLabValues();
}

void ResetLocations() {
  LedgerState& ledger = Ledger();
  for (LocationEntry& location : ledger.locations) {
    const ActivityEntry* activity = ledger.ActivityOf(location);
    // Worked out again from the activity, so tokens already earned can be earned once more.
    location.token_to_earn = activity && activity->earns_token;
    location.visited = false;
    if (!location.exits_unresolved) continue;
    for (ExitEntry& exit : location.exits) {
      if (!exit.unresolved) continue;
      Resolve(ledger, exit);
      // Cleared whether or not the target was found. An exit to an id that is still undefined
      // keeps target -1 and is not looked up at later resets.
      exit.unresolved = false;
    }
    location.exits_unresolved = false;
  }
}

void ResetTokenGroups() {
  for (TokenGroup& group : Ledger().groups) {
    // Tiles count from 1, while no token has been rewarded yet.
    group.rewarded = 0;
    group.tile_index = 1;
  }
}

void DrawLabValues() {
  LedgerState& ledger = Ledger();
  // Counted in 64 bits with both ends included: a range from 3 to 6 gives 4. A maximum below the
  // minimum gives 0 or less, and then every value is the minimum.
  const int64_t span = int64_t{ledger.lab_maximum} - ledger.lab_minimum + 1;
  std::fill(ledger.lab_slots.begin(), ledger.lab_slots.end(), 0);
  if (span <= 0) {
    std::fill(ledger.lab_values.begin(), ledger.lab_values.end(), ledger.lab_minimum);
    return;
  }
  // A draw reaches only the generator's values: distinct ones run out there.
  const int64_t reachable = std::min<int64_t>(span, host::kRandomMax + 1);
  std::vector<bool> taken(static_cast<size_t>(reachable), false);
  for (size_t i = 0; i < ledger.lab_values.size(); ++i) {
    // Values differ as long as unused ones remain. With 4 reachable offsets and 6 values, the
    // first four are distinct and the last two may repeat; without this test the loop would never
    // end at the fifth.
    const bool distinct = static_cast<int64_t>(i) < reachable;
    int64_t offset = 0;
    do {
      // Draws again while the offset is in use. A span too wide for 32 bits takes the generator's
      // number as it comes, which covers only the lower part of the range.
      offset = span <= INT32_MAX ? RandomExcept(static_cast<int32_t>(span), -1) : host::Random();
    } while (distinct && taken[static_cast<size_t>(offset)]);
    taken[static_cast<size_t>(offset)] = true;
    ledger.lab_values[i] = static_cast<int32_t>(ledger.lab_minimum + offset);
  }
}

// ---- The level hand-off ----

std::vector<LevelHandOff> ParseLevelHandOff(std::string_view text) {
  std::vector<LevelHandOff> pairs;
  size_t at = 0;
  for (int i = 0; i < kHandOffPairs; ++i) {
    LevelHandOff pair;
    // A pair counts only when both numbers are there: "3 2 5" gives activity 3 with level 2, and
    // the lone 5 is dropped.
    if (!ReadDecimal(text, at, pair.activity) || !ReadDecimal(text, at, pair.level)) break;
    pairs.push_back(pair);
  }
  return pairs;
}

void ApplyLevelHandOff(const std::vector<LevelHandOff>& pairs) {
  for (const LevelHandOff& pair : pairs) {
    // Ids that no activity has are passed over. The tables must therefore be defined before the
    // hand-off is applied.
    if (ActivityEntry* activity = Ledger().Activity(pair.activity)) {
      activity->current_level = LevelIndexFor(*activity, pair.level);
    }
  }
}

// Turns a level counted from 1 into an index from 0 within the activity's levels: with 5 levels, 3
// becomes 2, 9 becomes 4 and 0 becomes 0. The subtraction is done in 64 bits so the smallest
// number cannot wrap.
int32_t LevelIndexFor(const ActivityEntry& activity, int32_t level) {
  const int64_t index = int64_t{level} - 1;
  // Without levels there is no range to clamp to, and an upper limit of -1 would be invalid for
  // the clamp, so the index is kept as it is.
  if (activity.LevelCount() == 0) return ZQSaturate(index);
  return static_cast<int32_t>(std::clamp<int64_t>(index, 0, activity.LevelCount() - 1));
}
