#pragma once
// ZQApplication: the single application object. It owns the main window that
// hosts the child windows, chooses the display mode (exclusive full screen
// when the settings want it), and holds the menu bar, the idle tasks and the
// fourteen event hooks. Its loop dispatches messages and, after each one,
// runs the idle tasks by priority; they are the only periodic work.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/functor.h"
#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/list.h"

namespace host {
class DirectDraw;
class Window;
}  // namespace host

class ZQMenuBar;
class ZQWindowChild;

// A key held down, from its first key event to its release.
struct ZQKeyRecord {
  uintptr_t key = 0;       // engine key code
  intptr_t scan_code = 0;  // the key's scan code: key data masked with 0xFF0000
};

// Display modes.
enum ZQDisplayMode : int {
  kDisplayFramedWindow = 0,       // an overlapped window of the given size
  kDisplayCaptionedScreen = 1,    // a captioned window covering the screen
  kDisplayScreen = 2,             // a popup covering the screen
  kDisplayMinimizableScreen = 3,  // a popup covering the screen, with a minimise box
  kDisplayExclusive = 4,          // exclusive full screen
};

// The command of the system menu's About item.
constexpr uint32_t kAboutCommand = 512;

// The application's event hooks, in the order of its event operations.
enum class ZQAppHook : int {
  kAbout,
  kActivated,
  kQuitRequested,
  kDeactivated,
  kIdle,
  kMaximized,
  kMinimized,
  kBeforeDispatch,
  kAfterDispatch,
  kMoved,
  kModalEnd,
  kRestored,
  kSizeChanged,
  kModalBegin,
  kCount,
};

// When an idle task next has work: milliseconds from `now` (the host clock),
// asked by the loop after every pass, when the state that pass left is known.
// kIdleDueNextFrame asks for the next frame's pass; kIdleNotDue says that only
// input or another task's change can give the task work.
using ZQIdleDue = std::function<uint32_t(uint32_t now)>;
inline constexpr uint32_t kIdleDueNextFrame = 0;
inline constexpr uint32_t kIdleNotDue = UINT32_MAX;
// The answer for work due at the clock time `at` (at once when it has come).
uint32_t IdleDueAt(uint32_t now, uint32_t at);

// A piece of periodic work: its callback runs once per loop pass while the
// task is on the application's idle list and not suspended. Its owner holds
// it as a ZQOwned<ZQIdleTask> (usually made by StartIdleTask) and ends it by
// letting go of it, from anywhere, the task's own run included: the task
// leaves the idle list at once and its memory goes when the run is over.
// Those who keep a task they do not own (to resume it later) hold it in a ZQWeak.
class ZQIdleTask : public ZQLifetime {
 public:
  // Keeps a clone of the callback; the task does not add itself to the list.
  explicit ZQIdleTask(const ZQFunctor* callback, uint32_t priority = 0);
  ZQIdleTask(const ZQIdleTask&) = delete;
  ZQIdleTask& operator=(const ZQIdleTask&) = delete;

  // Runs the callback; what it destroys (this task too) is deleted when it returns.
  virtual void Run();

  uint32_t Priority() const { return priority_; }
  void Suspend() { suspended_ = true; }
  void Resume() { suspended_ = false; }
  bool IsSuspended() const { return suspended_; }
  // Says when the task next has work, so that the loop may sleep through
  // frames in which nothing is due; a task without it runs every frame.
  void SetDue(ZQIdleDue due) { due_ = std::move(due); }
  uint32_t MillisecondsUntilDue(uint32_t now) const { return due_ ? due_(now) : kIdleDueNextFrame; }

 private:
  friend class ZQApplication;

  ZQHeldFunctor callback_;
  ZQIdleDue due_;
  uint32_t priority_;
  bool suspended_ = false;
  uint64_t last_pass_ = 0;  // the loop pass in which the task last ran

 protected:
  ~ZQIdleTask() override = default;
  // Leaves the idle list, also while the loop is walking it.
  void OnDestroy() override;
};

// A task running `callback` from the next pass on, on the application's idle
// list when there is an application.
ZQOwned<ZQIdleTask> StartIdleTask(const ZQFunctor& callback, uint32_t priority = 0);

// Lower priorities run first; equal ones in the order they were added.
bool CompareIdleTasks(ZQIdleTask* existing, ZQIdleTask* incoming);

class ZQApplication {
 public:
  // The game passes mode 2 or 4, (0, 0, 640, 480), black and 8.
  ZQApplication(int display_mode, const ZQRect& rect, const ZQColor& background, int depth);
  virtual ~ZQApplication();
  ZQApplication(const ZQApplication&) = delete;
  ZQApplication& operator=(const ZQApplication&) = delete;

  // Event operations: each runs its hook when one is installed. About and
  // QuitRequested have a default of their own.
  virtual void About();
  virtual void Activated();
  virtual void QuitRequested();
  virtual void Deactivated();
  virtual void Idle();
  virtual void Maximized();
  virtual void Minimized();
  virtual void BeforeDispatch();
  virtual void AfterDispatch();
  virtual void Moved();
  virtual void ModalEnd();
  virtual void Restored();
  virtual void SizeChanged();
  virtual void ModalBegin();

  // The message loop; returns once Quit was called.
  void Run();
  // The loop ends after the pass in progress.
  void Quit() { running_ = false; }
  bool IsRunning() const { return running_; }
  // An idle task with work left asks for the next pass to follow at once,
  // without the short wait for input that an empty pass ends with.
  void StayBusy() { stay_busy_ = true; }

  // Inserts by priority (behind equal ones), taking the task out first if it is there.
  void AddIdleTask(ZQIdleTask* task);
  void RemoveIdleTask(ZQIdleTask* task);
  // In the order they run.
  ZQList<ZQIdleTask>& IdleTasks() { return idle_tasks_; }
  // The number of the loop pass whose idle tasks run (or ran last).
  uint64_t PassCount() const { return pass_; }

  // Hooks keep a clone of the functor; null removes the hook.
  void SetHook(ZQAppHook slot, const ZQFunctor* hook);
  void SetActivateHook(const ZQFunctor* hook) { SetHook(ZQAppHook::kActivated, hook); }
  void SetDeactivateHook(const ZQFunctor* hook) { SetHook(ZQAppHook::kDeactivated, hook); }
  void SetQuitHook(const ZQFunctor* hook) { SetHook(ZQAppHook::kQuitRequested, hook); }
  void SetModalBeginHook(const ZQFunctor* hook) { SetHook(ZQAppHook::kModalBegin, hook); }
  void SetModalEndHook(const ZQFunctor* hook) { SetHook(ZQAppHook::kModalEnd, hook); }
  ZQFunctor* QuitHook() const { return hooks_[static_cast<int>(ZQAppHook::kQuitRequested)].Get(); }

  // A system modal loop (moving, a menu, Alt+Tab) begins or ends; nested begins count once.
  void BeginModal();
  void EndModal();
  // The program became the active application, or stopped being it.
  void OnActivateApp();
  void OnDeactivateApp();
  // Resets the window's system menu for the display mode.
  void BuildSystemMenu(bool minimizing);

  // The procedure of the application window's class.
  static intptr_t WindowProc(host::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  host::Window* Window() const { return window_; }
  int DisplayMode() const { return display_mode_; }
  int DisplayIndex() const { return 0; }
  int ColorDepth() const { return color_depth_; }
  const ZQColor& BackgroundColor() const { return background_; }
  const ZQRect& WindowRect() const { return window_rect_; }
  const std::string& ProductName() const { return product_name_; }
  const std::string& ProductVersion() const { return product_version_; }
  const std::string& Title() const { return title_; }
  bool IsActive() const { return active_; }
  bool IsInBackground() const { return background_flag_; }
  bool IsInModalLoop() const { return in_modal_loop_; }
  // The exclusive full-screen display object, or null when it is not in use.
  host::DirectDraw* DirectDraw() const { return direct_draw_.get(); }
  ZQMenuBar* MenuBar() const { return menu_bar_; }
  // Makes the bar the application's, shown on the window in modes 0, 1 and 3.
  void SetMenuBar(ZQMenuBar* bar);

 private:
  void RunHook(ZQAppHook slot) { hooks_[static_cast<int>(slot)].Invoke(); }
  void RunPass();
  // How long a pass that found nothing sleeps unless input comes.
  int MillisecondsToSleep();
  void SetUpDirectDraw(const ZQRect& rect);
  void ShowMenuBar();
  intptr_t HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  intptr_t HandleSystemCommand(uintptr_t wparam, intptr_t lparam);
  void HandleKeyDown(uintptr_t wparam);
  void HandleKeyRelease(intptr_t lparam);
  void DeliverKeyEvent(ZQWindowChild* child, bool translate);
  void ForwardMouse(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void FitMaximizedChild();
  intptr_t Default(uint32_t message, uintptr_t wparam, intptr_t lparam);

  std::string product_name_;
  std::string product_version_;
  bool running_ = false;
  ZQMenuBar* menu_bar_ = nullptr;
  ZQColor background_;
  ZQRect window_rect_;
  std::string title_;
  int display_mode_ = kDisplayScreen;
  int color_depth_ = 8;
  ZQList<ZQIdleTask> idle_tasks_{CompareIdleTasks};
  ZQHeldFunctor hooks_[static_cast<int>(ZQAppHook::kCount)];
  bool active_ = false;
  bool in_modal_loop_ = false;
  bool background_flag_ = false;
  host::Window* window_ = nullptr;
  std::string class_name_;
  std::unique_ptr<host::DirectDraw> direct_draw_;

  // Window-message state.
  ZQList<ZQKeyRecord> pressed_keys_;  // owned records, from a key's first key down to its release
  bool cancel_mode_ = false;
  bool non_client_double_click_ = false;
  bool restore_in_progress_ = false;
  bool stay_busy_ = false;
  uint64_t pass_ = 0;  // loop passes so far
};

// The one application, or null before it is created and after it is destroyed.
ZQApplication* GetApplication();

// Process-wide display state, shared with the canvases. The game asks for
// exclusive full screen before it creates the application.
void SetDirectDrawRequested(bool requested);  // the GDI-forced flag is its opposite
bool IsDirectDrawRequested();
bool IsGdiForced();
bool IsDirectDrawInUse();  // the application holds the exclusive display
bool UseDibSections();     // memory canvases are device-independent sections

// The application window's class name: "CWK: " + product name + " " + product
// version from the program's version block (empty parts when either is missing).
std::string MakeApplicationClassName();
const std::string& ApplicationClassName();
void SetApplicationClassName(std::string name);
// Puts the display flags and the class name back as at the program's start.
void ResetDisplayFlags();

// Non-zero when the exclusive display offers that mode (the game asks for 640, 480, 8).
int TestDisplayMode(int width, int height, int depth);

// Shutdown of the application module: frees the exclusive display's library.
void ReleaseDirectDrawLibrary();
