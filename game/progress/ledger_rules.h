#pragma once
// The rules of play on the progress ledger (progress_ledger.h): what each
// member of the script class RLedger (ledger_class.h) answers and does, as
// functions over the ledger and plain values. The class only reads a
// member's arguments and calls one of these.
//
// Whatever a rule needs and does not find (ledger_class.h lists what that
// may be) reads 0, false or "0" and changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/progress/progress_ledger.h"

// ---- The player ----

// The player's progress file; "0" without one.
std::string PlayerFileName(const LedgerState& ledger);
// The name in any case that makes the player a super user: true and marked so.
bool ClaimSuperUser(LedgerState& ledger, std::string_view name);

// ---- Levels and scores ----

// Whether an activity chooses its own levels, and setting it.
bool AutoLevel(LedgerState& ledger, int32_t id);
void SetAutoLevel(LedgerState& ledger, int32_t id, bool on);
// An activity's level from 1: the level in use for an id, else the current
// activity's, whose pending level this takes up.
int64_t ReadLevel(LedgerState& ledger, std::optional<int32_t> id);
// Sets a level from 1. Without an id, for the current activity when it
// chooses its own levels, marking the level left as left upwards or
// downwards; with one, for that activity, or for the current one as its
// pending level, taken up at the next commit. A new level starts its points.
void WriteLevel(LedgerState& ledger, std::optional<int32_t> id, int32_t level);
// The frame of an activity's level button `button` (from 1): lit for the
// level in use, else by how the player left that level.
int64_t LevelButtonFrame(LedgerState& ledger, int32_t id, int32_t button);
// The current activity's points, and setting them (when it chooses its own
// levels, not in practice).
int32_t Points(LedgerState& ledger);
void SetPoints(LedgerState& ledger, int32_t points);
// The correct answers at the level in use of an activity, or at the current
// activity's current level.
int32_t CorrectCount(LedgerState& ledger, std::optional<int32_t> id);
// Adds to the attempts and correct answers of the current activity's level.
void AddAttempt(LedgerState& ledger, int32_t attempts, int32_t correct);

// ---- Where the player is ----

int32_t CurrentLocationId(LedgerState& ledger);
int32_t CurrentActivityId(LedgerState& ledger);
int32_t CurrentBackground(LedgerState& ledger);
int32_t CurrentBackgroundMusic(LedgerState& ledger);
// The current activity's script file.
std::string CurrentScript(LedgerState& ledger);
// Whether the player was in the current activity before; the first asking
// marks it.
bool BeenHere(LedgerState& ledger);
// Whether a location was visited; without an id, whether the current one
// was, which the first asking marks.
bool LocationVisited(LedgerState& ledger, std::optional<int32_t> id);
// The walk movie that brought the player here.
std::string TransitionMovie(LedgerState& ledger);

// ---- Exits ----
// Exit n of the current location is the first exit of that number that
// leads somewhere. Where the location's activity has a special exit number,
// that number takes the exit back to where the player came from, and any
// other number the first exit that does not lead back; failing those, the
// exit of that number.

// Whether the current location has an exit numbered n (by its number alone)
// that leads somewhere.
bool ExitLeads(LedgerState& ledger, int32_t n);
// The number of the exit back to where the player came from.
int32_t WayBackNumber(LedgerState& ledger);
// The id of the activity exit n leads to, once its location was visited.
int32_t DirectionIcon(LedgerState& ledger, int32_t n);
// Takes exit n with its walk movie, committing the pending level; in
// practice the player stands nowhere.
void TakeExit(LedgerState& ledger, int32_t n);
// Stands the player at the location of an id with no walk movie, committing
// the pending level.
void GoToForPractice(LedgerState& ledger, int32_t id);

// ---- Tokens and the laboratory ----

// Chooses the current token group and starts it afresh.
void ChooseTokenGroup(LedgerState& ledger, int32_t id);
int32_t CurrentTokenGroupId(LedgerState& ledger);
// Whether the current location holds a token to earn (never in practice).
bool TokenToEarn(LedgerState& ledger);
int32_t RewardedTokens(LedgerState& ledger);
bool AllTokensRewarded(LedgerState& ledger);
int32_t TokenTileIndex(LedgerState& ledger);
bool ShowsToken(LedgerState& ledger);
// Rewards the current location's token (not in practice); in the
// laboratory, fills its row's first empty slot, and the token is earned with
// the row's last slot.
void RewardToken(LedgerState& ledger);
// A new set of the current group's tokens: none rewarded, the next tile,
// and every location that earns the group's tokens holds one again; in the
// laboratory, the current row's slots emptied.
void NewTokenSet(LedgerState& ledger);
// Rewards the token of every location that earns a group's tokens; in the
// laboratory, fills every empty slot of their rows.
void RewardAllTokens(LedgerState& ledger, std::optional<int32_t> id);
// The laboratory value of the current location's row, and setting it within
// the laboratory's range (practice only).
int32_t LabValue(LedgerState& ledger);
void SetLabValue(LedgerState& ledger, int32_t value);
// The laboratory token at a row and column from 1, or at column `a` of the
// current location's row; in practice the grid's value it would hold.
int32_t BacterialId(LedgerState& ledger, int32_t a, std::optional<int32_t> b);
// The grid value the current row's next empty slot would take.
int32_t NextBacterialId(LedgerState& ledger);
// A quick button's status (from 0 to the button count), which reading clears.
int32_t TakeButtonStatus(LedgerState& ledger, int32_t button);

// ---- The game ----

// The game's status; a finished game reads 1 once, then 2.
int32_t TakeGameStatus(LedgerState& ledger);
// Marks a game still playing as finished.
void FinishGame(LedgerState& ledger);
// Starts the player's journey again and removes the player's progress file.
// The ledger is the game's one ledger: the resets of progress_ledger.h work
// on it.
void PlayAgain(LedgerState& ledger);
