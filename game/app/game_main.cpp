#include "game/app/game_main.h"

#include <memory>
#include <new>
#include <utility>

#include "engine/platform/application.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/platform/pause.h"
#include "engine/platform/stream.h"
#include "engine/script/animation.h"
#include "engine/script/bitmap_trinket.h"
#include "engine/script/button.h"
#include "engine/script/color_tables.h"
#include "engine/script/dialog.h"
#include "engine/script/interpreter.h"
#include "engine/script/movie.h"
#include "engine/script/rotated_text.h"
#include "engine/script/services.h"
#include "engine/script/text.h"
#include "game/activities/activity_classes.h"
#include "game/activities/level_data.h"
#include "game/app/game_services.h"
#include "game/base/cursor_cache.h"
#include "game/base/font_cache.h"
#include "game/base/messages.h"
#include "game/base/resource_folders.h"
#include "game/base/settings.h"
#include "game/objects/actions/action.h"
#include "game/objects/actions/composite_actions.h"
#include "game/objects/actions/leaf_actions.h"
#include "game/objects/event.h"
#include "game/objects/object_classes.h"
#include "game/progress/ledger_class.h"
#include "game/progress/player_roster.h"
#include "game/progress/progress_ledger.h"
#include "game/stage/game_stage.h"
#include "game/stage/pause_everything.h"
#include "game/stage/scene_commands.h"
#include "game/stage/scene_cursor.h"
#include "game/stage/sound_commands.h"
#include "game/stage/sound_effects.h"
#include "host/files.h"
#include "host/random.h"
#include "host/text_encoding.h"
#include "host/user_output.h"

namespace {

constexpr char kStartupScript[] = "startup.mps";
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

// What one run of the game is started with and what it has made so far.
struct GameRunState {
  GameStart start;
  ZQScriptInterpreter* startup_script = nullptr;
  // The exit code a script's `quit` or fatal error asked for.
  int script_exit_code = 0;
};

GameRunState& RunState() {
  static GameRunState state;
  return state;
}

GameStart& Start() { return RunState().start; }

void Step(std::string_view step) {
  if (Start().on_step) Start().on_step(step);
}

void OutOfMemoryHandler() { OnOutOfMemory(); }

void InstallMemoryHook() { std::set_new_handler(OutOfMemoryHandler); }

void QuitGame(ZQValue) {
  if (ZQApplication* application = GetApplication()) application->Quit();
}
void PauseGameHook(ZQValue) { PauseGame(); }
void ResumeGameHook(ZQValue) { ResumeGame(); }
// A modal loop that ends while the program is in the background (the desktop
// minimised it after taking its focus) leaves the game held until the
// program comes to the front again.
void ResumeInFrontHook(ZQValue) {
  if (const ZQApplication* application = GetApplication(); application && application->IsActive()) ResumeGame();
}

void InstallAppHooks(ZQApplication& application) {
  ShowStartCursor();
  const ZQFunctionBinder quit(QuitGame, 0);
  const ZQFunctionBinder pause(PauseGameHook, 0);
  const ZQFunctionBinder resume(ResumeGameHook, 0);
  const ZQFunctionBinder resume_in_front(ResumeInFrontHook, 0);
  application.SetQuitHook(&quit);
  application.SetActivateHook(&resume);
  application.SetDeactivateHook(&pause);
  application.SetModalEndHook(&resume_in_front);
  application.SetModalBeginHook(&pause);
}

// A script file that is not there gives no stream, so that it is told as missing.
std::unique_ptr<ZQIStream> OpenScriptFileStream(const std::string& name) {
  if (!GetFileInfo(name).found) return nullptr;
  return std::make_unique<ZQIStreamFile>(name, ZQIStream::kWholeData);
}

void NoteScriptExit(int exit_code) { RunState().script_exit_code = exit_code; }

// Message 1030 names no folder: the line on stderr says where the game looked.
void ReportNoResourceFiles() {
  const std::string folder = DataRootFolder() + "RSC\\";
  const std::string native = host::FullNativePath(folder);
  if (native.empty()) {
    host::ReportProblem("no resource files: the data root " + host::MacRomanToUtf8(DataRootFolder()) +
                        " lies on a drive that names no folder");
  } else {
    host::ReportProblem("no resource files (*.rsc) in " + native);
  }
}

// At every `yield`: a status of 0 lets frames reach the window.
void OnScriptYield(ZQValue) {
  GameStage* stage = TheGameStage();
  if (!stage || !RunState().startup_script) return;
  if (RunState().startup_script->Status() == kScriptOneStatement) {
    stage->EnableBlit();
    if (Start().on_scene_shown) Start().on_scene_shown();
  } else {
    stage->DisableBlit();
  }
}

// At every change of script the stage goes black until the next script lets frames through.
void OnScriptsFinished(ZQValue) {
  if (GameStage* stage = TheGameStage()) {
    stage->GoToBlack();
    stage->DisableBlit();
  }
}

// The script classes of the engine and the game that scripts make by name,
// registered again on every run (a second run in one process replaces them).
void RegisterGameClasses() {
  UnregisterAnimationClass();
  RegisterAnimationClass();
  using Registration = void (*)();
  const std::pair<Registration, Registration> classes[] = {{RSmackerMovie::Unregister, RSmackerMovie::Register},
                                                           {RText::Unregister, RText::Register},
                                                           {RPButton::Unregister, RPButton::Register},
                                                           {ZQTrinketDialog::Unregister, ZQTrinketDialog::Register},
                                                           {RVText::Unregister, RVText::Register},
                                                           {RTBitmap::Unregister, RTBitmap::Register}};
  for (const auto& [unregister, reregister] : classes) {
    unregister();
    reregister();
  }
  RegisterGameObjectClasses();
  RegisterCompositeActionClasses();
  RegisterLevelDataClasses();
  UnregisterWorldPortClass();
  RegisterWorldPortClass();
  UnregisterLedgerClass();
  RegisterLedgerClass();
  RegisterActivityClasses();
  RegisterActionTypes();
}

// Registers the game's commands and starts the start-up script; false when
// that script does not load (its alert has told why).
bool RegisterGameCommands() {
  RegisterSoundCommands();
  RegisterResourceFileCommands();
  RegisterSceneCommands();
  RegisterLedgerCommands();
  RunState().startup_script = new ZQScriptInterpreter(kStartupScript, OpenScriptFileStream);
  if (!RunState().startup_script->IsLoaded()) return false;
  const ZQFunctionBinder yield(OnScriptYield, 0);
  const ZQFunctionBinder finished(OnScriptsFinished, 0);
  RunState().startup_script->SetYieldCallback(&yield);
  RunState().startup_script->SetFinishCallback(&finished);
  RunState().startup_script->Start();
  return true;
}

void DeleteStartupScript() {
  DestroyObject(RunState().startup_script);
  RunState().startup_script = nullptr;
}

void ShutDown(ZQApplication* application, GameStage* stage) {
  Step("delete the start-up script");
  DeleteStartupScript();
  Step("destroy the font cache");
  DestroyFontCache();
  Step("release the action types");
  ActionRegistry::Release();
  Step("release the progress tables");
  ReleaseLedgerTables();
  Step("stop the sound");
  ShutDownGameSound();
  ForgetPause();
  Step("restore the scene cursor");
  RestoreSceneCursor();
  Step("clear the player list");
  ClearPlayerList();
  Step("release the resource files");
  ReleaseResourceFiles();
  Step("delete the stage");
  SetGameStage(nullptr);
  DestroyObject(stage);
  // The cursors go after the stage, whose trinkets may still point at them.
  Step("destroy the cursor cache");
  DestroyCursorCache();
  ReleaseSceneRemapTable();
  Step("delete the application");
  delete application;
  ResetServices();
}

}  // namespace

void SetGameStart(GameStart start) { Start() = std::move(start); }

void OnOutOfMemory() {
  // A handler that returns would be called again for the same request; the
  // message shows once (a fatal message marks itself shown before it loads
  // its text) and the game ends.
  if (!FatalMessageShown()) ShowFatalMessage(kMessageOutOfMemory);
  host::EndProcessAtOnce();
}

void PauseGame() {
  if (!IsPauseHeld(kPauseForApplication)) HoldPause(kPauseForApplication);
}

void ResumeGame() { ReleasePause(kPauseForApplication); }

ZQRect CenteredStageRect(const ZQRect& screen) {
  const int32_t w = screen.Width(), h = screen.Height();
  return ZQRect((w - 640) / 2, (h - 480) / 2, (w + 640) / 2, (h + 480) / 2);
}

ZQScriptInterpreter* StartupScript() { return RunState().startup_script; }

void ResetGameRun() {
  DeleteStartupScript();
  RunState() = GameRunState();
}

int RunGame() {
  const GameStart& start = Start();
  ForgetFatalMessages();
  RunState().script_exit_code = 0;
  SetScriptQuitHook(NoteScriptExit);
  Step("install the memory and palette hooks");
  InstallMemoryHook();
  Step("check the system");
  int display_mode = kDisplayScreen;
  if (!CheckSystem(display_mode, start.probe)) return FatalMessageShown() ? kExitFailure : kExitSuccess;
  Step("set up the resource folders");
  if (!SetUpResourceFolders()) {
    ReportNoResourceFiles();
    ShowFatalMessage(kMessageNoResourceFiles);
    ReleaseResourceFiles();
    return kExitFailure;
  }
  Step("seed the random generator");
  host::SeedRandom(start.seed ? *start.seed : host::RunSeed());
  Step("create the application");
  auto* application = new ZQApplication(display_mode, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  Step("create the stage");
  auto* stage = new GameStage(CenteredStageRect(GetScreenRect(0)));
  SetGameStage(stage);
  ZQTrinketStage::SetCurrentStage(stage);
  Step("install the resource hooks");
  InstallGameServices();
  Step("install the application hooks");
  InstallAppHooks(*application);
  Step("register the game's classes and commands");
  RegisterGameClasses();
  // A game without its first script would stand on a black screen for good.
  const bool started = RegisterGameCommands();
  SetSyncEventHandlers(true);
  if (started) {
    Step("run the loop");
    if (start.before_loop) start.before_loop();
    application->Run();
    if (start.after_loop) start.after_loop();
  }
  ShutDown(application, stage);
  SetScriptQuitHook(nullptr);
  return !started || RunState().script_exit_code != 0 || FatalMessageShown() ? kExitFailure : kExitSuccess;
}
