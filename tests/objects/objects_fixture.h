#pragma once
// The game objects on a headless stage with a fake clock: ASEQ resources
// served by id from memory, the game object classes registered, scripts run
// through the interpreter, passes of the application's real loop (so that
// the path stepper and timers run as the idle tasks they are), mouse input
// sent to the stage, and a log of the script events objects fire.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/aseq.h"
#include "engine/script/command.h"
#include "engine/script/interpreter.h"
#include "engine/script/variable.h"
#include "tests/script/script_test_support.h"
#include "tests/sprites/animation_fixture.h"

class RAnimation;
class ZQTrinketDialog;

class ObjectsTest : public AnimationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves `aseq` as ASEQ resource `id` through ZQAnimation's loader hook.
  static void AddResource(int16_t id, const ZQAseq& aseq);

  // ---- Scripts ----
  // Starts the interpreter on a script (lines with "\n").
  void Start(const std::string& text);
  // The object a variable holds, of the class wanted; null otherwise.
  template <class T = ZQScriptObject>
  T* Named(const std::string& name) {
    return dynamic_cast<T*>(ZQScriptVariableTable::Get().FindObject(name, false));
  }
  // Puts an object into a new variable of that name, which owns it.
  void Hold(const std::string& name, ZQScriptObject* object);
  // Writes a property the way the interpreter does: the last value to the
  // setter, the ones before it into the argument list.
  static void Set(ZQScriptObject& object, const char* property, std::initializer_list<const char*> values);
  static std::string Get(ZQScriptObject& object, const char* property);

  // ---- Time ----
  // Passes of the application's loop, each running a script statement and
  // every idle task, then moving the clock on by `milliseconds`.
  void Passes(int count, uint32_t milliseconds = 10);

  // Each pause of the game, held and ended as the game does: the scripts'
  // pause (which holds every trinket too), a dialog, and the program out of the front.
  struct GamePause {
    const char* name;
    std::function<void()> hold;
    std::function<void()> release;
  };
  std::vector<GamePause> GamePauses();

  // ---- Events ----
  // Logs "name event" in events_ each time the object fires one of `names`;
  // after_event_ runs afterwards with that entry.
  void Log(ZQScriptObject* object, const std::string& name, std::initializer_list<const char*> names);
  // The events logged since the last call.
  std::vector<std::string> TakeEvents();

  // An RAnimation of the data at (x, y) on the stage, bound to its script class.
  RAnimation* MakeSprite(const ZQAseq& aseq, int32_t x = 0, int32_t y = 0);

  std::function<void(const std::string& entry)> after_event_;
  // The dialog of the dialog's pause, while it is up.
  ZQTrinketDialog* pause_dialog_ = nullptr;
  std::vector<std::string> said_;
  ScriptFolderScope folder_;
  ZQOwned<ZQScriptInterpreter> interpreter_;
};
