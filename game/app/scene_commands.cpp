/*
 * Carries out the script commands for scenes, cursors, random numbers, stamping, pausing, overlap
 * tests, movies, printing and files. RegisterSceneCommands ties the script names to the handlers.
 * A handler pulls its arguments one at a time, so the order of its reads is the order in the
 * script, and answers through SetResultNumber or SetResultText. The only state kept here between
 * commands is paused_movie, which PauseMovie sets and ResumeMovie uses up.
 */
#include "game/app/scene_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/cursor.h"
#include "engine/platform/functor.h"
#include "engine/platform/print.h"
#include "engine/platform/search_path.h"
#include "engine/script/animation.h"
#include "engine/script/command.h"
#include "engine/script/movie.h"
#include "engine/script/variable.h"
#include "game/app/game_stage.h"
#include "game/app/messages.h"
#include "game/app/pause_everything.h"
#include "game/app/scene_cursor.h"
#include "game/app/settings.h"
#include "game/app/system_checks.h"
#include "game/objects/character.h"
#include "game/objects/group.h"
#include "host/files.h"
#include "host/random.h"

namespace {

// The division sign in the Mac Roman text of the game's fonts.
constexpr char kDivisionSign = static_cast<char>(0xD6);

// The movie "PauseMovie" took off the stage, for "ResumeMovie" to find again.
ZQWeak<RSmackerMovie> paused_movie;

// Uses up one argument on each call. Missing or non-numeric text reads as 0.
int32_t ArgNumber() { return std::atoi(NextScriptArg()); }
int16_t ArgId() { return static_cast<int16_t>(ArgNumber()); }

void SceneCommand(ZQValue) {
  const std::string picture = NextScriptArg();
  std::string palette = NextScriptArg();
  if (palette.empty()) palette = picture;
  // The cursor set for the scene being left goes before the new scene loads, and it goes even when
  // there is no game stage.
  RestoreSceneCursor();
  ShowCurrentCursor();
  if (GameStage* stage = TheGameStage()) {
    stage->LoadScene(static_cast<int16_t>(std::atoi(picture.c_str())), static_cast<int16_t>(std::atoi(palette.c_str())),
                     nullptr);
  }
}

void SceneCursorCommand(ZQValue) { SetSceneCursor(ArgId()); }
void RestoreCursorCommand(ZQValue) { RestoreSceneCursor(); }

void GoToBlackCommand(ZQValue) {
  if (GameStage* stage = TheGameStage()) stage->GoToBlack();
}

void RandomCommand(ZQValue) {
  const int32_t low = ArgNumber();
  const int32_t high = ArgNumber();
  std::vector<int32_t> excluded;
  if (high > low) {
    // A 0 or the end of the arguments closes the list: "Random 1 6 2 5" draws from 1, 3, 4 and 6.
    for (int32_t value = ArgNumber(); value != 0; value = ArgNumber()) excluded.push_back(value);
  }
  SetResultNumber(RandomBetween(low, high, excluded));
}

void StampCommand(ZQValue) {
  const int16_t id = ArgId();
  // Kept as text so that a missing x can be told from 0; without an x, both coordinates come from
  // the animation's own data.
  const std::string x = NextScriptArg();
  const int32_t y = ArgNumber();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  ZQCanvas* background = stage && stage->Backdrop() ? stage->Backdrop()->Canvas() : nullptr;
  // Before the first scene there is no picture to stamp into.
  if (!background) return;
  std::optional<ZQAseqRef> data = ZQAnimation::LoadData(id);
  if (!data) return;
  auto* picture = x.empty() ? new ZQAnimation(*data, kEmbeddedPosition, kEmbeddedPosition, stage)
                            : new ZQAnimation(*data, std::atoi(x.c_str()), y, stage);
  // The animation lives just long enough to draw one frame into the backdrop's canvas; the pixels
  // stay there after it is destroyed.
  picture->SetVisible(1);
  picture->DrawCurrentFrameInto(picture->X(), picture->Y(), *background);
  DestroyObject(picture);
}

// Any non-empty argument keeps the music playing, even "0".
void PauseEverythingCommand(ZQValue) { PauseEverything(*NextScriptArg() != '\0'); }
void ResumeEverythingCommand(ZQValue) { ResumeEverything(); }

// The area an object covers: a character's parts or a group's members
// together, or the trinket's own.
std::optional<ZQRegion> ObjectRegion(const char* name) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  if (!table.IsInitialized()) return std::nullopt;
  // An unknown name fails all three casts and gives no region. The plain trinket is tried last, so
  // an object that is also a character or a group answers with its combined region.
  ZQScriptObject* object = table.FindObject(name, false);
  if (auto* character = dynamic_cast<RCharacter*>(object)) return character->Region();
  if (auto* group = dynamic_cast<RMultiTrinket*>(object)) return group->Region();
  if (auto* trinket = dynamic_cast<ZQTrinket*>(object)) return trinket->Region();
  return std::nullopt;
}

void OverlapsCommand(ZQValue) {
  const std::string first = NextScriptArg();
  const std::string second = NextScriptArg();
  const std::optional<ZQRegion> a = ObjectRegion(first.c_str());
  const std::optional<ZQRegion> b = ObjectRegion(second.c_str());
  int32_t area = 0;
  if (a && b && a->IsSet() && b->IsSet()) {
    const ZQRegion common = a->Intersection(*b);
    if (common.IsSet()) {
      const ZQRect bounds = common.Bounds();
      // The answer is the area of the box around the common region, not of the region itself: two
      // small shared spots in opposite corners of a 100 by 50 box give 5000.
      area = std::max(bounds.Width(), 0) * std::max(bounds.Height(), 0);
    }
  }
  SetResultNumber(area);
}

void PauseMovieCommand(ZQValue) { PauseMovie(); }

void ResumeMovieCommand(ZQValue) {
  RSmackerMovie* movie = GetCurrentMovie();
  // The remembered movie is a fallback for when none is current. The reference is weak, so a movie
  // destroyed since the pause gives null and nothing happens.
  if (!movie) movie = paused_movie.Get();
  paused_movie.Reset();
  if (movie) movie->EndCollecting();
}

// A trinket named for printing and the visibility it had before.
struct PrintedTrinket {
  ZQWeak<ZQTrinket> trinket;
  int32_t was_visible;
};

// Reads a count and as many names; each trinket found is shown or hidden for the print.
void TakeForPrint(int32_t visible, std::vector<PrintedTrinket>& taken) {
  // For "PrintScreen 2 A B 1 C" the first call takes 2, A and B, and the second takes 1 and C.
  // Names are read even when they can't be looked up, or the second count would be read from the
  // wrong place.
  const int32_t count = ArgNumber();
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = NextScriptArg();
    if (!table.IsInitialized()) continue;
    auto* trinket = dynamic_cast<ZQTrinket*>(table.FindObject(name, false));
    if (!trinket) continue;
    // The old visibility must be recorded before SetVisible changes it.
    taken.push_back({ZQWeak<ZQTrinket>(trinket), trinket->IsVisible()});
    trinket->SetVisible(visible);
  }
}

void PrintScreenCommand(ZQValue) {
  GameStage* stage = TheGameStage();
  if (!stage) return;
  const bool blitting = stage->BlitEnabled();
  stage->DisableBlit();
  std::vector<PrintedTrinket> taken;
  TakeForPrint(0, taken);
  TakeForPrint(1, taken);
  SetPrintOptions(1, ZQRect(0, 0, -1, -1), 1, 0, ZQRect());
  // Redraws with the temporary visibility, so that the canvas printed next shows it.
  stage->Update();
  const int32_t result = PrintCanvas(stage->OffscreenCanvas(), nullptr);
  // Undone last to first, because a trinket named in both lists is recorded twice. If it was
  // visible, the records hold 1 and then 0; going backwards ends on 1, its real state.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    if (ZQTrinket* trinket = it->trinket.Get()) trinket->SetVisible(it->was_visible);
  }
  if (blitting) stage->EnableBlit();
  if (result != 0 && ShowsPrintErrors()) ShowErrorMessage(kMessagePrintingFailed);
}

void DivisionSymbolCommand(ZQValue) { SetResultText(std::string(1, kDivisionSign)); }

// A missing argument reads as 0 and switches the embedded position off.
void UseEmbeddedXYZCommand(ZQValue) { ZQAnimation::SetUseEmbeddedPosition(ArgNumber() != 0); }

void FileExistCommand(ZQValue) {
  const std::string path = CurrentFolderFile(NextScriptArg());
  bool exists = false;
  if (!path.empty() && host::IsRegularFileInside(CurrentFolder(), path)) {
    host::File file;
    // The file must also open for reading to count as existing.
    exists = file.Open(path, host::OpenMode::kRead);
  }
  SetResultNumber(exists ? 1 : 0);
}

void RemoveFileCommand(ZQValue) {
  const std::string path = CurrentFolderFile(NextScriptArg());
  if (!path.empty() && host::IsRegularFileInside(CurrentFolder(), path)) host::RemoveFile(path);
}

}  // namespace

// Returns false, leaving any remembered movie as it was, when no movie is current.
bool PauseMovie() {
  RSmackerMovie* movie = GetCurrentMovie();
  if (!movie) return false;
  movie->BeginCollecting();
  paused_movie.Reset(movie);
  return true;
}

// Draws from 0 to n - 1 and steps past the excluded number, wrapping at the end: with n 4 and
// excluded 3, a draw of 3 becomes 0. With n 1 the result is 0 even if 0 is excluded.
int32_t RandomExcept(int32_t n, int32_t excluded) {
  if (n == 0) return 0;
  const int32_t c = host::Random() % n;
  return c == excluded ? (c + 1) % n : c;
}

int32_t RandomBetween(int32_t low, int32_t high, const std::vector<int32_t>& excluded) {
  // Counted in 64 bits because the span can exceed 32: -2000000000 to 2000000000 holds 4000000001
  // values.
  const int64_t n = int64_t{high} - low + 1;
  // A range of one value, or a reversed one, gives low whatever is excluded.
  if (n <= 1) return low;
  const auto count = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  const auto is_excluded = [&](int32_t offset) {
    return std::find(excluded.begin(), excluded.end(), low + offset) != excluded.end();
  };
  // More values than exclusions always leave one to draw; with fewer, look.
  bool any_left = static_cast<size_t>(count) > excluded.size();
  for (int32_t offset = 0; !any_left && offset < count; ++offset) any_left = !is_excluded(offset);
  // With every value excluded, as in 1 to 3 without 1, 2 and 3, the exclusions are ignored; the
  // loop below would never end.
  if (!any_left) return low + RandomExcept(count, -1);
  for (;;) {
    // Drawing again, rather than stepping on as RandomExcept does, avoids favouring the value
    // after an excluded one.
    const int32_t r = RandomExcept(count, -1);
    if (!is_excluded(r)) return low + r;
  }
}

// Gives an empty string for a name that would leave the current folder, so callers must test for
// it. No separator is added between folder and name.
std::string CurrentFolderFile(std::string_view name) {
  if (!StaysInsideFolder(name)) return {};
  return CurrentFolder() + std::string(name);
}

void RegisterSceneCommands() {
  RegisterScriptFunction("Scene", SceneCommand);
  RegisterScriptFunction("SceneCursor", SceneCursorCommand);
  RegisterScriptFunction("RestoreCursor", RestoreCursorCommand);
  RegisterScriptFunction("GoToBlack", GoToBlackCommand);
  RegisterScriptFunction("Random", RandomCommand);
  RegisterScriptFunction("Stamp", StampCommand);
  RegisterScriptFunction("PauseEverything", PauseEverythingCommand);
  RegisterScriptFunction("ResumeEverything", ResumeEverythingCommand);
  RegisterScriptFunction("Overlaps", OverlapsCommand);
  RegisterScriptFunction("PauseMovie", PauseMovieCommand);
  RegisterScriptFunction("ResumeMovie", ResumeMovieCommand);
  RegisterScriptFunction("PrintScreen", PrintScreenCommand);
  RegisterScriptFunction("DivisionSymbol", DivisionSymbolCommand);
  RegisterCharacterCommands();
  RegisterScriptFunction("UseEmbeddedXYZ", UseEmbeddedXYZCommand);
  RegisterScriptFunction("FileExist", FileExistCommand);
  RegisterScriptFunction("RemoveFile", RemoveFileCommand);
}
