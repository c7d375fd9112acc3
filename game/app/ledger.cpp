/*
 * Gives scripts their view of the player's progress: levels, the walk between locations, tokens
 * and the laboratory grid. The script object is a thin front: its members read their arguments and
 * work on the one shared state behind Ledger(), partly through the free functions above them. Many
 * answers start from the current location, follow it to its activity or token group, and fall back
 * to 0, "0" or false when there is none. Some reads also change the state, such as flags that turn
 * true once they are read, so the number and order of reads matters to scripts.
 */
#include "game/app/ledger.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/search_path.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "game/app/progress_ledger.h"
#include "game/app/progress_records.h"
#include "game/objects/variable_file.h"
#include "host/files.h"

namespace {

ZQScriptClassRecord ledger_class;

// The player whose answers make a super user, in any case.
constexpr std::string_view kSuperUserName = "Quillfern";

// Counters are added up in 64 bits and brought back here, so 2147483647 plus 1 stays 2147483647
// instead of overflowing.
int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Folds only A to Z and knows no locale, so letters outside ASCII have to match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// ---- Levels ----

int64_t ReadLevel(LedgerState& ledger, std::optional<int32_t> id) {
  // Levels are stored from 0 and told from 1, which leaves 0 to mean that there is no such
  // activity. Asking by id changes nothing. Asking without one commits a pending level first, so a
  // plain read can be what makes a new level take effect.
  if (id) {
    const ActivityEntry* activity = ledger.Activity(*id);
    return activity ? int64_t{activity->LevelInUse()} + 1 : 0;
  }
  ActivityEntry* activity = ledger.CurrentActivity();
  if (!activity) return 0;
  activity->CommitPendingLevel();
  return int64_t{activity->current_level} + 1;
}

// "level" written: `set led level N` for the current activity (when it
// chooses its own levels), `set led level ID N` for another, or for the
// current one by its id, which takes the level up at the next commit.
void WriteLevel(LedgerState& ledger, const std::vector<std::string>& values) {
  // The last value is the level and, from two values on, the first is the id: "7 3" writes level 3
  // of activity 7. Values in between are ignored, and a write without values counts as level 0.
  const int32_t level = values.empty() ? 0 : script_args::ReadInteger(values.back());
  const bool with_id = values.size() >= 2;
  ActivityEntry* activity = nullptr;
  if (with_id) {
    activity = ledger.Activity(script_args::ReadInteger(values.front()));
    if (!activity) return;
  } else {
    activity = ledger.CurrentActivity();
    if (!activity || !activity->auto_level) return;
  }
  const int32_t index = LevelIndexFor(*activity, level);
  // Points belong to the level they were made on, so a real change clears them, while writing the
  // same level again keeps them. This runs before the pending branch: the points go at once even
  // when the level itself changes only later.
  if (activity->LevelCount() > 0 && index != activity->current_level) activity->points = 0;
  // The current activity addressed by its id keeps its current_level for now. Until the commit,
  // addAttempt and the count of correct answers without an id still work on the old level.
  if (with_id && activity == ledger.CurrentActivity()) {
    activity->level_pending = true;
    activity->pending_level = index;
    return;
  }
  // Only the form without an id marks the level being left, and LevelButtonFrame shows that mark
  // later. It has to be set before current_level is overwritten below; writing the same level
  // again leaves the old mark alone.
  if (!with_id) {
    if (LevelRecord* left = activity->Level(activity->current_level)) {
      if (index > activity->current_level) left->mark = LevelRecord::kLeftUpwards;
      if (index < activity->current_level) left->mark = LevelRecord::kLeftDownwards;
    }
  }
  activity->current_level = index;
}

// The frame of level button `button` (from 1): lit for the level in use,
// else by how the player left that level.
int64_t LevelButtonFrame(LedgerState& ledger, int32_t id, int32_t button) {
  ActivityEntry* activity = ledger.Activity(id);
  if (!activity) return 0;
  // Button 2 gives frame 7 when its level is in use, 21 when that level was left upwards, 37 when
  // it was left downwards and 5 otherwise. The level in use is tested first, so an old mark on it
  // does not show. The sums are made in 64 bits because a script may pass any button number.
  const int64_t b = button;
  if (b == int64_t{activity->LevelInUse()} + 1) return 4 * b - 1;
  const LevelRecord* level = activity->Level(b - 1);
  const int32_t mark = level ? level->mark : 0;
  if (mark == LevelRecord::kLeftUpwards) return 4 * b + 13;
  if (mark == LevelRecord::kLeftDownwards) return 4 * b + 29;
  return 4 * b - 3;
}

// With an id the count is that of the level LevelInUse names; without one it is that of
// current_level, where addAttempt adds. Unlike ReadLevel, this read does not commit a pending
// level.
int32_t CorrectCount(LedgerState& ledger, std::optional<int32_t> id) {
  ActivityEntry* activity = id ? ledger.Activity(*id) : ledger.CurrentActivity();
  if (!activity) return 0;
  const LevelRecord* level = activity->Level(id ? activity->LevelInUse() : activity->current_level);
  return level ? level->correct : 0;
}

// ---- Exits ----

bool LeadsTo(LedgerState& ledger, const ExitEntry& exit, int32_t location_id) {
  const LocationEntry* target = ledger.Target(exit);
  return target && target->id == location_id;
}

// The exit numbered `n` at the current location. An activity with a special
// exit turns it round: its number leads back where the player came from,
// any other number along the first way that does not.
const ExitEntry* ChooseExit(LedgerState& ledger, int32_t n) {
  const LocationEntry* here = ledger.Current();
  if (!here) return nullptr;
  const ActivityEntry* activity = ledger.ActivityOf(*here);
  const int32_t special = activity ? activity->special_exit : 0;
  // With special exit 2 and the player come from location 5, number 2 takes the first exit that
  // leads to 5 and number 3 the first that leads elsewhere. The exits' own numbers play no part
  // here, so 3 and 4 give the same exit. Leads() is asked as well, because an exit whose target is
  // not found makes LeadsTo false and would otherwise pass as a way elsewhere.
  if (special != 0) {
    for (const ExitEntry& exit : here->exits) {
      if (exit.Leads() && LeadsTo(ledger, exit, ledger.previous_location) == (n == special)) return &exit;
    }
  }
  // The plain rule by exit number. It also serves an activity with a special exit when the search
  // above found nothing, for example when no exit leads back.
  for (const ExitEntry& exit : here->exits) {
    if (exit.Leads() && exit.number == n) return &exit;
  }
  return nullptr;
}

// The current location's way back to where the player came from.
const ExitEntry* WayBack(LedgerState& ledger) {
  const LocationEntry* here = ledger.Current();
  if (!here) return nullptr;
  // The first match wins when several exits lead there. LeadsTo is false when the target is not
  // found, so callers may use the target of the returned exit without a null check.
  for (const ExitEntry& exit : here->exits) {
    if (LeadsTo(ledger, exit, ledger.previous_location)) return &exit;
  }
  return nullptr;
}

void TakeExit(LedgerState& ledger, int32_t n) {
  // In practice the number does not matter: any exit leaves the player at no location, with no
  // walk movie. The previous location and the token group stay as they were.
  if (ledger.practice) {
    ledger.current = -1;
    ledger.entry.reset();
    return;
  }
  // The commit comes before the choice of exit, so a pending level is taken up even when the
  // number leads nowhere and the player stays.
  if (ActivityEntry* activity = ledger.CurrentActivity()) activity->CommitPendingLevel();
  const ExitEntry* exit = ChooseExit(ledger, n);
  if (!exit) return;
  // The movie and the previous location must be taken while current still names the place being
  // left. The group is looked up last, because it has to be that of the new location.
  const WalkMovie* movie = ledger.EntryOf(*exit);
  ledger.entry = movie ? std::optional(*movie) : std::nullopt;
  ledger.previous_location = ledger.Current()->id;
  ledger.current = exit->target;
  ledger.current_group = ledger.GroupIndex(ledger.Current()->group_id);
}

// Jumps to a location by its id without using an exit. An unknown id changes nothing, not even a
// pending level. The previous location is kept, so WayBack at the new place still looks for the
// one that the last exit left.
void GoToForPractice(LedgerState& ledger, int32_t id) {
  const int32_t location = ledger.LocationIndex(id);
  if (location < 0) return;
  if (ActivityEntry* activity = ledger.CurrentActivity()) activity->CommitPendingLevel();
  ledger.current = location;
  ledger.entry.reset();
  ledger.current_group = ledger.GroupIndex(ledger.Current()->group_id);
}

// Asks ChooseExit, so where a special exit turns the numbers round, the icon agrees with the way
// TakeExit would go. The answer stays 0 until the target has been visited.
int32_t DirectionIcon(LedgerState& ledger, int32_t n) {
  const ExitEntry* exit = ChooseExit(ledger, n);
  const LocationEntry* target = exit ? ledger.Target(*exit) : nullptr;
  if (!target || !target->visited) return 0;
  const ActivityEntry* activity = ledger.ActivityOf(*target);
  return activity ? activity->id : 0;
}

// The walk movie that brought the player here.
std::string TransitionMovie(LedgerState& ledger) {
  const LocationEntry* here = ledger.Current();
  // "0" tells the script that there is no movie to play, as after a jump for practice, which
  // clears the entry.
  if (!ledger.entry || !here) return "0";
  const std::string& base = ledger.entry->base_name;
  if (const ExitEntry* back = WayBack(ledger)) {
    const LocationEntry* from = ledger.Target(*back);
    // Two locations of the same activity use a fixed pair of movies, chosen by whether either end
    // is location 35; the entry's base name is not used.
    if (from->activity == here->activity) {
      return here->id == 35 || from->id == 35 ? "BrdgWalkBG1.smk" : "BrdgWalkBG2.smk";
    }
    // The letter follows the group of the place left. Without a way back, the last line takes the
    // group of the place reached instead. A base name "Hill" gives "Hilla.smk" for group 1 and
    // "Hillb.smk" for any other.
    return base + (from->group_id == 1 ? "a" : "b") + ".smk";
  }
  // These two arrivals, from 1 at 21 and from 37 at 311, play no movie when no exit leads back.
  if ((here->id == 21 && ledger.previous_location == 1) || (here->id == 311 && ledger.previous_location == 37)) {
    return "0";
  }
  return base + (here->group_id == 1 ? "a" : "b") + ".smk";
}

// ---- Tokens and the laboratory ----

// The laboratory slot of a row (from 1) and column (from 0); null outside the slots.
int32_t* LabSlot(LedgerState& ledger, const TokenGroup& group, int64_t row, int64_t column) {
  // Slots lie row after row with total slots to a row: with a total of 4, row 2 and column 1 give
  // index (2 - 1) * 4 + 1 = 5. The column is held below the total because column 4 of row 1 would
  // otherwise be the first slot of row 2.
  if (row < 1 || column < 0 || column >= group.total) return nullptr;
  const int64_t index = (row - 1) * group.total + column;
  return index < static_cast<int64_t>(ledger.lab_slots.size()) ? &ledger.lab_slots[static_cast<size_t>(index)]
                                                               : nullptr;
}

// The grid value a row's token shows in a column: the row's laboratory value picks the grid's row.
int32_t LabGridValue(const LedgerState& ledger, const TokenGroup& group, int64_t row, int64_t column) {
  if (row < 1 || row > static_cast<int64_t>(ledger.lab_values.size()) || column < 0 || column >= group.total) return 0;
  // The laboratory value counts grid rows from 1. With a value of 3, a total of 4 and column 1,
  // the cell is (3 - 1) * 4 + 1 = 9.
  return group.GridAt((int64_t{ledger.lab_values[static_cast<size_t>(row - 1)]} - 1) * group.total + column);
}

// The first empty slot of a row; -1 when it is full.
int32_t FirstEmptySlot(LedgerState& ledger, const TokenGroup& group, int64_t row) {
  // A row outside the slots has no empty slot either, so it gives -1 just like a full one.
  for (int32_t i = 0; i < group.total; ++i) {
    const int32_t* slot = LabSlot(ledger, group, row, i);
    if (slot && *slot == 0) return i;
  }
  return -1;
}

// Goes by the grid and not by the group's id, since the callers need grid values; they answer 0 or
// do nothing when this is null.
TokenGroup* LaboratoryGroup(LedgerState& ledger) {
  TokenGroup* group = ledger.CurrentGroup();
  return group && group->has_grid ? group : nullptr;
}

int32_t BacterialId(LedgerState& ledger, int32_t a, std::optional<int32_t> b) {
  const TokenGroup* group = LaboratoryGroup(ledger);
  if (!group) return 0;
  int64_t row = 0, column = 0;  // both from 0
  // One argument is a column in the row of the current location's background; two are a row and a
  // column. On background 2, the argument 3 alone and the pair 2 3 mean the same cell.
  if (b) {
    row = int64_t{a} - 1;
    column = int64_t{*b} - 1;
  } else {
    const LocationEntry* here = ledger.Current();
    if (!here) return 0;
    row = int64_t{here->background} - 1;
    column = int64_t{a} - 1;
  }
  // Practice shows the grid itself, so a value written through "dataSet" is seen at once.
  // Otherwise only filled slots show, and an empty one reads as 0. The helpers count rows from 1,
  // hence the added 1.
  if (ledger.practice) return LabGridValue(ledger, *group, row + 1, column);
  const int32_t* slot = LabSlot(ledger, *group, row + 1, column);
  return slot ? *slot : 0;
}

int32_t NextBacterialId(LedgerState& ledger) {
  const TokenGroup* group = LaboratoryGroup(ledger);
  const LocationEntry* here = ledger.Current();
  if (!group || !here) return 0;
  // Looks ahead to the value RewardToken would store in this row, without storing it. Here 0 means
  // a full row or an empty grid cell.
  const int32_t slot = FirstEmptySlot(ledger, *group, here->background);
  return slot < 0 ? 0 : LabGridValue(ledger, *group, here->background, slot);
}

// Fills a row's first empty slot from the grid; true when that was its last slot.
// A slot whose grid value is 0 stays empty and is not counted.
bool FillLabSlot(LedgerState& ledger, TokenGroup& group, int32_t row, int32_t column) {
  int32_t* slot = LabSlot(ledger, group, row, column);
  const int32_t value = LabGridValue(ledger, group, row, column);
  if (!slot || value == 0) return false;
  *slot = value;
  group.rewarded = Saturated(int64_t{group.rewarded} + 1);
  // Tests the column and not the other slots: both callers go through a row from the left, so the
  // last column is the last to be filled.
  return column == group.total - 1;
}

void RewardToken(LedgerState& ledger) {
  LocationEntry* here = ledger.Current();
  TokenGroup* group = ledger.CurrentGroup();
  // The flag token_to_earn limits how often a location pays. In an ordinary group the first reward
  // clears it; in the laboratory it stays until the row's last slot is filled, so a row of 4 slots
  // takes four rewards.
  if (!here || !group || ledger.practice || !here->token_to_earn) return;
  if (group->id == TokenGroup::kLaboratory) {
    const int32_t slot = FirstEmptySlot(ledger, *group, here->background);
    if (slot >= 0 && FillLabSlot(ledger, *group, here->background, slot)) here->token_to_earn = false;
    return;
  }
  // The count stops at the group's total, but the location's token is used up either way.
  if (group->rewarded < group->total) ++group->rewarded;
  here->token_to_earn = false;
}

bool EarnsTokensOfGroup(LedgerState& ledger, const LocationEntry& location, int32_t group_id) {
  const ActivityEntry* activity = ledger.ActivityOf(location);
  return location.group_id == group_id && activity && activity->earns_token;
}

void NewTokenSet(LedgerState& ledger) {
  TokenGroup* group = ledger.CurrentGroup();
  if (!group) return;
  // In the laboratory a new set empties only the row of the current location; the other rows keep
  // their tokens.
  if (group->id == TokenGroup::kLaboratory) {
    const LocationEntry* here = ledger.Current();
    if (!here) return;
    for (int32_t i = 0; i < group->total; ++i) {
      int32_t* slot = LabSlot(ledger, *group, here->background, i);
      // An empty slot was never counted by FillLabSlot, so only filled ones may lower the count.
      if (!slot || *slot == 0) continue;
      *slot = 0;
      group->rewarded = Saturated(int64_t{group->rewarded} - 1);
    }
    return;
  }
  // An ordinary group starts again as a whole: its count goes to 0, the next tile is chosen, and
  // its locations that earn tokens can pay once more.
  group->rewarded = 0;
  group->tile_index = Saturated(int64_t{group->tile_index} + 1);
  for (LocationEntry& location : ledger.locations) {
    if (EarnsTokensOfGroup(ledger, location, group->id)) location.token_to_earn = true;
  }
}

void RewardAllTokens(LedgerState& ledger, std::optional<int32_t> id) {
  // Without an id there is no group and nothing happens; the current group does not stand in for
  // it.
  TokenGroup* group = id ? ledger.Group(*id) : nullptr;
  if (!group) return;
  for (LocationEntry& location : ledger.locations) {
    if (!EarnsTokensOfGroup(ledger, location, group->id)) continue;
    if (group->id == TokenGroup::kLaboratory) {
      for (int32_t i = 0; i < group->total; ++i) {
        const int32_t* slot = LabSlot(ledger, *group, location.background, i);
        // Slots already filled are passed over, so they are neither overwritten nor counted a
        // second time.
        if (slot && *slot == 0 && FillLabSlot(ledger, *group, location.background, i)) location.token_to_earn = false;
      }
      continue;
    }
    // A location that has paid already adds nothing, and the count does not pass the total.
    if (location.token_to_earn && group->rewarded < group->total) ++group->rewarded;
    location.token_to_earn = false;
  }
}

void PlayAgain(LedgerState& ledger) {
  ledger.game_status = 0;
  ResetLocations();
  ResetTokenGroups();
  // The player is put back at the home location with no walk movie and no place to go back to, and
  // token group 1 becomes the current one.
  ledger.current = ledger.home;
  ledger.entry.reset();
  ledger.current_group = ledger.GroupIndex(1);
  ledger.previous_location = 0;
  ResetLocations();
  DrawLabValues();
  // The player's file goes: a path a script gave, kept inside the game's folders.
  const std::string path = VariableFile::FilePath(ledger.player_path);
  // The ledger is reset whether or not a file is removed. An empty path, or one that fails the
  // folder check, removes nothing.
  if (!path.empty() && StaysInsideFolder(path)) host::RemoveFile(path);
}

// ---- Arguments ----

struct FactoryArgs {
  std::string player_path;
  std::string player_name;
  int32_t practice = 0;
  // The visits follow the order in which a script gives the arguments, so reordering them changes
  // what existing scripts mean. The same holds for the other argument types below.
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("playerPath", player_path);
    visit("playerName", player_name);
    visit("practice", practice);
  }
};

struct NumberArgs {
  int32_t n = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("n", n);
  }
};

struct OptionalIdArgs {
  // For most uses an empty id stands for the current activity or location, which is why it is kept
  // apart from an id of 0.
  std::optional<int32_t> id;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

struct AutoLevelArgs {
  int32_t id = 0;
  // Kept as text because only its first character is looked at.
  std::string value;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("value", value);
  }
};

// Every value written: `set led level [ID] N`.
struct LevelArgs {
  // Taken as a list because the meaning of the first value depends on how many there are;
  // WriteLevel sorts that out.
  ScriptArgsRest values;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("values", values);
  }
};

struct LevelButtonArgs {
  int32_t id = 0;
  int32_t button = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("button", button);
  }
};

struct AttemptArgs {
  // Both numbers are amounts to add, not new totals.
  int32_t attempts = 0;
  int32_t correct = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("attempts", attempts);
    visit("correct", correct);
  }
};

struct LabArgs {
  // The column when b is left out, the row when b is given.
  int32_t a = 0;
  std::optional<int32_t> b;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("a", a);
    visit("b", b);
  }
};

struct NameArgs {
  std::string name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

}  // namespace

void RLedger::RegisterMembers() {
  // The lambdas ignore the object they are called on and go to Ledger(), so two RLedger objects
  // show the same progress. A getter that needs arguments reads them itself with ReadScriptArgs,
  // while setters and methods receive theirs as a parameter.
  ZQScriptMembers<RLedger> members(*this);
  members
      .ReadOnlyProperty("filename",
                        [](RLedger&) { return Ledger().player_path.empty() ? std::string("0") : Ledger().player_path; })
      .ReadOnlyProperty("playerName", [](RLedger&) { return Ledger().player_name; })
      .ReadOnlyProperty("practice", [](RLedger&) { return Ledger().practice; })
      .Property(
          "music", [](RLedger&, int32_t n) { Ledger().music = n != 0; }, [](RLedger&) { return Ledger().music; })
      .Property(
          "autoLevel",
          [](RLedger&, const AutoLevelArgs& args) {
            // A text that begins with 0 turns it off and anything else turns it on: "0" and "05"
            // give false, "1", "yes" and an empty text give true.
            if (ActivityEntry* activity = Ledger().Activity(args.id))
              activity->auto_level = !args.value.starts_with('0');
          },
          [](RLedger&) {
            const ActivityEntry* activity = Ledger().Activity(ReadScriptArgs<NumberArgs>().n);
            return activity && activity->auto_level;
          })
      .Property(
          "level", [](RLedger&, const LevelArgs& args) { WriteLevel(Ledger(), args.values.texts); },
          [](RLedger&) { return ReadLevel(Ledger(), ReadScriptArgs<OptionalIdArgs>().id); })
      .ReadOnlyProperty("levelButn",
                        [](RLedger&) {
                          const auto args = ReadScriptArgs<LevelButtonArgs>();
                          return LevelButtonFrame(Ledger(), args.id, args.button);
                        })
      .Property(
          "point",
          [](RLedger&, int32_t n) {
            ActivityEntry* activity = Ledger().CurrentActivity();
            // Points are kept only for an activity that chooses its own levels, and not in
            // practice; any other write is dropped without a message. The number replaces the old
            // points and is not added to them.
            if (activity && activity->auto_level && !Ledger().practice) activity->points = n;
          },
          [](RLedger&) {
            const ActivityEntry* activity = Ledger().CurrentActivity();
            return activity ? activity->points : 0;
          })
      .ReadOnlyProperty("correct", [](RLedger&) { return CorrectCount(Ledger(), ReadScriptArgs<OptionalIdArgs>().id); })
      .ReadOnlyProperty("beenHere",
                        [](RLedger&) {
                          ActivityEntry* activity = Ledger().CurrentActivity();
                          // The first read gives false and sets the flag, so later reads give
                          // true. A script that needs the answer twice has to keep it.
                          return activity && std::exchange(activity->been_here, true);
                        })
      .ReadOnlyProperty("locationVisited",
                        [](RLedger&) {
                          const std::optional<int32_t> id = ReadScriptArgs<OptionalIdArgs>().id;
                          // With an id this only looks. Without one it tells whether the player
                          // was here before and marks the place as visited, which DirectionIcon
                          // then goes by.
                          if (id) {
                            const LocationEntry* location = Ledger().Location(*id);
                            return location && location->visited;
                          }
                          LocationEntry* here = Ledger().Current();
                          return here && std::exchange(here->visited, true);
                        })
      .ReadOnlyProperty("directionIcon",
                        [](RLedger&) { return DirectionIcon(Ledger(), ReadScriptArgs<NumberArgs>().n); })
      .ReadOnlyProperty("background",
                        [](RLedger&) {
                          const LocationEntry* here = Ledger().Current();
                          return here ? here->background : 0;
                        })
      .ReadOnlyProperty("bgMusic",
                        [](RLedger&) {
                          const LocationEntry* here = Ledger().Current();
                          return here ? here->bg_music : 0;
                        })
      .ReadOnlyProperty("script",
                        [](RLedger&) {
                          const ActivityEntry* activity = Ledger().CurrentActivity();
                          // The name is stored without its ending. "0" means that there is no
                          // current activity and so no script to run.
                          return activity ? activity->script_name + ".mps" : std::string("0");
                        })
      .ReadOnlyProperty("transMovie", [](RLedger&) { return TransitionMovie(Ledger()); })
      .ReadOnlyProperty("exitStatus",
                        [](RLedger&) {
                          const LocationEntry* here = Ledger().Current();
                          const int32_t n = ReadScriptArgs<NumberArgs>().n;
                          // Goes by the exits' own numbers and not through ChooseExit, so a
                          // special exit does not change the answer.
                          return here &&
                                 std::any_of(here->exits.begin(), here->exits.end(),
                                             [&](const ExitEntry& exit) { return exit.Leads() && exit.number == n; });
                        })
      .ReadOnlyProperty("inDirection",
                        [](RLedger&) {
                          const ExitEntry* back = WayBack(Ledger());
                          return back ? back->number : 0;
                        })
      .ReadOnlyProperty("location",
                        [](RLedger&) {
                          const LocationEntry* here = Ledger().Current();
                          return here ? here->id : 0;
                        })
      .ReadOnlyProperty("curActivity",
                        [](RLedger&) {
                          const ActivityEntry* activity = Ledger().CurrentActivity();
                          return activity ? activity->id : 0;
                        })
      .ReadOnlyProperty("gameStatus",
                        [](RLedger&) {
                          const int32_t status = Ledger().game_status;
                          // The end of the game is announced once: "gameFinished" turns 0 into 1,
                          // the first read returns 1 and stores 2, and reads after that return 2.
                          // Calling "gameFinished" again has no effect while the status is not 0.
                          if (status == 1) Ledger().game_status = 2;
                          return status;
                        })
      .Property(
          "tokenType",
          [](RLedger&, int32_t id) {
            LedgerState& ledger = Ledger();
            const int32_t index = ledger.GroupIndex(id);
            if (index < 0) return;
            // The index goes first, because CurrentGroup() has to give the new group in the next
            // two lines. Choosing the group that is already current restarts its count and tile as
            // well; an unknown id changes nothing.
            ledger.current_group = index;
            ledger.CurrentGroup()->rewarded = 0;
            ledger.CurrentGroup()->tile_index = 1;
          },
          [](RLedger&) {
            const TokenGroup* group = Ledger().CurrentGroup();
            return group ? group->id : 0;
          })
      .ReadOnlyProperty("tokenStatus",
                        [](RLedger&) {
                          const LocationEntry* here = Ledger().Current();
                          // False in practice even when the location has a token left, in keeping
                          // with RewardToken, which gives none there.
                          return here && here->token_to_earn && !Ledger().practice;
                        })
      .ReadOnlyProperty("totalRewardTokens",
                        [](RLedger&) {
                          const TokenGroup* group = Ledger().CurrentGroup();
                          return group ? group->rewarded : 0;
                        })
      .ReadOnlyProperty("allTokenRewarded",
                        [](RLedger&) {
                          const TokenGroup* group = Ledger().CurrentGroup();
                          return group && group->rewarded == group->total;
                        })
      .ReadOnlyProperty("tokenTileIndex",
                        [](RLedger&) {
                          const TokenGroup* group = Ledger().CurrentGroup();
                          return group ? group->tile_index : 0;
                        })
      .ReadOnlyProperty("showToken",
                        [](RLedger&) {
                          const ActivityEntry* activity = Ledger().CurrentActivity();
                          return activity && !activity->hides_token;
                        })
      .ReadOnlyProperty(
          "QKButnStatus",
          [](RLedger&) {
            LedgerState& ledger = Ledger();
            const int32_t i = ReadScriptArgs<NumberArgs>().n;
            // The size is checked besides button_count, because the count alone does not keep the
            // index inside the vector.
            if (i < 0 || i > ledger.button_count || static_cast<size_t>(i) >= ledger.button_status.size()) {
              return 0;
            }
            // Reading takes the status away: a second read of the same button gives 0 until it is
            // set again.
            return std::exchange(ledger.button_status[static_cast<size_t>(i)], 0);
          })
      .ReadOnlyProperty("superUser", [](RLedger&) { return Ledger().super_user; })
      .ReadOnlyProperty("isSuperUser",
                        [](RLedger&) {
                          // A match has a lasting effect, as it sets the super user flag for later
                          // reads of "superUser". A name that does not match leaves a flag already
                          // set as it is.
                          if (!EqualIgnoringCase(ReadScriptArgs<NameArgs>().name, kSuperUserName)) return false;
                          Ledger().super_user = 1;
                          return true;
                        })
      .Property(
          "dataSet",
          [](RLedger&, int32_t n) {
            LedgerState& ledger = Ledger();
            const LocationEntry* here = ledger.Current();
            // The value can be written only in practice and only while the current group has a
            // grid; at other times the write is ignored.
            if (!ledger.practice || !here || !LaboratoryGroup(ledger)) return;
            const int64_t row = int64_t{here->background} - 1;
            if (row < 0 || row >= static_cast<int64_t>(ledger.lab_values.size())) return;
            // The value later picks a grid row in LabGridValue, so it is held within the limits:
            // with limits of 1 and 6, writing 9 stores 6 and writing 0 stores 1. Should the
            // minimum lie above the maximum, this form gives the maximum, where std::clamp would
            // be undefined.
            ledger.lab_values[static_cast<size_t>(row)] = std::min(std::max(n, ledger.lab_minimum), ledger.lab_maximum);
          },
          [](RLedger&) {
            LedgerState& ledger = Ledger();
            const LocationEntry* here = ledger.Current();
            const TokenGroup* group = ledger.CurrentGroup();
            // Reading asks less than writing: it also works outside practice, for any group that
            // has rows.
            if (!here || !group || group->rows <= 0) return 0;
            const int64_t row = int64_t{here->background} - 1;
            if (row < 0 || row >= static_cast<int64_t>(ledger.lab_values.size())) return 0;
            return ledger.lab_values[static_cast<size_t>(row)];
          })
      .ReadOnlyProperty("bacterialID",
                        [](RLedger&) {
                          const auto args = ReadScriptArgs<LabArgs>();
                          return BacterialId(Ledger(), args.a, args.b);
                        })
      .ReadOnlyProperty("nextBacterialID", [](RLedger&) { return NextBacterialId(Ledger()); })
      .Method("loadData", [](RLedger&) { LoadData(); })
      .Method("saveData", [](RLedger&) { SaveData(); })
      .Method("exit", [](RLedger&, const NumberArgs& args) { TakeExit(Ledger(), args.n); })
      .Method("practiceState", [](RLedger&, const NumberArgs& args) { GoToForPractice(Ledger(), args.n); })
      .Method("addAttempt",
              [](RLedger&, const AttemptArgs& args) {
                ActivityEntry* activity = Ledger().CurrentActivity();
                // Attempts go to the committed level, not to a pending one. Without a current
                // activity or a record for its level they are dropped.
                LevelRecord* level = activity ? activity->Level(activity->current_level) : nullptr;
                if (!level) return;
                level->attempts = Saturated(int64_t{level->attempts} + args.attempts);
                level->correct = Saturated(int64_t{level->correct} + args.correct);
              })
      .Method("rewardToken", [](RLedger&) { RewardToken(Ledger()); })
      .Method("newTokenSet", [](RLedger&) { NewTokenSet(Ledger()); })
      .Method("rewardAllTokens", [](RLedger&, const OptionalIdArgs& args) { RewardAllTokens(Ledger(), args.id); })
      .Method("gameFinished",
              [](RLedger&) {
                if (Ledger().game_status == 0) Ledger().game_status = 1;
              })
      .Method("playAgain", [](RLedger&) { PlayAgain(Ledger()); });
}

void RegisterLedgerClass() {
  RegisterScriptClass(&ledger_class, RLedger::kClassName, []() -> ZQScriptObject* {
    const auto args = ReadScriptArgs<FactoryArgs>();
    // Only a factory call with a player name starts the ledger afresh. Without a name the new
    // object shows the shared progress as it stands, so a script can make another one and lose
    // nothing.
    if (!args.player_name.empty()) ResetLedger(args.player_path, args.player_name, args.practice);
    return new RLedger();
  });
}

void UnregisterLedgerClass() { UnregisterScriptClass(&ledger_class); }
