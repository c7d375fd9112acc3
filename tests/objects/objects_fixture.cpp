/*
 * Builds a fresh script world around a test and takes it apart afterwards. SetUp points the
 * file-level hooks at the resource map and the test's own said_ vector, then registers the object
 * classes and initializes the variable table; TearDown undoes this starting with the interpreter.
 * In between, Start runs a script, Hold, Set and Get reach objects as scripts do, and Passes
 * drives the application loop so that time moves only by the fake clock. Log and TakeEvents carry
 * fired script events back to the test through events_.
 */
#include "tests/objects/objects_fixture.h"

#include <utility>

#include "engine/platform/input.h"
#include "engine/platform/pause.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/dialog.h"
#include "engine/script/text.h"
#include "engine/script/variable.h"
#include "game/objects/game_animation.h"
#include "game/objects/module_state.h"
#include "game/objects/object_classes.h"
#include "host/clock.h"
#include "host/message.h"
#include "host/window_constants.h"

namespace {

std::map<int16_t, std::vector<uint8_t>>& Resources() {
  static std::map<int16_t, std::vector<uint8_t>> resources;
  return resources;
}

// The stream is built on the bytes stored in the map, so an entry should not be replaced while a
// stream on it may still be read. An id that was not added gives null.
ZQIStream* LoadResource(int16_t id) {
  auto found = Resources().find(id);
  if (found == Resources().end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

std::vector<std::string>* said_lines = nullptr;
// The hook is a plain function without a fixture pointer, so it reaches the running test through
// said_lines; between tests that is null and lines are dropped.
void RecordSay(std::string_view line) {
  if (said_lines) said_lines->emplace_back(line);
}

}  // namespace

void ObjectsTest::SetUp() {
  ResetObjectsState();
  AnimationTest::SetUp();
  after_event_ = nullptr;
  said_lines = &said_;
  SetScriptSayHook(RecordSay);
  SetSyncEventHandlers(true);
  RegisterAnimationClass();
  RText::Register();
  RegisterGameObjectClasses();
  ZQAnimation::SetLoaderHook(LoadResource);
  ZQScriptVariableTable::Get().Initialize();
}

void ObjectsTest::TearDown() {
  // The interpreter goes while the variable table and the registered classes are still there.
  interpreter_.reset();
  ZQScriptVariableTable::Get().Release();
  UnregisterGameObjectClasses();
  RText::Unregister();
  UnregisterAnimationClass();
  SetScriptSayHook(nullptr);
  said_lines = nullptr;
  SetSyncEventHandlers(false);
  ResetScriptScheduler();
  Resources().clear();
  AnimationTest::TearDown();
}

void ObjectsTest::AddResource(int16_t id, const ZQAseq& aseq) { Resources()[id] = WriteAseq(aseq); }

std::vector<ObjectsTest::GamePause> ObjectsTest::GamePauses() {
  return {
      {"the scripts' pause",
       [this] {
         Stage().SetFlags(kTrinketStandStill);
         HoldPause(kPauseForScripts);
       },
       [this] {
         Stage().ClearFlags(kTrinketStandStill);
         ReleasePause(kPauseForScripts);
       }},
      {"a dialog",
       [this] {
         pause_dialog_ = ZQTrinketDialog::FromRect(ZQRect(300, 300, 500, 400), &Stage());
         pause_dialog_->Show();
       },
       [this] { DestroyObject(std::exchange(pause_dialog_, nullptr)); }},
      {"the program out of the front", [] { HoldPause(kPauseForApplication); },
       [] { ReleasePause(kPauseForApplication); }},
  };
}

RAnimation* ObjectsTest::MakeSprite(const ZQAseq& aseq, int32_t x, int32_t y) {
  auto* sprite = new RAnimation(ZQAseqRef(aseq), x, y, &Stage());
  BindScriptClass(sprite, RAnimation::kClassName);
  return sprite;
}

void ObjectsTest::Start(const std::string& text) {
  // The script must be on disk before the interpreter is made, because the interpreter gets only
  // its file name.
  folder_.WriteScript("main.mps", text);
  interpreter_ = MakeOwned<ZQScriptInterpreter>("main.mps");
  interpreter_->Start();
}

void ObjectsTest::Hold(const std::string& name, ZQScriptObject* object) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  table.At(table.Add(name))->BindObject(object);
}

void ObjectsTest::Set(ZQScriptObject& object, const char* property, std::initializer_list<const char*> values) {
  // Arguments left by an earlier call would otherwise be read as belonging to this property.
  ClearScriptArgs();
  const char* last = "";
  bool first = true;
  for (const char* value : values) {
    // Pushing lags one value behind: for {"a", "b", "c"} the argument list gets a and b, and c
    // goes to the setter. An empty list pushes nothing and sets "".
    if (!first) PushScriptArg(last);
    first = false;
    last = value;
  }
  object.SetScriptProperty(property, last);
}

std::string ObjectsTest::Get(ZQScriptObject& object, const char* property) {
  ClearScriptArgs();
  const char* text = object.GetScriptProperty(property);
  return text ? text : "(none)";
}

void ObjectsTest::Passes(int count, uint32_t milliseconds) {
  struct Driver {
    int left;
    uint32_t milliseconds;
    ZQApplication* application;
    void Run() {
      ScriptTick();
      host::AdvanceFakeClock(milliseconds);
      // Counting down inside the pass means Passes(3, 10) ticks three times and moves the clock by
      // 30; a count of 0 or less still runs one pass.
      if (--left <= 0) application->Quit();
    }
  } driver{count, milliseconds, app_.get()};
  const ZQMemberBinder<Driver> body(&driver, &Driver::Run);
  const ZQOwned<ZQIdleTask> task = MakeOwned<ZQIdleTask>(&body, UINT32_MAX);
  app_->AddIdleTask(task.get());
  app_->Run();
}

void ObjectsTest::Log(ZQScriptObject* object, const std::string& name, std::initializer_list<const char*> names) {
  for (const char* event : names) {
    const std::string entry = name + " " + event;
    const CallFunction log([this, entry] {
      // The entry is stored before after_event_ runs, so that callback already finds it in
      // events_.
      events_.push_back(entry);
      if (after_event_) after_event_(entry);
    });
    object->SetScriptEventHandler(event, &log, nullptr);
  }
}

std::vector<std::string> ObjectsTest::TakeEvents() {
  std::vector<std::string> taken;
  taken.swap(events_);
  return taken;
}
