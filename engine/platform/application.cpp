/*
 * Builds the program's one window, pumps its messages and runs idle tasks between them. The
 * constructor settles the display mode from flags that callers set beforehand, creates the window,
 * then tries DirectDraw and records which drawing path won. Run repeats RunPass, which dispatches
 * at most one message, runs the idle hook and tasks, and sleeps when nothing is due. Hooks let the
 * program replace or extend the reactions to events. The flags live apart from the application
 * object, so they can be set before it exists and outlast it.
 */
#include "engine/platform/application.h"

#include <algorithm>

#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/window_child.h"
#include "host/clock.h"
#include "host/direct_draw.h"
#include "host/icon.h"
#include "host/message_queue.h"
#include "host/resource_image.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace {

// The request fields are read by the ZQApplication constructor, which may also overrule them; the
// constructor writes direct_draw_in_use and dib_sections as results.
struct DisplayFlags {
  bool direct_draw_requested = false;
  bool gdi_forced = true;
  bool direct_draw_in_use = false;
  bool dib_sections = false;
  std::string class_name;
};

// The one application (it sets and clears itself) and the display it asked for.
struct ApplicationState {
  ZQApplication* application = nullptr;
  DisplayFlags flags;
};

// Being a local static, the state is built on first use, so a call made during the start-up of
// other globals already finds it ready.
ApplicationState& State() {
  static ApplicationState state;
  return state;
}

DisplayFlags& Flags() { return State().flags; }

// The window styles of the display modes.
constexpr uint32_t kModeStyles[] = {0x02CF0000, 0x02CA0000, 0x82080000, 0x820A0000, 0x82080000};

// The longest sleep of a loop with nothing due: a backstop against a change
// that no input, wake or due time announced.
constexpr uint32_t kLongestSleep = 1000;

}  // namespace

ZQIdleTask::ZQIdleTask(const ZQFunctor* callback, uint32_t priority) : callback_(callback), priority_(priority) {}

// Once the application's destructor has cleared the global pointer, GetApplication gives null and
// a task destroyed later leaves the list alone.
void ZQIdleTask::OnDestroy() {
  if (ZQApplication* app = GetApplication()) app->RemoveIdleTask(this);
}

// The scope opens here as well as in RunPass, so the callback is covered even when Run is called
// from elsewhere.
void ZQIdleTask::Run() {
  ZQDispatchScope dispatch;
  callback_.Invoke();
}

// The caller gets the ownership; the application's list holds just a plain pointer, which
// OnDestroy takes out again. With no application the task is returned but not queued, and nothing
// queues it later.
ZQOwned<ZQIdleTask> StartIdleTask(const ZQFunctor& callback, uint32_t priority) {
  ZQOwned<ZQIdleTask> task = MakeOwned<ZQIdleTask>(&callback, priority);
  if (ZQApplication* app = GetApplication()) app->AddIdleTask(task.get());
  return task;
}

// The signed difference keeps this right when the 32-bit clock wraps: now 0xFFFFFFF0 and at 0x10
// give 32 milliseconds. A time already reached, such as now 1000 and at 990, gives -10 and so
// kIdleDueNextFrame. Times must lie less than 2^31 milliseconds (about 24 days) apart.
uint32_t IdleDueAt(uint32_t now, uint32_t at) {
  const auto left = static_cast<int32_t>(at - now);
  return left > 0 ? static_cast<uint32_t>(left) : kIdleDueNextFrame;
}

// Equal priorities also give true: 3 or 5 against an incoming 5 is true, 7 against 5 is false.
bool CompareIdleTasks(ZQIdleTask* existing, ZQIdleTask* incoming) {
  return existing->Priority() <= incoming->Priority();
}

ZQApplication::ZQApplication(int display_mode, const ZQRect& rect, const ZQColor& background, int depth)
    : display_mode_(display_mode), color_depth_(depth) {
  // Registered before the menu bar and the window are made, so code called while they are created
  // can find the application, though window_ is not set yet.
  State().application = this;
  DisplayFlags& flags = Flags();

  // Exclusive mode and the DirectDraw request must come together. Either one alone falls back to
  // kDisplayScreen with GDI, and the request is withdrawn; after this block a request still
  // standing means exclusive mode.
  const bool exclusive_requested = display_mode == kDisplayExclusive && flags.direct_draw_requested;
  if (!exclusive_requested && (display_mode == kDisplayExclusive || flags.direct_draw_requested)) {
    display_mode_ = kDisplayScreen;
    flags.gdi_forced = true;
    flags.direct_draw_requested = false;
  } else if (display_mode_ < kDisplayFramedWindow || display_mode_ > kDisplayExclusive) {
    display_mode_ = kDisplayScreen;  // modes outside the table have no window style
  }
  // "No colour" is accepted only while DirectDraw is still requested; otherwise background_ keeps
  // its initial value.
  if (!(background.IsNoColor() && !flags.direct_draw_requested)) background_ = background;

  menu_bar_ = new ZQMenuBar();
  SetCurrentMenuBar(menu_bar_);

  // A name set beforehand wins. A generated one stays in the flags, so a later application reuses
  // it unless ResetDisplayFlags ran in between.
  if (ApplicationClassName().empty()) SetApplicationClassName(MakeApplicationClassName());
  class_name_ = ApplicationClassName();
  host::WindowClass window_class;
  window_class.name = class_name_;
  window_class.procedure = &ZQApplication::WindowProc;
  window_class.styles = host::kCsHRedraw | host::kCsVRedraw | host::kCsDoubleClicks;
  window_class.icon = host::LoadProgramIcon(host::ResourceName::Text("ZQ_APP_ICON"), host::kLargeIconSize);
  window_class.small_icon = host::LoadProgramIcon(host::ResourceName::Text("ZQ_APP_ICON_SMALL"), host::kSmallIconSize);
  host::RegisterWindowClass(window_class);

  auto name = host::ProgramVersionString("ProductName");
  auto version = host::ProgramVersionString("ProductVersion");
  if (name && version) {
    product_name_ = *name;
    product_version_ = *version;
  }
  title_ = product_name_;

  ZQRect window_rect = rect;
  // These modes cover the screen, so the caller's rectangle is ignored for them.
  if (display_mode_ >= kDisplayCaptionedScreen && display_mode_ <= kDisplayMinimizableScreen) {
    window_rect = GetScreenRect(0);
  }
  window_ = host::CreateWindow(class_name_, title_, kModeStyles[display_mode_], window_rect.ToHost(), nullptr);

  // Needs the window to exist, because the cooperative level is set on its handle.
  if (flags.direct_draw_requested) SetUpDirectDraw(rect);
  flags.direct_draw_in_use = direct_draw_ != nullptr;
  // DIB sections are also the fallback when DirectDraw was requested but could not be set up:
  // gdi_forced is false then, but so is direct_draw_in_use.
  flags.dib_sections = flags.gdi_forced || !flags.direct_draw_in_use;

  BuildSystemMenu(false);
  host::SetWindowPos(window_, host::ZOrder::Top(), 0, 0, 0, 0, host::kSwpNoMove | host::kSwpNoSize);
  host::ShowWindow(window_, host::kSwShow);
  host::SetFocus(window_);
  // The position is read back from the system, since the window need not have ended up exactly
  // where it was asked for.
  host::IntRect placed = host::GetWindowRect(window_);
  window_rect_.Set(placed.left, placed.top, placed.right, placed.bottom);
}

// Each step runs only if those before it succeeded. The object stays in a local owner until the
// end, so a failure at any point releases it, leaves direct_draw_ null for the constructor to see,
// and turns the mode into kDisplayScreen.
void ZQApplication::SetUpDirectDraw(const ZQRect& rect) {
  host::DirectDrawEntryPoints entry_points = host::LoadDirectDrawLibrary();
  bool ready = entry_points.create && (entry_points.enumerate || entry_points.enumerate_ex);
  std::unique_ptr<host::DirectDraw> direct_draw;
  if (ready) {
    direct_draw = host::DirectDraw::Create();
    ready = direct_draw && direct_draw->QuerySecondInterface();
  }
  const bool exclusive = display_mode_ == kDisplayExclusive;
  if (ready) {
    uint32_t level = exclusive ? host::kDdsclExclusive | host::kDdsclFullScreen : host::kDdsclNormal;
    ready = direct_draw->SetCooperativeLevel(window_, level);
  }
  if (ready && exclusive) ready = direct_draw->SetDisplayMode(rect.Width(), rect.Height(), color_depth_);
  if (ready) {
    direct_draw_ = std::move(direct_draw);
  } else {
    display_mode_ = kDisplayScreen;
  }
}

ZQApplication::~ZQApplication() {
  // The bar is taken from the application before it goes, so that deleting it does not make another.
  menu_bar_ = nullptr;
  delete GetCurrentMenuBar();
  SetCurrentMenuBar(nullptr);
  // From here on GetApplication gives null. The hooks are emptied before DestroyWindow because
  // that call sends messages to the window procedure while it runs, and the class goes after the
  // window because Windows will not unregister a class that still has one.
  State().application = nullptr;
  for (ZQHeldFunctor& hook : hooks_) hook.Set(nullptr);
  host::DestroyWindow(window_);
  window_ = nullptr;
  host::UnregisterWindowClass(class_name_);
  direct_draw_.reset();
  Flags().direct_draw_in_use = false;
  idle_tasks_.RemoveAll();
  pressed_keys_.RemoveAll(true);
}

// A hook replaces the default alert instead of adding to it; QuitRequested treats its own hook the
// same way, so with one set, quitting is left to the hook.
void ZQApplication::About() {
  if (hooks_[static_cast<int>(ZQAppHook::kAbout)]) return RunHook(ZQAppHook::kAbout);
  ShowAlert(product_name_ + " " + product_version_, 0x3000, "About");
}

void ZQApplication::Activated() { RunHook(ZQAppHook::kActivated); }

void ZQApplication::QuitRequested() {
  if (hooks_[static_cast<int>(ZQAppHook::kQuitRequested)]) return RunHook(ZQAppHook::kQuitRequested);
  Quit();
}

void ZQApplication::Deactivated() { RunHook(ZQAppHook::kDeactivated); }
void ZQApplication::Idle() { RunHook(ZQAppHook::kIdle); }
void ZQApplication::Maximized() { RunHook(ZQAppHook::kMaximized); }
void ZQApplication::Minimized() { RunHook(ZQAppHook::kMinimized); }
void ZQApplication::BeforeDispatch() { RunHook(ZQAppHook::kBeforeDispatch); }
void ZQApplication::AfterDispatch() { RunHook(ZQAppHook::kAfterDispatch); }
void ZQApplication::Moved() { RunHook(ZQAppHook::kMoved); }
void ZQApplication::ModalEnd() { RunHook(ZQAppHook::kModalEnd); }
void ZQApplication::Restored() { RunHook(ZQAppHook::kRestored); }
void ZQApplication::SizeChanged() { RunHook(ZQAppHook::kSizeChanged); }
void ZQApplication::ModalBegin() { RunHook(ZQAppHook::kModalBegin); }

// A null hook empties the slot, which brings back the default where there is one.
void ZQApplication::SetHook(ZQAppHook slot, const ZQFunctor* hook) { hooks_[static_cast<int>(slot)].Set(hook); }

void ZQApplication::Run() {
  host::RedrawWindow(
      window_, nullptr,
      host::kRdwInvalidate | host::kRdwErase | host::kRdwInternalPaint | host::kRdwAllChildren | host::kRdwUpdateNow);
  // Drops input that queued up before the loop, so it does not act on the first scene.
  FlushInputMessages();
  ShowMenuBar();
  running_ = true;
  while (running_) RunPass();
}

void ZQApplication::RunPass() {
  host::Message message;
  bool took = false;
  if (background_flag_) {
    host::WaitMessage(message);
    took = true;
  } else {
    took = host::TakeMessage(message);
  }
  // Objects that handlers or idle tasks destroy during this pass are deleted at its end.
  ZQDispatchScope dispatch;
  if (took) {
    // BeforeDispatch can change the current event, which is why it is read back. Turning it into
    // kWmNull swallows the message, yet AfterDispatch still runs.
    SetCurrentEvent(message);
    BeforeDispatch();
    message = GetCurrentEvent();
    if (message.message != host::kWmNull) {
      host::TranslateMessage(message);
      host::DispatchMessage(message);
    }
    AfterDispatch();
  }
  // Read again after the dispatch, since a handler may have switched the flag; while it is set,
  // neither the idle hook nor the tasks run.
  if (background_flag_) return;
  // Cleared before the idle work, so only a request made by the hook or a task in this pass keeps
  // the loop from sleeping.
  stay_busy_ = false;
  Idle();
  // Tasks added behind the walk run in this pass too, but no task runs twice
  // in one pass: one that re-adds itself at the tail would run for ever.
  const uint64_t pass = ++pass_;
  idle_tasks_.ForEach([pass](ZQIdleTask* task) {
    if (task->IsSuspended() || task->last_pass_ == pass) return;
    task->last_pass_ = pass;
    task->Run();
  });
  // A message posted during the pass is taken at once by the next one. A
  // pass that found nothing sleeps until input comes or the next frame of the
  // clock starts, so that every frame gets one pass; or longer, when no task
  // has anything due by then, so that a still scene costs almost nothing.
  if (!took && !stay_busy_ && running_ && !host::HasQueuedMessages()) host::WaitForInput(MillisecondsToSleep());
}

// Takes the earliest due time and holds it between the next frame and kLongestSleep. With the next
// frame in 12 ms, tasks due in 300 and 40 give 40, while one due in 3 gives 12. The time to the
// next frame must not exceed kLongestSleep, or std::clamp has no defined result.
int ZQApplication::MillisecondsToSleep() {
  const uint32_t now = host::NowMilliseconds();
  // The idle hook runs every pass and cannot say when it has work.
  uint32_t until = hooks_[static_cast<int>(ZQAppHook::kIdle)] ? kIdleDueNextFrame : kIdleNotDue;
  idle_tasks_.ForEach([&](const ZQIdleTask* task) {
    if (!task->IsSuspended()) until = std::min(until, task->MillisecondsUntilDue(now));
  });
  const auto next_frame = static_cast<uint32_t>(host::MillisecondsToNextFrame(now));
  return static_cast<int>(std::clamp(until, next_frame, kLongestSleep));
}

// Removing first keeps a task from being listed twice, and adding it again places it anew by its
// present priority.
void ZQApplication::AddIdleTask(ZQIdleTask* task) {
  idle_tasks_.Remove(task);
  idle_tasks_.Insert(task);
}

void ZQApplication::RemoveIdleTask(ZQIdleTask* task) { idle_tasks_.Remove(task); }

// The former bar is not deleted here, and the current menu bar, the one the destructor deletes,
// stays as it was.
void ZQApplication::SetMenuBar(ZQMenuBar* bar) {
  menu_bar_ = bar;
  ShowMenuBar();
}

void ZQApplication::ShowMenuBar() {
  const bool shows_bar = display_mode_ == kDisplayFramedWindow || display_mode_ == kDisplayCaptionedScreen ||
                         display_mode_ == kDisplayMinimizableScreen;
  // Other modes, or a null bar, detach whatever menu the window had.
  host::SetMenu(window_, shows_bar && menu_bar_ ? menu_bar_->Menu() : nullptr);
}

ZQApplication* GetApplication() { return State().application; }

// Keeps the two flags opposite. It takes effect when the next application is constructed; what is
// in use now does not change.
void SetDirectDrawRequested(bool requested) {
  Flags().direct_draw_requested = requested;
  Flags().gdi_forced = !requested;
}

bool IsDirectDrawRequested() { return Flags().direct_draw_requested; }
bool IsGdiForced() { return Flags().gdi_forced; }
bool IsDirectDrawInUse() { return Flags().direct_draw_in_use; }
bool UseDibSections() { return Flags().dib_sections; }

// The result is never empty, so an empty stored name can stand for "not chosen yet". A product
// "Demo" of version "1.0" gives "CWK: Demo 1.0".
std::string MakeApplicationClassName() {
  auto name = host::ProgramVersionString("ProductName");
  auto version = host::ProgramVersionString("ProductVersion");
  if (!name || !version) return "CWK:  ";
  return "CWK: " + *name + " " + *version;
}

const std::string& ApplicationClassName() { return Flags().class_name; }

void SetApplicationClassName(std::string name) { Flags().class_name = std::move(name); }

// Forgets the class name too, but leaves the application pointer, which lies outside the flags.
void ResetDisplayFlags() { Flags() = DisplayFlags{}; }

// Gives 1 if the mode is offered, otherwise 0, also when DirectDraw is unavailable. A running
// application's DirectDraw object is borrowed; without one, a temporary object bound to no window
// does the query and is released on return. The library itself stays loaded until
// ReleaseDirectDrawLibrary.
int TestDisplayMode(int width, int height, int depth) {
  host::DirectDrawEntryPoints entry_points = host::LoadDirectDrawLibrary();
  if (!entry_points.create || !(entry_points.enumerate || entry_points.enumerate_ex)) return 0;
  ZQApplication* app = GetApplication();
  std::unique_ptr<host::DirectDraw> temporary;
  const host::DirectDraw* direct_draw = app ? app->DirectDraw() : nullptr;
  if (!direct_draw) {
    temporary = host::DirectDraw::Create();
    if (!temporary || !temporary->QuerySecondInterface() ||
        !temporary->SetCooperativeLevel(nullptr, host::kDdsclNormal) || !temporary->CanCreatePrimarySurface()) {
      return 0;
    }
    direct_draw = temporary.get();
  }
  bool matched = false;
  direct_draw->EnumerateDisplayModes({width, height, depth}, [&](const host::DisplayMode&) {
    matched = true;
    // Returning false ends the enumeration, as one match is enough.
    return false;
  });
  return matched ? 1 : 0;
}

void ReleaseDirectDrawLibrary() {
  if (host::IsDirectDrawLibraryLoaded()) host::FreeDirectDrawLibrary();
}
