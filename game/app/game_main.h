#pragma once
// The game's main routine: the start-up checks, the resource folders, the
// application window and the game stage, the game's hooks into the engine,
// its script commands and the start-up script, then the message loop, and
// afterwards everything taken down again in a fixed order.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/platform/geometry.h"
#include "game/base/system_checks.h"

class ZQScriptInterpreter;

// What a run may change: tests and headless runs fix the random seed, answer
// the system checks, drive the loop and follow the steps.
struct GameStart {
  // The random seed; one from the time and the process id when empty.
  std::optional<uint32_t> seed;
  SystemProbe probe = ThisSystem();
  // Run just before the message loop starts and just after it ends.
  std::function<void()> before_loop;
  std::function<void()> after_loop;
  // Told each step of the start-up and the shutdown as it is taken.
  std::function<void(std::string_view step)> on_step;
  // Run each time a script shows its scene (`yield go`).
  std::function<void()> on_scene_shown;
};

// Sets what the next RunGame uses.
void SetGameStart(GameStart start);
// The main routine (the program's ZQWinMain calls it once). Returns the
// program's exit status: 1 after a fatal message, a start-up script that does
// not load or a fatal script error, else 0 (also when the player chose to
// leave at a start-up warning).
int RunGame();

// The application's pause and resume (engine/platform/pause.h): the things
// that move on their own stop and the sound device pauses while the game is
// not in front or a system modal loop runs. They alternate; a second pause
// before a resume changes nothing.
void PauseGame();
void ResumeGame();
// The stage's rectangle: 640 by 480 pixels in the middle of the screen.
ZQRect CenteredStageRect(const ZQRect& screen);
// The start-up interpreter, or null when none runs.
ZQScriptInterpreter* StartupScript();
// Puts the run's state back as at the program's start: no start-up script,
// the default start settings, exit code 0.
void ResetGameRun();
// Out of memory: message 1021, then the process ends.
[[noreturn]] void OnOutOfMemory();
