#pragma once
// Actions on the game objects' headless stage: the composite classes and
// the eighteen leaf types registered, WAVE resources served from memory to
// the sound action through a fake wave-out device, and a probe action type
// that logs what is done to it and ends when the test says.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/command.h"
#include "engine/script/object.h"
#include "game/objects/actions/action.h"
#include "game/objects/actions/composite_actions.h"
#include "game/objects/actions/leaf_actions.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/fake_wave_out.h"

// "Probe NAME [isInterruptible [now]]": logs "NAME start", "NAME halt",
// "NAME pause" and "NAME resume" into the test's events; with "now" it
// finishes inside its Start, otherwise when the test ends it.
class ProbeAction : public Action {
 public:
  ProbeAction(std::string name, int32_t interruptible, bool ends_at_once);

  void Start() override;
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override { return "Probe " + name_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  bool ends_at_once_;
};

// The events on one line, a probe's start by its name alone: "a b q finished".
std::string Compact(const std::vector<std::string>& events);

class ActionsTest : public ObjectsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An object of the script class made from `args` as a script makes it,
  // held by the variable `name`, its "finished" events logged as "NAME finished".
  template <class T>
  T* Make(const std::string& name, const char* class_name, std::initializer_list<const char*> args = {}) {
    ClearScriptArgs();
    for (const char* arg : args) PushScriptArg(arg);
    ZQScriptObject* object = CreateScriptObject(class_name);
    BindScriptClass(object, class_name);
    Hold(name, object);
    Log(object, name, {"finished"});
    return dynamic_cast<T*>(object);
  }
  // A probe held by the variable `name`, not in any list.
  ProbeAction* HeldProbe(const std::string& name, int32_t interruptible = 1);
  // The method "add" of the list with these texts, as a script calls it.
  static void Add(ActionList& list, const std::vector<std::string>& texts);
  // The living probe of that name made last; null when there is none.
  static ProbeAction* Probe(const std::string& name);
  // Ends the run of the probe of that name.
  static void End(const std::string& name);
  // Logs the "finished" events of a child the list made.
  void LogChild(Action* child, const std::string& name) { Log(child, name, {"finished"}); }
  // Destroys the object the variable holds, as a script does by emptying it.
  static void Drop(const std::string& name);

  // Serves `bytes` as WAVE resource `id` to the sound action.
  static void AddWave(int16_t id, std::vector<uint8_t> bytes);

  FakeWaveOut device_;
};
