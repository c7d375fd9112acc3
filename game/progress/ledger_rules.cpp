/*
 * Carries out the rules of play on a LedgerState that the caller passes in: levels and points,
 * moves between locations, tokens and the laboratory, and the end of a game. The current location
 * leads to its activity, and a move also picks the location's token group, so most functions start
 * from there and return 0 or do nothing when a link is missing. A level chosen for the current
 * activity waits as pending until a read without an id or a move commits it. Functions named Take,
 * and BeenHere and LocationVisited, change what they report, so their calls cannot be repeated
 * freely.
 */
#include "game/progress/ledger_rules.h"

#include <algorithm>
#include <utility>

#include "engine/platform/geometry.h"
#include "engine/platform/search_path.h"
#include "game/objects/variable_file.h"
#include "host/files.h"

namespace {

// A field of an entry; 0 without the entry.
template <class Entry>
int32_t FieldOrZero(const Entry* entry, int32_t Entry::*field) {
  return entry ? entry->*field : 0;
}

// The player whose answers make a super user, in any case.
constexpr std::string_view kSuperUserName = "Quillfern";

// Folds only the letters A to Z, so the result does not depend on the locale; any other byte must
// match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// False for an exit without a target, so a caller that gets true may use Target(exit) without a
// null check.
bool LeadsTo(LedgerState& ledger, const ExitEntry& exit, int32_t location_id) {
  const LocationEntry* target = ledger.Target(exit);
  return target && target->id == location_id;
}

// Exit n of the current location, as the header describes it.
const ExitEntry* ChooseExit(LedgerState& ledger, int32_t n) {
  const LocationEntry* here = ledger.Current();
  if (!here) return nullptr;
  const ActivityEntry* activity = ledger.ActivityOf(*here);
  const int32_t special = activity ? activity->special_exit : 0;
  // A special exit number stands for the way back. With special 3, asking for 3 finds the exit to
  // the previous location, and asking for any other number finds the first exit that leads
  // elsewhere, whatever its own number.
  if (special != 0) {
    for (const ExitEntry& exit : here->exits) {
      if (exit.Leads() && LeadsTo(ledger, exit, ledger.previous_location) == (n == special)) return &exit;
    }
  }
  // Reached without a special exit, or when no exit suited it; here the exit's own number decides,
  // and the first match wins.
  for (const ExitEntry& exit : here->exits) {
    if (exit.Leads() && exit.number == n) return &exit;
  }
  return nullptr;
}

// The current location's way back to where the player came from.
const ExitEntry* WayBack(LedgerState& ledger) {
  const LocationEntry* here = ledger.Current();
  if (!here) return nullptr;
  // Two exits may lead to the same place; the first in the list counts.
  for (const ExitEntry& exit : here->exits) {
    if (LeadsTo(ledger, exit, ledger.previous_location)) return &exit;
  }
  return nullptr;
}

// The laboratory slot of a row (from 1) and column (from 0); null outside the slots.
int32_t* LabSlot(LedgerState& ledger, const TokenGroup& group, int64_t row, int64_t column) {
  // The column is checked against the group's total, since a column too large would otherwise land
  // in the next row.
  if (row < 1 || column < 0 || column >= group.total) return nullptr;
  // Rows lie one after another: with a total of 4, row 2 and column 1 give (2 - 1) * 4 + 1 = 5.
  // The sum is done in 64 bits so that large script numbers cannot overflow it.
  const int64_t index = (row - 1) * group.total + column;
  return index < static_cast<int64_t>(ledger.lab_slots.size()) ? &ledger.lab_slots[static_cast<size_t>(index)]
                                                               : nullptr;
}

// The grid value a row's token shows in a column: the row's laboratory value picks the grid's row.
int32_t LabGridValue(const LedgerState& ledger, const TokenGroup& group, int64_t row, int64_t column) {
  if (row < 1 || row > static_cast<int64_t>(ledger.lab_values.size()) || column < 0 || column >= group.total) return 0;
  // Values in lab_values count from 1. If the row's value is 3 and the total 4, column 1 reads
  // grid cell (3 - 1) * 4 + 1 = 9.
  return group.GridAt((int64_t{ledger.lab_values[static_cast<size_t>(row - 1)]} - 1) * group.total + column);
}

// The first empty slot of a row; -1 when it is full.
int32_t FirstEmptySlot(LedgerState& ledger, const TokenGroup& group, int64_t row) {
  // A slot holding 0 is empty. A row outside the slots also gives -1, so callers cannot tell it
  // from a full one.
  for (int32_t i = 0; i < group.total; ++i) {
    const int32_t* slot = LabSlot(ledger, group, row, i);
    if (slot && *slot == 0) return i;
  }
  return -1;
}

// Goes by has_grid, whereas RewardToken, NewTokenSet and RewardAllTokens go by the id kLaboratory.
TokenGroup* LaboratoryGroup(LedgerState& ledger) {
  TokenGroup* group = ledger.CurrentGroup();
  return group && group->has_grid ? group : nullptr;
}

// Fills a row's first empty slot from the grid; true when that was its last slot.
// A slot whose grid value is 0 stays empty and is not counted.
bool FillLabSlot(LedgerState& ledger, TokenGroup& group, int32_t row, int32_t column) {
  // Expects an empty slot: it does not look at the old value, and filling a full slot would count
  // its token twice.
  int32_t* slot = LabSlot(ledger, group, row, column);
  const int32_t value = LabGridValue(ledger, group, row, column);
  if (!slot || value == 0) return false;
  *slot = value;
  group.rewarded = ZQSaturatedSum(group.rewarded, 1);
  // Slots are filled from left to right, so the last column is the one that completes the row.
  // With a total of 4, that is column 3.
  return column == group.total - 1;
}

// The location must belong to the group and its activity must give tokens; a location without an
// activity never qualifies.
bool EarnsTokensOfGroup(LedgerState& ledger, const LocationEntry& location, int32_t group_id) {
  const ActivityEntry* activity = ledger.ActivityOf(location);
  return location.group_id == group_id && activity && activity->earns_token;
}

}  // namespace

// ---- The player ----

std::string PlayerFileName(const LedgerState& ledger) {
  return ledger.player_path.empty() ? std::string("0") : ledger.player_path;
}

// A wrong name leaves the flag as it was, so a later wrong guess does not take back a claim
// already made.
bool ClaimSuperUser(LedgerState& ledger, std::string_view name) {
  if (!EqualIgnoringCase(name, kSuperUserName)) return false;
  ledger.super_user = 1;
  return true;
}

// ---- Levels and scores ----

bool AutoLevel(LedgerState& ledger, int32_t id) {
  const ActivityEntry* activity = ledger.Activity(id);
  return activity && activity->auto_level;
}

void SetAutoLevel(LedgerState& ledger, int32_t id, bool on) {
  if (ActivityEntry* activity = ledger.Activity(id)) activity->auto_level = on;
}

// Levels count from 0 inside and from 1 for scripts, which leaves 0 free to mean "no such
// activity". Asking with an id only looks; asking without one first commits the pending level, so
// the scene that starts the activity gets the level chosen for it.
int64_t ReadLevel(LedgerState& ledger, std::optional<int32_t> id) {
  if (id) {
    const ActivityEntry* activity = ledger.Activity(*id);
    return activity ? int64_t{activity->LevelInUse()} + 1 : 0;
  }
  ActivityEntry* activity = ledger.CurrentActivity();
  if (!activity) return 0;
  activity->CommitPendingLevel();
  return int64_t{activity->current_level} + 1;
}

// Has three outcomes. Without an id, the current activity changes level at once, provided its
// auto_level is on. With the id of the current activity, the level is only noted as pending. With
// any other id it is set at once, whatever auto_level says.
void WriteLevel(LedgerState& ledger, std::optional<int32_t> id, int32_t level) {
  ActivityEntry* activity = nullptr;
  if (id) {
    activity = ledger.Activity(*id);
    if (!activity) return;
  } else {
    activity = ledger.CurrentActivity();
    if (!activity || !activity->auto_level) return;
  }
  const int32_t index = LevelIndexFor(*activity, level);
  // Points belong to one level, so they go when the level changes and stay when the same level is
  // written again. For a pending level they go now, not at the commit.
  if (activity->LevelCount() > 0 && index != activity->current_level) activity->points = 0;
  // The activity may be in play at its old level; changing current_level here would make
  // AddAttempt count its answers under the new one.
  if (id && activity == ledger.CurrentActivity()) {
    activity->level_pending = true;
    activity->pending_level = index;
    return;
  }
  // Only a move made by the activity itself marks the level it leaves, and LevelButtonFrame shows
  // that mark. It has to come before current_level is overwritten.
  if (!id) {
    if (LevelRecord* left = activity->Level(activity->current_level)) {
      if (index > activity->current_level) left->mark = LevelRecord::kLeftUpwards;
      if (index < activity->current_level) left->mark = LevelRecord::kLeftDownwards;
    }
  }
  activity->current_level = index;
}

// Each button has four sets of frames, four apart. For button 2 they are 7 when its level is in
// use, 21 when it was left upwards, 37 when left downwards and 5 otherwise. The level in use is
// tested first, so it hides an old mark.
int64_t LevelButtonFrame(LedgerState& ledger, int32_t id, int32_t button) {
  ActivityEntry* activity = ledger.Activity(id);
  if (!activity) return 0;
  // Widened to 64 bits because the button number comes from a script and is multiplied by 4.
  const int64_t b = button;
  if (b == int64_t{activity->LevelInUse()} + 1) return 4 * b - 1;
  const LevelRecord* level = activity->Level(b - 1);
  const int32_t mark = level ? level->mark : 0;
  if (mark == LevelRecord::kLeftUpwards) return 4 * b + 13;
  if (mark == LevelRecord::kLeftDownwards) return 4 * b + 29;
  return 4 * b - 3;
}

int32_t CorrectCount(LedgerState& ledger, std::optional<int32_t> id) {
  ActivityEntry* activity = id ? ledger.Activity(*id) : ledger.CurrentActivity();
  if (!activity) return 0;
  // An id asks about the level in use, while the activity being played is asked about
  // current_level, the level where AddAttempt keeps its counts.
  const LevelRecord* level = activity->Level(id ? activity->LevelInUse() : activity->current_level);
  return level ? level->correct : 0;
}

int32_t Points(LedgerState& ledger) { return FieldOrZero(ledger.CurrentActivity(), &ActivityEntry::points); }

// Points stay as they are in practice and for an activity whose auto_level is off.
void SetPoints(LedgerState& ledger, int32_t points) {
  ActivityEntry* activity = ledger.CurrentActivity();
  if (activity && activity->auto_level && !ledger.practice) activity->points = points;
}

void AddAttempt(LedgerState& ledger, int32_t attempts, int32_t correct) {
  ActivityEntry* activity = ledger.CurrentActivity();
  LevelRecord* level = activity ? activity->Level(activity->current_level) : nullptr;
  if (!level) return;
  level->attempts = ZQSaturatedSum(level->attempts, attempts);
  level->correct = ZQSaturatedSum(level->correct, correct);
}

// ---- Where the player is ----

int32_t CurrentLocationId(LedgerState& ledger) { return FieldOrZero(ledger.Current(), &LocationEntry::id); }

int32_t CurrentActivityId(LedgerState& ledger) { return FieldOrZero(ledger.CurrentActivity(), &ActivityEntry::id); }

int32_t CurrentBackground(LedgerState& ledger) { return FieldOrZero(ledger.Current(), &LocationEntry::background); }

int32_t CurrentBackgroundMusic(LedgerState& ledger) { return FieldOrZero(ledger.Current(), &LocationEntry::bg_music); }

std::string CurrentScript(LedgerState& ledger) {
  const ActivityEntry* activity = ledger.CurrentActivity();
  return activity ? activity->script_name + ".mps" : std::string("0");
}

// Answers false the first time and true from then on, because the read itself sets the mark. The
// mark is the activity's, so locations that share an activity share it too.
bool BeenHere(LedgerState& ledger) {
  ActivityEntry* activity = ledger.CurrentActivity();
  return activity && std::exchange(activity->been_here, true);
}

// With an id it only looks; without one it also marks the current location as visited.
// DirectionIcon shows a location's activity only once that mark is set.
bool LocationVisited(LedgerState& ledger, std::optional<int32_t> id) {
  if (id) {
    const LocationEntry* location = ledger.Location(*id);
    return location && location->visited;
  }
  LocationEntry* here = ledger.Current();
  return here && std::exchange(here->visited, true);
}

// Names the movie for the walk just made. It needs the entry that TakeExit stored, so after
// GoToForPractice or PlayAgain, which clear it, the answer is "0".
std::string TransitionMovie(LedgerState& ledger) {
  const LocationEntry* here = ledger.Current();
  if (!ledger.entry || !here) return "0";
  const std::string& base = ledger.entry->base_name;
  // An exit back to the previous location picks the movie by the place the player came from;
  // without one, the location just entered decides.
  if (const ExitEntry* back = WayBack(ledger)) {
    const LocationEntry* from = ledger.Target(*back);
    // Not null here, because WayBack returns only exits that have a target.
    if (from->activity == here->activity) {
      return here->id == 35 || from->id == 35 ? "BrdgWalkBG1.smk" : "BrdgWalkBG2.smk";
    }
    return base + (from->group_id == 1 ? "a" : "b") + ".smk";
  }
  if ((here->id == 21 && ledger.previous_location == 1) || (here->id == 311 && ledger.previous_location == 37)) {
    return "0";
  }
  return base + (here->group_id == 1 ? "a" : "b") + ".smk";
}

// ---- Exits ----

bool ExitLeads(LedgerState& ledger, int32_t n) {
  const LocationEntry* here = ledger.Current();
  return here && std::any_of(here->exits.begin(), here->exits.end(),
                             [&](const ExitEntry& exit) { return exit.Leads() && exit.number == n; });
}

int32_t WayBackNumber(LedgerState& ledger) {
  const ExitEntry* back = WayBack(ledger);
  return back ? back->number : 0;
}

// In practice an exit leads nowhere: the player just leaves the location, and until the next
// GoToForPractice there is no current one.
void TakeExit(LedgerState& ledger, int32_t n) {
  if (ledger.practice) {
    ledger.current = -1;
    ledger.entry.reset();
    return;
  }
  // Must come before the move, since CurrentActivity changes with the location. The level is
  // committed even if no exit is found below.
  if (ActivityEntry* activity = ledger.CurrentActivity()) activity->CommitPendingLevel();
  const ExitEntry* exit = ChooseExit(ledger, n);
  if (!exit) return;
  const WalkMovie* movie = ledger.EntryOf(*exit);
  // The movie is copied into the ledger, so TransitionMovie can still name it once the player is
  // in the new location.
  ledger.entry = movie ? std::optional(*movie) : std::nullopt;
  // Taken before current is overwritten. Current() cannot be null here, because ChooseExit finds
  // nothing without a current location.
  ledger.previous_location = ledger.Current()->id;
  ledger.current = exit->target;
  ledger.current_group = ledger.GroupIndex(ledger.Current()->group_id);
}

// Jumps to a location by its id without using an exit, so previous_location keeps its old value.
// An unknown id changes nothing, not even a pending level.
void GoToForPractice(LedgerState& ledger, int32_t id) {
  const int32_t location = ledger.LocationIndex(id);
  if (location < 0) return;
  if (ActivityEntry* activity = ledger.CurrentActivity()) activity->CommitPendingLevel();
  ledger.current = location;
  ledger.entry.reset();
  ledger.current_group = ledger.GroupIndex(ledger.Current()->group_id);
}

// Uses ChooseExit just as TakeExit does, so the icon belongs to the place that the same number
// would lead to.
int32_t DirectionIcon(LedgerState& ledger, int32_t n) {
  const ExitEntry* exit = ChooseExit(ledger, n);
  const LocationEntry* target = exit ? ledger.Target(*exit) : nullptr;
  if (!target || !target->visited) return 0;
  const ActivityEntry* activity = ledger.ActivityOf(*target);
  return activity ? activity->id : 0;
}

// ---- Tokens and the laboratory ----

void ChooseTokenGroup(LedgerState& ledger, int32_t id) {
  // An unknown id keeps the group already chosen, with its count and tile.
  const int32_t index = ledger.GroupIndex(id);
  if (index < 0) return;
  ledger.current_group = index;
  // Choosing a group starts its count again, even if it was the current group already.
  ledger.CurrentGroup()->rewarded = 0;
  ledger.CurrentGroup()->tile_index = 1;
}

int32_t CurrentTokenGroupId(LedgerState& ledger) { return FieldOrZero(ledger.CurrentGroup(), &TokenGroup::id); }

bool TokenToEarn(LedgerState& ledger) {
  const LocationEntry* here = ledger.Current();
  return here && here->token_to_earn && !ledger.practice;
}

int32_t RewardedTokens(LedgerState& ledger) { return FieldOrZero(ledger.CurrentGroup(), &TokenGroup::rewarded); }

bool AllTokensRewarded(LedgerState& ledger) {
  const TokenGroup* group = ledger.CurrentGroup();
  // Compares with the total, so a group whose total and count are both 0 is complete from the
  // start.
  return group && group->rewarded == group->total;
}

int32_t TokenTileIndex(LedgerState& ledger) { return FieldOrZero(ledger.CurrentGroup(), &TokenGroup::tile_index); }

bool ShowsToken(LedgerState& ledger) {
  const ActivityEntry* activity = ledger.CurrentActivity();
  return activity && !activity->hides_token;
}

int32_t BacterialId(LedgerState& ledger, int32_t a, std::optional<int32_t> b) {
  const TokenGroup* group = LaboratoryGroup(ledger);
  if (!group) return 0;
  // With a = 2 and b = 3, row becomes 1 and column 2. The two helpers count rows from 1, which is
  // why both calls below add 1 to the row again.
  int64_t row = 0, column = 0;  // both from 0
  if (b) {
    row = int64_t{a} - 1;
    column = int64_t{*b} - 1;
  } else {
    const LocationEntry* here = ledger.Current();
    if (!here) return 0;
    row = int64_t{here->background} - 1;
    column = int64_t{a} - 1;
  }
  // Practice shows the whole grid row, earned or not; in a real game only the slots already filled
  // show a value.
  if (ledger.practice) return LabGridValue(ledger, *group, row + 1, column);
  const int32_t* slot = LabSlot(ledger, *group, row + 1, column);
  return slot ? *slot : 0;
}

// Picks the slot and the grid value the same way RewardToken does, so it names the token that the
// next reward would place.
int32_t NextBacterialId(LedgerState& ledger) {
  const TokenGroup* group = LaboratoryGroup(ledger);
  const LocationEntry* here = ledger.Current();
  if (!group || !here) return 0;
  const int32_t slot = FirstEmptySlot(ledger, *group, here->background);
  return slot < 0 ? 0 : LabGridValue(ledger, *group, here->background, slot);
}

void RewardToken(LedgerState& ledger) {
  LocationEntry* here = ledger.Current();
  TokenGroup* group = ledger.CurrentGroup();
  if (!here || !group || ledger.practice || !here->token_to_earn) return;
  // A laboratory location earns one token per slot and stays open until its row's last slot is
  // filled. With a total of 4, the fourth reward closes it.
  if (group->id == TokenGroup::kLaboratory) {
    const int32_t slot = FirstEmptySlot(ledger, *group, here->background);
    if (slot >= 0 && FillLabSlot(ledger, *group, here->background, slot)) here->token_to_earn = false;
    return;
  }
  // Elsewhere one token closes the location, even when the group's count is already full and does
  // not rise.
  if (group->rewarded < group->total) ++group->rewarded;
  here->token_to_earn = false;
}

void NewTokenSet(LedgerState& ledger) {
  TokenGroup* group = ledger.CurrentGroup();
  if (!group) return;
  // In the laboratory only the current location's row is emptied, and the count drops by one for
  // each slot that held a token, so that the other rows' tokens remain counted.
  if (group->id == TokenGroup::kLaboratory) {
    const LocationEntry* here = ledger.Current();
    if (!here) return;
    for (int32_t i = 0; i < group->total; ++i) {
      int32_t* slot = LabSlot(ledger, *group, here->background, i);
      if (!slot || *slot == 0) continue;
      *slot = 0;
      group->rewarded = ZQSaturatedSum(group->rewarded, -1);
    }
    return;
  }
  group->rewarded = 0;
  group->tile_index = ZQSaturatedSum(group->tile_index, 1);
  // A new set opens again every location that earns this group's tokens, not just the current one.
  for (LocationEntry& location : ledger.locations) {
    if (EarnsTokensOfGroup(ledger, location, group->id)) location.token_to_earn = true;
  }
}

void RewardAllTokens(LedgerState& ledger, std::optional<int32_t> id) {
  // Without an id nothing happens: the current group is not used in its place.
  TokenGroup* group = id ? ledger.Group(*id) : nullptr;
  if (!group) return;
  for (LocationEntry& location : ledger.locations) {
    if (!EarnsTokensOfGroup(ledger, location, group->id)) continue;
    if (group->id == TokenGroup::kLaboratory) {
      for (int32_t i = 0; i < group->total; ++i) {
        const int32_t* slot = LabSlot(ledger, *group, location.background, i);
        // Slots already filled are passed over, so their tokens are not counted a second time.
        if (slot && *slot == 0 && FillLabSlot(ledger, *group, location.background, i)) location.token_to_earn = false;
      }
      continue;
    }
    // Only a location still open adds to the count; one whose token was earned has been counted
    // before.
    if (location.token_to_earn && group->rewarded < group->total) ++group->rewarded;
    location.token_to_earn = false;
  }
}

int32_t LabValue(LedgerState& ledger) {
  const LocationEntry* here = ledger.Current();
  const TokenGroup* group = ledger.CurrentGroup();
  if (!here || !group || group->rows <= 0) return 0;
  const int64_t row = int64_t{here->background} - 1;
  if (row < 0 || row >= static_cast<int64_t>(ledger.lab_values.size())) return 0;
  return ledger.lab_values[static_cast<size_t>(row)];
}

void SetLabValue(LedgerState& ledger, int32_t value) {
  const LocationEntry* here = ledger.Current();
  // Laboratory values can be set in practice only; in a real game they stay as they were drawn.
  if (!ledger.practice || !here || !LaboratoryGroup(ledger)) return;
  const int64_t row = int64_t{here->background} - 1;
  if (row < 0 || row >= static_cast<int64_t>(ledger.lab_values.size())) return;
  // Held between the two limits: with limits of 1 and 6, 9 becomes 6 and 0 becomes 1. LabGridValue
  // uses this number to pick a grid row.
  ledger.lab_values[static_cast<size_t>(row)] = std::min(std::max(value, ledger.lab_minimum), ledger.lab_maximum);
}

// Reading a button's status also clears it, so each status is reported once. Button 0 and the
// button numbered button_count are both accepted, as long as button_status has an entry for them.
int32_t TakeButtonStatus(LedgerState& ledger, int32_t button) {
  if (button < 0 || button > ledger.button_count || static_cast<size_t>(button) >= ledger.button_status.size()) {
    return 0;
  }
  return std::exchange(ledger.button_status[static_cast<size_t>(button)], 0);
}

// ---- The game ----

int32_t TakeGameStatus(LedgerState& ledger) {
  const int32_t status = ledger.game_status;
  if (status == 1) ledger.game_status = 2;
  return status;
}

void FinishGame(LedgerState& ledger) {
  // Acts only from 0, so finishing twice does not bring the ending back; PlayAgain returns the
  // status to 0.
  if (ledger.game_status == 0) ledger.game_status = 1;
}

void PlayAgain(LedgerState& ledger) {
  ledger.game_status = 0;
  ResetLocations();
  ResetTokenGroups();
  ledger.current = ledger.home;
  ledger.entry.reset();
  // The new game starts with the token group whose id is 1, whatever group was chosen before.
  ledger.current_group = ledger.GroupIndex(1);
  ledger.previous_location = 0;
  ResetLocations();
  DrawLabValues();
  // The player's file goes: a path a script gave, kept inside the game's folders.
  const std::string path = VariableFile::FilePath(ledger.player_path);
  // An empty path or one that leads outside the folder removes nothing, while the ledger has been
  // reset all the same.
  if (!path.empty() && StaysInsideFolder(path)) host::RemoveFile(path);
}
