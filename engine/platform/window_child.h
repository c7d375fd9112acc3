#pragma once
// ZQWindowChild: an engine window inside the application window, with sixteen
// event operations, fifteen of which scripts and the game can hook. One child
// window at a time is active and receives keys and mouse. The engine keeps
// the children's z-order itself, sends mouse messages to the active window
// (capturing the mouse), and chooses which window becomes active when one is
// minimised. The engine reacts to the left mouse button only.
//
// Every window owns a ZQWndCanvas, whose palette is realised and released as
// the window becomes active, is shown or loses activation; the canvas paints
// the background and supplies the window's cursor.
//
// A hook may destroy its own window (DestroyObject, or delete): the window's
// messages are dispatched in a ZQDispatchScope, and no code touches the
// window after a hook without first checking that it still lives.
#include <cstdint>
#include <memory>

#include "engine/platform/functor.h"
#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/list.h"

namespace host {
class Window;
}

class ZQCursor;
class ZQWndCanvas;

// Frame styles.
enum ZQFrameStyle : int {
  kFramePlain = 0,
  kFrameBordered = 1,
  kFrameCaptioned = 2,
  kFrameCaptionedResizable = 3,
};

// The hooks of the event operations, in slot order.
enum class ZQChildHook : int {
  kActivate,
  kClose,
  kDeactivate,
  kPaint,
  kKeyDown,
  kKeyUp,
  kMaximize,
  kMinimize,
  kDoubleClick,
  kMouseDown,
  kMouseMove,
  kMouseUp,
  kMove,
  kRestore,
  kSize,
  kCount,
};

// The class of every engine child window.
inline constexpr const char kChildWindowClassName[] = "ZQWindowChildClass";

class ZQWindowChild : public ZQLifetime {
 public:
  // With `rect_is_client` the rectangle gives the client area and the frame
  // goes around it. Under exclusive full screen every child window is plain
  // and as large as the application window. The window starts hidden at the
  // bottom of the z-order; Show or Activate shows it.
  ZQWindowChild(const ZQRect& rect, int frame_style, bool rect_is_client);
  ZQWindowChild(const ZQWindowChild&) = delete;
  ZQWindowChild& operator=(const ZQWindowChild&) = delete;

  // Event operations: each runs its hook when one is installed. Handlers read
  // the message being dispatched from the current event.
  virtual void OnActivate();
  virtual void OnClose();
  virtual void OnDeactivate();
  virtual void OnPaint();
  virtual void OnKeyDown();
  virtual void OnKeyUp();
  virtual void OnMaximize();
  virtual void OnMinimize();
  virtual void OnDoubleClick();
  virtual void OnMouseDown();
  virtual void OnMouseMove();
  virtual void OnMouseUp();
  virtual void OnMove();
  virtual void OnRestore();
  virtual void OnSize();
  // The frame update of windows that have one (the stage); nothing here.
  virtual void Update() {}

  // Makes this the active window, on top of the others.
  void Activate();
  // Shows the window; it becomes active only when no other window is.
  void Show();
  void NotifyActivated();
  void NotifyDeactivated();
  // After this window was minimised: activates the next window to use.
  void ActivateNextWindow();

  // The cursor in client coordinates, through the event point hook; `buttons` as GetMousePosition gives them.
  void GetMousePosition(ZQPoint& point, uint32_t* buttons) const;
  // The window's rectangle in the application window's client coordinates.
  ZQRect GetFrameRect() const;

  // Hooks keep a clone of the functor; null removes the hook.
  void SetHook(ZQChildHook slot, const ZQFunctor* hook);
  void SetPaintHook(const ZQFunctor* hook) { SetHook(ZQChildHook::kPaint, hook); }
  void SetKeyDownHook(const ZQFunctor* hook) { SetHook(ZQChildHook::kKeyDown, hook); }
  ZQFunctor* GetKeyDownHook() const { return hooks_[static_cast<int>(ZQChildHook::kKeyDown)].Get(); }

  // Takes the mouse capture for this window.
  void CaptureMouse();

  host::Window* Window() const { return window_; }
  ZQWndCanvas* Canvas() const { return canvas_.get(); }
  int FrameStyle() const { return frame_style_; }
  // The window was told it is active and not yet that it is not.
  bool IsFlaggedActive() const { return active_flag_; }
  bool IsNotYetShown() const { return not_yet_shown_; }

  static intptr_t WindowProc(host::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

 protected:
  ~ZQWindowChild() override;
  // Leaves the z-order, destroys the window and hands the activation on.
  void OnDestroy() override;

 private:
  using EventOperation = void (ZQWindowChild::*)();

  void RunHook(ZQChildHook slot) { hooks_[static_cast<int>(slot)].Invoke(); }
  // Runs an event operation; false when it destroyed this window, which must then not be touched.
  bool Survives(EventOperation operation);
  intptr_t HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  intptr_t HandleSystemCommand(uint32_t message, uintptr_t wparam, intptr_t lparam);
  intptr_t HandleSetCursor(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void RouteMouse(uint32_t message, uintptr_t wparam, intptr_t lparam, EventOperation operation);
  void BuildOwnSystemMenu();

  ZQHeldFunctor hooks_[static_cast<int>(ZQChildHook::kCount)];
  int frame_style_;
  host::Window* window_ = nullptr;
  std::unique_ptr<ZQWndCanvas> canvas_;
  bool active_flag_ = false;
  bool not_yet_shown_ = true;
};

// The active child window, or null.
ZQWindowChild* GetActiveChildWindow();
// All child windows, head = bottom, tail = top.
ZQList<ZQWindowChild>& ChildWindowZOrder();
// Forgets the active child, the capture and the running system command, as at
// the program's start; with no child window alive, as between tests.
void ResetChildWindowState();
// The topmost visible child of the application window when it is an engine window, else null.
ZQWindowChild* FindTopChildWindow();
// Stacks the child windows in the engine's z-order. (Frames and captions
// are not drawn, so there is no active caption to draw afterwards.)
void RestackWindows();
// Every child window whose canvas holds the cursor gets its canvas cursor cleared.
void DetachCursorFromWindows(ZQCursor* cursor);
// Shows the cursor of the active child window's canvas, or the arrow when it has
// none: what the application and child windows do for kWmSetCursor in their client area.
void ApplyActiveWindowCursor();
// Gives up the mouse capture when the engine holds it.
void ReleaseMouseCapture();
bool HoldsMouseCapture();
