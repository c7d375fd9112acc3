#include "game/stage/scene_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/functor.h"
#include "engine/platform/print.h"
#include "engine/platform/search_path.h"
#include "engine/script/animation.h"
#include "engine/script/command.h"
#include "engine/script/movie.h"
#include "engine/script/script_args.h"
#include "engine/script/variable.h"
#include "game/base/messages.h"
#include "game/base/random_draw.h"
#include "game/base/settings.h"
#include "game/base/system_checks.h"
#include "game/objects/character.h"
#include "game/objects/group.h"
#include "game/stage/game_stage.h"
#include "game/stage/pause_everything.h"
#include "game/stage/scene_cursor.h"
#include "host/files.h"

namespace {

// The division sign in the Mac Roman text of the game's fonts.
constexpr char kDivisionSign = static_cast<char>(0xD6);

// The movie "PauseMovie" took off the stage, for "ResumeMovie" to find again.
ZQWeak<RSmackerMovie> paused_movie;

struct SceneArgs {
  int32_t picture = 0;
  // Left out: the picture's own palette.
  std::optional<int32_t> palette;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("picture", picture);
    visit("palette", palette);
  }
};

void SceneCommand(const SceneArgs& args) {
  RestoreSceneCursor();
  ShowCurrentCursor();
  if (GameStage* stage = TheGameStage()) {
    stage->LoadScene(static_cast<int16_t>(args.picture), static_cast<int16_t>(args.palette.value_or(args.picture)),
                     nullptr);
  }
}

struct IdArgs {
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

void SceneCursorCommand(const IdArgs& args) { SetSceneCursor(static_cast<int16_t>(args.id)); }
void RestoreCursorCommand(ZQValue) { RestoreSceneCursor(); }

void GoToBlackCommand(ZQValue) {
  if (GameStage* stage = TheGameStage()) stage->GoToBlack();
}

struct RandomArgs {
  int32_t low = 0;
  int32_t high = 0;
  // Values never drawn, up to the first 0.
  ScriptArgsRest excluded;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("low", low);
    visit("high", high);
    visit("excluded", excluded);
  }
};

void RandomCommand(const RandomArgs& args) {
  std::vector<int32_t> excluded;
  if (args.high > args.low) {
    for (const int32_t value : args.excluded.Integers()) {
      if (value == 0) break;
      excluded.push_back(value);
    }
  }
  SetResultNumber(RandomBetween(args.low, args.high, excluded));
}

struct StampArgs {
  int32_t id = 0;
  // Left out: the position stored in the animation.
  std::optional<int32_t> x;
  int32_t y = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("x", x);
    visit("y", y);
  }
};

void StampCommand(const StampArgs& args) {
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  ZQCanvas* background = stage && stage->Backdrop() ? stage->Backdrop()->Canvas() : nullptr;
  // Before the first scene there is no picture to stamp into.
  if (!background) return;
  std::optional<ZQAseqRef> data = ZQAnimation::LoadData(static_cast<int16_t>(args.id));
  if (!data) return;
  auto* picture = args.x ? new ZQAnimation(*data, *args.x, args.y, stage)
                         : new ZQAnimation(*data, kEmbeddedPosition, kEmbeddedPosition, stage);
  picture->SetVisible(1);
  picture->DrawCurrentFrameInto(picture->X(), picture->Y(), *background);
  DestroyObject(picture);
}

struct PauseEverythingArgs {
  // Any text: the cursor stays as it is.
  std::optional<std::string> keep_cursor;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("keepCursor", keep_cursor);
  }
};

void PauseEverythingCommand(const PauseEverythingArgs& args) { PauseEverything(args.keep_cursor.has_value()); }
void ResumeEverythingCommand(ZQValue) { ResumeEverything(); }

// The area an object covers: a character's parts or a group's members
// together, or the trinket's own.
std::optional<ZQRegion> ObjectRegion(const char* name) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  if (!table.IsInitialized()) return std::nullopt;
  ZQScriptObject* object = table.FindObject(name, false);
  if (auto* character = dynamic_cast<RCharacter*>(object)) return character->Region();
  if (auto* group = dynamic_cast<RMultiTrinket*>(object)) return group->Region();
  if (auto* trinket = dynamic_cast<ZQTrinket*>(object)) return trinket->Region();
  return std::nullopt;
}

struct OverlapsArgs {
  std::string first;
  std::string second;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("first", first);
    visit("second", second);
  }
};

void OverlapsCommand(const OverlapsArgs& args) {
  const std::optional<ZQRegion> a = ObjectRegion(args.first.c_str());
  const std::optional<ZQRegion> b = ObjectRegion(args.second.c_str());
  int32_t area = 0;
  if (a && b && a->IsSet() && b->IsSet()) {
    const ZQRegion common = a->Intersection(*b);
    if (common.IsSet()) {
      const ZQRect bounds = common.Bounds();
      area = std::max(bounds.Width(), 0) * std::max(bounds.Height(), 0);
    }
  }
  SetResultNumber(area);
}

void PauseMovieCommand(ZQValue) { PauseMovie(); }

void ResumeMovieCommand(ZQValue) {
  RSmackerMovie* movie = GetCurrentMovie();
  if (!movie) movie = paused_movie.Get();
  paused_movie.Reset();
  if (movie) movie->EndCollecting();
}

// A trinket named for printing and the visibility it had before.
struct PrintedTrinket {
  ZQWeak<ZQTrinket> trinket;
  int32_t was_visible;
};

struct PrintScreenArgs {
  // Two lists, each a count and as many names: the trinkets hidden for the
  // print, then the trinkets shown for it.
  ScriptArgsRest lists;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("lists", lists);
  }
};

// Reads a count and as many names from `words` at `next`; each trinket found
// is shown or hidden for the print. A count beyond the words written stops
// with the words: the names it promises would all be empty.
void TakeForPrint(int32_t visible, const std::vector<std::string>& words, size_t& next,
                  std::vector<PrintedTrinket>& taken) {
  const int32_t count = next < words.size() ? script_args::ReadInteger(words[next++]) : 0;
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  for (int32_t i = 0; i < count && next < words.size(); ++i) {
    const std::string& name = words[next++];
    if (!table.IsInitialized()) continue;
    auto* trinket = dynamic_cast<ZQTrinket*>(table.FindObject(name, false));
    if (!trinket) continue;
    taken.push_back({ZQWeak<ZQTrinket>(trinket), trinket->IsVisible()});
    trinket->SetVisible(visible);
  }
}

void PrintScreenCommand(const PrintScreenArgs& args) {
  GameStage* stage = TheGameStage();
  if (!stage) return;
  const bool blitting = stage->BlitEnabled();
  stage->DisableBlit();
  std::vector<PrintedTrinket> taken;
  size_t next = 0;
  TakeForPrint(0, args.lists.texts, next, taken);
  TakeForPrint(1, args.lists.texts, next, taken);
  SetPrintOptions(1, ZQRect(0, 0, -1, -1), 1, 0, ZQRect());
  stage->Update();
  const int32_t result = PrintCanvas(stage->OffscreenCanvas(), nullptr);
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    if (ZQTrinket* trinket = it->trinket.Get()) trinket->SetVisible(it->was_visible);
  }
  if (blitting) stage->EnableBlit();
  if (result != 0 && ShowsPrintErrors()) ShowErrorMessage(kMessagePrintingFailed);
}

void DivisionSymbolCommand(ZQValue) { SetResultText(std::string(1, kDivisionSign)); }

struct FlagArgs {
  int32_t on = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("on", on);
  }
};

void UseEmbeddedXYZCommand(const FlagArgs& args) { ZQAnimation::SetUseEmbeddedPosition(args.on != 0); }

struct FileArgs {
  std::string name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

// A file that the scripts name for "FileExist" and "RemoveFile", and the
// folder it must lie in: the current folder, of which the players' folder
// counts as a part wherever it lies. Nothing for a name that leaves it.
struct ScriptFile {
  std::string path;
  std::string folder;
};
std::optional<ScriptFile> FileInCurrentFolder(std::string_view name) {
  if (!StaysInsideFolder(name)) return std::nullopt;
  if (host::IsInUsersHome(name)) return ScriptFile{std::string(name), "Users\\"};
  return ScriptFile{CurrentFolder() + std::string(name), CurrentFolder()};
}

void FileExistCommand(const FileArgs& args) {
  const std::optional<ScriptFile> file = FileInCurrentFolder(args.name);
  bool exists = false;
  if (file && host::IsRegularFileInside(file->folder, file->path)) {
    host::File opened;
    exists = opened.Open(file->path, host::OpenMode::kRead);
  }
  SetResultNumber(exists ? 1 : 0);
}

void RemoveFileCommand(const FileArgs& args) {
  const std::optional<ScriptFile> file = FileInCurrentFolder(args.name);
  if (file && host::IsRegularFileInside(file->folder, file->path)) host::RemoveFile(file->path);
}

}  // namespace

bool PauseMovie() {
  RSmackerMovie* movie = GetCurrentMovie();
  if (!movie) return false;
  movie->BeginCollecting();
  paused_movie.Reset(movie);
  return true;
}

void RegisterSceneCommands() {
  RegisterScriptCommand("Scene", SceneCommand);
  RegisterScriptCommand("SceneCursor", SceneCursorCommand);
  RegisterScriptFunction("RestoreCursor", RestoreCursorCommand);
  RegisterScriptFunction("GoToBlack", GoToBlackCommand);
  RegisterScriptCommand("Random", RandomCommand);
  RegisterScriptCommand("Stamp", StampCommand);
  RegisterScriptCommand("PauseEverything", PauseEverythingCommand);
  RegisterScriptFunction("ResumeEverything", ResumeEverythingCommand);
  RegisterScriptCommand("Overlaps", OverlapsCommand);
  RegisterScriptFunction("PauseMovie", PauseMovieCommand);
  RegisterScriptFunction("ResumeMovie", ResumeMovieCommand);
  RegisterScriptCommand("PrintScreen", PrintScreenCommand);
  RegisterScriptFunction("DivisionSymbol", DivisionSymbolCommand);
  RegisterCharacterCommands();
  RegisterScriptCommand("UseEmbeddedXYZ", UseEmbeddedXYZCommand);
  RegisterScriptCommand("FileExist", FileExistCommand);
  RegisterScriptCommand("RemoveFile", RemoveFileCommand);
}
