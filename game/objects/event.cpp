/*
 * Turns key presses, backdrop clicks, quit requests and idle time into script events of the newest
 * REvent. The objects stand on a shared stack, and the hook functions look up its top at each
 * call, so input falls back to the object below when the top one goes. The constructor saves the
 * hooks it finds, if it is the first, before it takes them over; OnDestroy of the last object
 * gives them back. Keys, clicks and the time-out count only while the object runs, but quit
 * requests get through when it is paused.
 */
#include "game/objects/event.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/script/dialog.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "host/clock.h"

namespace {

ZQScriptClassRecord event_class;

// Bottom to top.
std::vector<REvent*>& Stack() {
  // The pointers are not owned; each object takes itself out in OnDestroy.
  static std::vector<REvent*> stack;
  return stack;
}

// The hooks found when the first REvent came, put back when the last one goes.
struct OriginalHooks {
  ZQHeldFunctor quit;
  ZQHeldFunctor key;
  ZQHeldFunctor backdrop_mouse_down;
};

OriginalHooks& Originals() {
  static OriginalHooks originals;
  return originals;
}

constexpr uintptr_t kKeySpace = 32;
constexpr uintptr_t kKeyControlLimit = 32;

// With an empty stack this hook and the two below do nothing.
void QuitHook(ZQValue) {
  if (REvent* top = REvent::Top()) top->OnQuitRequested();
}

void KeyHook(ZQValue) {
  if (REvent* top = REvent::Top()) top->OnKey(GetEventKey());
}

// The value carries the address of the clicked point.
void BackdropMouseDownHook(ZQValue point) {
  if (REvent* top = REvent::Top()) top->OnBackdropMouseDown(*reinterpret_cast<const ZQPoint*>(point));
}

// The first REvent keeps the hooks it finds, to be given back when the last one goes.
void SaveOriginalHooks() {
  // Has to run before TakeHooks, or it would save the hooks of this file as the originals. Without
  // a stage the key and click hooks stay empty.
  OriginalHooks& originals = Originals();
  if (ZQApplication* application = GetApplication()) originals.quit.Set(application->QuitHook());
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return;
  originals.key.Set(stage->GetKeyDownHook());
  if (ZQBackdrop* backdrop = stage->Backdrop()) originals.backdrop_mouse_down.Set(backdrop->MouseDownHandler());
}

// Each new REvent routes the three hooks to the stack's top again: a scene
// loaded since the last one took the backdrop's click hook away.
void TakeHooks() {
  const ZQFunctionBinder quit(QuitHook, 0);
  const ZQFunctionBinder key(KeyHook, 0);
  const ZQFunctionBinder mouse_down(BackdropMouseDownHook, 0);
  if (ZQApplication* application = GetApplication()) application->SetQuitHook(&quit);
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return;
  stage->SetKeyDownHook(&key);
  if (ZQBackdrop* backdrop = stage->Backdrop()) {
    backdrop->SetMouseDownHandler(&mouse_down);
    // GiveHooksBack sets this flag again when the backdrop had no handler of its own.
    backdrop->ClearIgnoreFlags(kBackdropIgnoresMouseDown);
  }
}

void GiveHooksBack() {
  OriginalHooks& originals = Originals();
  // The hooks go to the stage and backdrop that are current now, which need not be those they were
  // taken from.
  if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) {
    stage->SetKeyDownHook(originals.key.Get());
    if (ZQBackdrop* backdrop = stage->Backdrop()) {
      backdrop->SetMouseDownHandler(originals.backdrop_mouse_down.Get());
      if (!originals.backdrop_mouse_down) backdrop->SetIgnoreFlags(kBackdropIgnoresMouseDown);
    }
  }
  if (ZQApplication* application = GetApplication()) application->SetQuitHook(originals.quit.Get());
  // Lets go of the saved hooks, so the next first REvent starts from empty ones.
  originals = OriginalHooks();
}

const char* SpecialKeyName(uintptr_t key) {
  // Indexed by the distance from kKeyBackspace, so the names must stay in the order of the key
  // codes.
  static constexpr std::array<const char*, kKeyF12 - kKeyBackspace + 1> kNames = {
      "Backspace", "Tab", "Enter", "Pause", "Esc",    "PageUp", "PageDown", "End", "Home",
      "Left",      "Up",  "Right", "Down",  "Insert", "Delete", "F1",       "F2",  "F3",
      "F4",        "F5",  "F6",    "F7",    "F8",     "F9",     "F10",      "F11", "F12"};
  // Keeps the subtraction and the index below within the table; other keys have no name here.
  if (key < kKeyBackspace || key > kKeyF12) return nullptr;
  return kNames[key - kKeyBackspace];
}

}  // namespace

REvent::REvent() : last_activity_(host::NowMilliseconds()) {
  // The stack is tested before this object is pushed, as that is how the first one is recognised.
  if (Stack().empty()) SaveOriginalHooks();
  TakeHooks();
  Stack().push_back(this);
}

// Leaves the stack and the hooks alone; OnDestroy takes care of both.
REvent::~REvent() = default;

void REvent::OnDestroy() {
  // The idle task goes first, as its callbacks use this object.
  time_out_task_.reset();
  // Erases by value, so objects may be destroyed in any order, not just from the top.
  std::erase(Stack(), this);
  if (Stack().empty()) GiveHooksBack();
  // The game's scene cursor comes back as the event stops taking input.
  if (const auto restore = Services().restore_scene_cursor) restore();
}

REvent* REvent::Top() { return Stack().empty() ? nullptr : Stack().back(); }

// The count starts afresh, so time spent paused never adds to the time-out.
void REvent::Start() {
  running_ = true;
  ResetTimeOut();
}

void REvent::ResetTimeOut() { last_activity_ = host::NowMilliseconds(); }

void REvent::SetTimeOut(int32_t milliseconds) {
  time_out_ = milliseconds;
  if (milliseconds == 0) {
    time_out_task_.reset();
    return;
  }
  ResetTimeOut();
  // A running task is kept, since its callbacks read time_out_ anew each time; a changed length
  // needs no new task.
  if (time_out_task_) return;
  const ZQMemberBinder<REvent> tick(this, &REvent::TimeOutTick);
  time_out_task_ = StartIdleTask(tick);
  time_out_task_->SetDue([this](uint32_t now) { return MillisecondsUntilTimeOut(now); });
}

void REvent::TimeOutTick() {
  // A tick can still come after the object is gone or the time-out was set to 0.
  if (IsGone() || time_out_ == 0) return;
  // Time spent not running does not count.
  if (!running_) return ResetTimeOut();
  if (host::NowMilliseconds() - last_activity_ < static_cast<uint32_t>(time_out_)) return;
  // Restarted before the event fires, so the time-out repeats at its full length and a handler
  // that changes it has the last word.
  ResetTimeOut();
  Fire("timeOutEvent");
}

uint32_t REvent::MillisecondsUntilTimeOut(uint32_t now) const {
  // Stopped, no time passes: Start counts the time-out afresh.
  if (time_out_ == 0 || !running_) return kIdleNotDue;
  // The same deadline that TimeOutTick tests.
  return IdleDueAt(now, last_activity_ + static_cast<uint32_t>(time_out_));
}

// The script may destroy this object while it handles the event; false tells the caller that it
// did.
bool REvent::Fire(const char* event) {
  ZQDispatchScope dispatch;
  FireScriptEvent(event);
  return !IsGone();
}

// Does not test running_, so a paused object still hears of a quit request.
void REvent::OnQuitRequested() {
  // The dialog's answer comes first.
  if (ZQTrinketDialog::Current()) return;
  // A movie on the stage is paused and the request counts as the key that skips it.
  const auto pause_movie = Services().pause_movie;
  if (pause_movie && pause_movie()) {
    Fire("spaceBar");
    return;
  }
  ResetTimeOut();
  Fire("quit");
}

void REvent::OnKey(uintptr_t key) {
  if (!running_) return;
  // Stored before the event fires, so a handler that reads "key" gets this key.
  last_key_ = key;
  ResetTimeOut();
  switch (key) {
    case kKeySpace: Fire("spaceBar"); return;
    case kKeyLeft: Fire("leftArrow"); return;
    case kKeyRight: Fire("rightArrow"); return;
    case kKeyEscape: {
      uint32_t buttons = 0;
      GetMousePosition(nullptr, &buttons);
      // Escape is ignored while the left mouse button is down, though it has already restarted the
      // time-out.
      if ((buttons & kMouseLeftDown) == 0) Fire("chooseESC");
      return;
    }
    default: Fire("keyPressed"); return;
  }
}

void REvent::OnBackdropMouseDown(const ZQPoint& point) {
  if (!running_) return;
  // Set before the event, so that "cursorX" and "cursorY" give this click in its handler.
  mouse_point_ = point;
  ResetTimeOut();
  Fire("mouseDown");
}

std::string REvent::KeyName() const {
  std::string name;
  uintptr_t key = last_key_;
  // Ctrl is looked up when the name is read, not when the key was pressed. With Ctrl held, a
  // stored code of 3 becomes 67, and the name is "Ctrl-C".
  if (IsControlKeyDown()) {
    name = "Ctrl-";
    // Ctrl with a letter arrives as a control character: read it as the letter.
    if (key < kKeyControlLimit) key += 64;
  }
  if (const char* special = SpecialKeyName(key)) return name + special;
  // Other keys are named by the low byte of their code.
  name.push_back(static_cast<char>(key & 0xFF));
  return name;
}

// "timeOut" can only be written, in milliseconds, and 0 switches it off.
void REvent::RegisterMembers() {
  ZQScriptMembers<REvent> members(*this);
  members.Event("quit")
      .Event("chooseESC")
      .Event("chooseF2")
      .Event("chooseF3")
      .Event("chooseF4")
      .Event("chooseF5")
      .Event("mouseDown")
      .Event("keyPressed")
      .Event("spaceBar")
      .Event("leftArrow")
      .Event("rightArrow")
      .Event("timeOutEvent")
      .ReadOnlyProperty("cursorX", [](REvent& event) { return event.MousePoint().X(); })
      .ReadOnlyProperty("cursorY", [](REvent& event) { return event.MousePoint().Y(); })
      .ReadOnlyProperty("key", [](REvent& event) { return event.KeyName(); })
      .WriteOnlyProperty("timeOut", &REvent::SetTimeOut)
      .Method("resetTimeOut", [](REvent& event) { event.ResetTimeOut(); })
      .Method("pause", [](REvent& event) { event.Pause(); })
      .Method("start", [](REvent& event) { event.Start(); });
}

void RegisterEventClass() {
  RegisterScriptClass(&event_class, REvent::kClassName, []() -> ZQScriptObject* { return new REvent(); });
}

void UnregisterEventClass() { UnregisterScriptClass(&event_class); }
