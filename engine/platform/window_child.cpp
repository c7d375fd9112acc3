/*
 * Joins host windows inside the application's window to the objects and canvases behind them, and
 * turns their messages into hook calls. WindowProc finds the object through the window's user
 * data, HandleMessage picks the event, and the On methods run the hooks. Activate makes a window
 * the active one, moves it to the top of the shared z-order list and notifies both windows
 * involved; RestackWindows then carries the list's order over to the host. Mouse input is passed
 * on to the active window. A hook may destroy its own window, so code that touches members after a
 * hook must first check a weak reference.
 */
#include "engine/platform/window_child.h"

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "host/cursor.h"
#include "host/message_queue.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace {

// Marks a window's user data as an engine child window ("ZQ++").
constexpr uint32_t kChildMark = 0x2B2B515A;

// What the child windows share: their z-order, the active one, the mouse capture
// and the count that keeps their window class registered.
struct ChildWindowState {
  ZQList<ZQWindowChild> z_order;  // bottom to top; each window enters and leaves it itself
  ZQWindowChild* active_child = nullptr;
  bool holds_capture = false;
  int child_count = 0;
  // Set while a system command of a child window runs, and when it restores or
  // maximises a minimised window.
  bool in_system_command = false;
  // While either of these two is set, activation and deactivation run neither the hooks nor the
  // cursor's notifications.
  bool restoring_from_minimized = false;
  bool maximizing_from_minimized = false;
};

ChildWindowState& State() {
  static ChildWindowState state;
  return state;
}

uint32_t StyleOfFrame(int frame_style) {
  constexpr uint32_t kPlain = host::kWsChild | host::kWsClipSiblings;
  switch (frame_style) {
    case kFrameBordered: return kPlain | host::kWsBorder;
    case kFrameCaptioned: return 0x44CA0000;
    case kFrameCaptionedResizable: return 0x44CF0000;
    default: return kPlain;
  }
}

bool FromMinimized() { return State().restoring_from_minimized || State().maximizing_from_minimized; }

ZQWindowChild* ChildOf(const host::Window* window) {
  return window ? static_cast<ZQWindowChild*>(window->User(kChildMark)) : nullptr;
}

}  // namespace

ZQList<ZQWindowChild>& ChildWindowZOrder() { return State().z_order; }

// Leaves the z-order list alone, since the windows take themselves out of it. With the count at 0,
// the next window made registers the window class again.
void ResetChildWindowState() {
  ChildWindowState& state = State();
  state.active_child = nullptr;
  state.holds_capture = false;
  state.child_count = 0;
  state.in_system_command = state.restoring_from_minimized = state.maximizing_from_minimized = false;
}

ZQWindowChild::ZQWindowChild(const ZQRect& rect, int frame_style, bool rect_is_client) : frame_style_(frame_style) {
  // The first window registers the class, which must exist before CreateWindow below. The count
  // rises even when no host window gets made, because OnDestroy lowers it in either case.
  if (State().child_count++ == 0) {
    host::WindowClass window_class;
    window_class.name = kChildWindowClassName;
    window_class.procedure = &ZQWindowChild::WindowProc;
    window_class.styles = host::kCsVRedraw | host::kCsHRedraw | host::kCsDoubleClicks | host::kCsOwnDc;
    host::RegisterWindowClass(window_class);
  }
  ZQApplication* app = GetApplication();
  host::IntRect placed = rect.ToHost();
  // With DirectDraw the requested rectangle and frame are ignored: the child is plain and covers
  // the application window, so a window of 640 by 480 gives (0, 0)-(640, 480).
  if (IsDirectDrawInUse() && app) {
    frame_style_ = kFramePlain;
    host::IntRect whole = host::GetWindowRect(app->Window());
    placed = {0, 0, whole.Width(), whole.Height()};
  } else if (rect_is_client) {
    placed = host::AdjustWindowRect(placed, StyleOfFrame(frame_style_));
  }
  // Without an application the object has no host window, and its canvas reports a width and
  // height of 0.
  if (app) {
    window_ = host::CreateWindow(kChildWindowClassName, "", StyleOfFrame(frame_style_), placed, app->Window());
  }
  if (window_) {
    // Until the mark is set, WindowProc finds no object and leaves messages to the default
    // handling, so those sent during creation do not reach an object without a canvas.
    window_->SetUser(this, kChildMark);
    if (frame_style_ >= kFrameCaptioned) BuildOwnSystemMenu();
  }
  canvas_ = std::make_unique<ZQWndCanvas>(this);
  // A new window enters at the bottom and is not active until Activate or Show is called.
  ChildWindowZOrder().Prepend(this);
}

ZQWindowChild::~ZQWindowChild() = default;

// Does the teardown that the defaulted destructor does not. The window leaves the z-order first,
// so that the restacking or activation below no longer meets it.
void ZQWindowChild::OnDestroy() {
  ChildWindowZOrder().Remove(this);
  canvas_.reset();
  if (window_) {
    if (host::GetCapture() == window_) ReleaseMouseCapture();
    window_->SetUser(nullptr, 0);  // from now on the procedure treats the window as foreign
    host::DestroyWindow(window_);
    window_ = nullptr;
  }
  if (State().active_child == this) {
    // This is cleared before the next window is activated; otherwise Activate would send
    // NotifyDeactivated to this object, whose canvas is already gone.
    State().active_child = nullptr;
    if (ZQWindowChild* top = FindTopChildWindow()) top->Activate();
  } else {
    RestackWindows();
  }
  // Undoes the registration in the constructor once the last window has gone; the class must
  // outlast the host window destroyed above.
  if (--State().child_count == 0) host::UnregisterWindowClass(kChildWindowClassName);
}

void ZQWindowChild::BuildOwnSystemMenu() {
  host::Menu* menu = host::GetSystemMenu(window_, false);
  // A captioned frame that cannot be resized has Move, Size and Maximize greyed; Minimize and
  // Close stay available for both captioned kinds.
  const uint32_t fixed = frame_style_ == kFrameCaptioned ? uint32_t{host::kMfGrayed} : 0u;
  menu->Clear();
  menu->Append(host::kMfGrayed, host::kScRestore, "&Restore");
  menu->Append(fixed, host::kScMove, "&Move");
  menu->Append(fixed, host::kScSize, "&Size");
  menu->Append(0, host::kScMinimize, "Mi&nimize");
  menu->Append(fixed, host::kScMaximize, "Ma&ximize");
  menu->Append(host::kMfSeparator, 0, "");
  menu->Append(0, host::kScClose, "&Close           Ctrl-F4");
}

void ZQWindowChild::OnActivate() { RunHook(ZQChildHook::kActivate); }
void ZQWindowChild::OnClose() { RunHook(ZQChildHook::kClose); }
void ZQWindowChild::OnDeactivate() { RunHook(ZQChildHook::kDeactivate); }
void ZQWindowChild::OnPaint() { RunHook(ZQChildHook::kPaint); }
void ZQWindowChild::OnKeyDown() { RunHook(ZQChildHook::kKeyDown); }
void ZQWindowChild::OnKeyUp() { RunHook(ZQChildHook::kKeyUp); }
void ZQWindowChild::OnMaximize() { RunHook(ZQChildHook::kMaximize); }
void ZQWindowChild::OnMinimize() { RunHook(ZQChildHook::kMinimize); }
void ZQWindowChild::OnDoubleClick() { RunHook(ZQChildHook::kDoubleClick); }
void ZQWindowChild::OnMouseDown() { RunHook(ZQChildHook::kMouseDown); }
void ZQWindowChild::OnMouseMove() { RunHook(ZQChildHook::kMouseMove); }
void ZQWindowChild::OnMouseUp() { RunHook(ZQChildHook::kMouseUp); }
void ZQWindowChild::OnMove() { RunHook(ZQChildHook::kMove); }
void ZQWindowChild::OnRestore() { RunHook(ZQChildHook::kRestore); }
void ZQWindowChild::OnSize() { RunHook(ZQChildHook::kSize); }

void ZQWindowChild::SetHook(ZQChildHook slot, const ZQFunctor* hook) { hooks_[static_cast<int>(slot)].Set(hook); }

// Runs an event method and tells whether the object is still there afterwards. After false the
// caller must not touch any member.
bool ZQWindowChild::Survives(EventOperation operation) {
  const ZQWeak<ZQWindowChild> self(this);
  (this->*operation)();
  return self.Get() != nullptr;
}

// Makes this the active window; the previous one is told first, while it is still recorded as
// active. Activating the window that is already active runs no second hook, because
// NotifyActivated checks active_flag_.
void ZQWindowChild::Activate() {
  not_yet_shown_ = false;
  if (State().active_child && State().active_child != this) {
    const ZQWeak<ZQWindowChild> self(this);
    State().active_child->NotifyDeactivated();
    if (!self) return;  // the other window's hook destroyed this one
  }
  State().active_child = this;
  canvas_->ApplyPalette(nullptr);
  // The window is shown before NotifyActivated, which runs the hook and sets active_flag_ only for
  // a visible window.
  host::ShowWindow(window_, host::kSwShowNa);
  // Taking the window out and appending it moves it to the top of the list; the host follows when
  // NotifyActivated restacks.
  ChildWindowZOrder().Remove(this);
  ChildWindowZOrder().Append(this);
  NotifyActivated();
}

// Activates the window only when no other is active. Otherwise it appears without changing the
// active window or its place in the z-order list.
void ZQWindowChild::Show() {
  not_yet_shown_ = false;
  if (State().active_child && State().active_child != this) {
    // The active window's palette is realised last, so that its colours stay on the screen.
    canvas_->ApplyPalette(nullptr);
    State().active_child->canvas_->ApplyPalette(nullptr);
    host::ShowWindow(window_, host::kSwShowNa);
  } else {
    Activate();
  }
}

// Runs the activation hook once per activation. Coming back from the minimised state sets
// active_flag_ without the hook, and the flag is set after the hook, so RouteMouse delivers
// nothing to this window until the hook is done.
void ZQWindowChild::NotifyActivated() {
  canvas_->ApplyPalette(nullptr);
  if (host::IsWindowVisible(window_) && !active_flag_) {
    if (!FromMinimized()) {
      CurrentCursorOrDefault()->OnWindowActivate();
      if (!Survives(&ZQWindowChild::OnActivate)) return;
    }
    active_flag_ = true;
  }
  RestackWindows();
}

void ZQWindowChild::NotifyDeactivated() {
  canvas_->UnrealizePalette();
  if (active_flag_) {
    if (!FromMinimized()) {
      // The result is kept so that the cursor is told of the deactivation even when the hook
      // destroyed this window; only then does the method leave without touching members.
      const bool survived = Survives(&ZQWindowChild::OnDeactivate);
      CurrentCursorOrDefault()->OnWindowDeactivate();
      if (!survived) return;
    }
    active_flag_ = false;
  }
  RestackWindows();
}

// Sends this window to the bottom and activates the next one from the top. Windows not yet shown
// are passed over, and a minimised one is chosen only when no other is found. With A, B, C from
// bottom to top, calling this on C gives C, A, B, so B is tried first and then A.
void ZQWindowChild::ActivateNextWindow() {
  ZQList<ZQWindowChild>& z_order = ChildWindowZOrder();
  if (z_order.Count() < 2) return;
  z_order.Remove(this);
  z_order.Prepend(this);
  ZQWindowChild* found = nullptr;
  ZQWindowChild* lowest_minimized = nullptr;
  ZQListIterator<ZQWindowChild> walk(z_order);
  // This window now lies at the bottom, so stopping at it means the others have all been looked
  // at.
  for (walk.ToLast(); !walk.AtEnd() && walk.Current() != this; walk.Previous()) {
    ZQWindowChild* window = walk.Current();
    if (window->not_yet_shown_) continue;
    if (host::IsMinimized(window->window_)) {
      // Overwritten on the way down, so the minimised window lowest in the order remains.
      lowest_minimized = window;
      continue;
    }
    found = window;
    break;
  }
  if (State().active_child == this && found) {
    found->Activate();
  } else if (State().active_child == this && lowest_minimized) {
    lowest_minimized->Activate();
  } else {
    // The new order still has to reach the host when nothing gets activated, as Activate would
    // have restacked otherwise.
    RestackWindows();
  }
}

void ZQWindowChild::GetMousePosition(ZQPoint& point, uint32_t* buttons) const {
  ZQPoint screen;
  ::GetMousePosition(&screen, buttons);
  host::IntPoint client = host::ScreenToClient(window_, screen.ToHost());
  point.Set(client.x, client.y);
  // The hook receives the point already converted to this window's client coordinates.
  if (ZQEventPointHook hook = GetEventPointHook()) hook(point);
}

// Gives the outer frame relative to the application window's client area by mapping one corner and
// adding the size. A frame of 200 by 100 at (130, 90) on the screen, with the client area starting
// at (100, 50), gives (30, 40)-(230, 140).
ZQRect ZQWindowChild::GetFrameRect() const {
  ZQApplication* app = GetApplication();
  host::IntRect whole = host::GetWindowRect(window_);
  host::IntPoint origin = host::MapWindowPoint(nullptr, app ? app->Window() : nullptr, {whole.left, whole.top});
  return ZQRect(origin.x, origin.y, origin.x + whole.Width(), origin.y + whole.Height());
}

void ZQWindowChild::CaptureMouse() {
  State().holds_capture = true;
  host::SetCapture(window_);
}

intptr_t ZQWindowChild::WindowProc(host::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ZQWindowChild* child = ChildOf(window);
  // This comes before the IsGone test so that a host window destroyed from outside is forgotten
  // and OnDestroy does not destroy it again. When OnDestroy itself destroys the window, the mark
  // is already cleared and this branch is not reached.
  if (child && message == host::kWmDestroy) {
    child->window_ = nullptr;  // destroyed with its parent: the object lives on without a window
    return 0;
  }
  if (!child || child->IsGone() || !GetApplication()) return host::DefWindowProc(window, message, wparam, lparam);
  // A hook may destroy the window: it is deleted once the dispatch is over.
  ZQDispatchScope dispatch;
  return child->HandleMessage(message, wparam, lparam);
}

intptr_t ZQWindowChild::HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ZQApplication* app = GetApplication();
  switch (message) {
    case host::kWmMove: {
      // The default handling runs before the hook, and its result is kept because the hook may
      // destroy the window. The size message below follows the same order.
      intptr_t result = host::DefWindowProc(window_, message, wparam, lparam);
      OnMove();
      return result;
    }
    case host::kWmSize: {
      intptr_t result = host::DefWindowProc(window_, message, wparam, lparam);
      OnSize();
      return result;
    }
    case host::kWmSetFocus:
      Activate();
      // Keyboard focus is handed straight on to the application window. The local app is used
      // because the activation hooks may have destroyed this object.
      host::SetFocus(app->Window());
      return 0;
    case host::kWmPaint:
      host::BeginPaint(window_);
      if (IsDirectDrawInUse()) {
        // Nothing is painted while the primary surface is lost and cannot be restored.
        if (canvas_->PrimaryAvailable()) OnPaint();
      } else if (!host::IsMinimized(window_)) {
        OnPaint();  // a minimised window shows as its icon, which is not drawn
      }
      return 0;
    case host::kWmClose:
      // A close request only runs the hook, and only for captioned frames; nothing is destroyed
      // here unless the hook does it.
      if (frame_style_ >= kFrameCaptioned) OnClose();
      return 0;
    case host::kWmEraseBackground:
      if (host::IsMinimized(window_)) {
        host::FillClientArea(window_, host::Region::FromRect(host::GetClientRect(window_)), 255);
      } else {
        // The active window's palette is used for the fill, so that a background window is erased
        // in the colours now realised; without an active window its own serves.
        canvas_->EraseBackground(State().active_child ? *State().active_child->canvas_ : *canvas_);
      }
      host::UpdateWindow(window_);
      return 1;
    case host::kWmSetCursor: return HandleSetCursor(message, wparam, lparam);
    case host::kWmMouseActivate: {
      uint32_t buttons = 0;
      ::GetMousePosition(nullptr, &buttons);
      if (app->IsActive() && (buttons & kMouseLeftDown)) Activate();
      return 0;
    }
    case host::kWmGetMinMaxInfo: {
      auto* info = reinterpret_cast<host::MinMaxInfo*>(lparam);
      host::IntRect client = host::GetClientRect(app->Window());
      // The maximised size allows for the position on both sides. With a client width of 640 and a
      // position of -4 it is 640 + 8 = 648, so the frame lies outside the visible area at either
      // edge.
      info->max_size = {client.Width() - 2 * info->max_position.x, client.Height() - 2 * info->max_position.y};
      return 0;
    }
    case host::kWmWindowPosChanging:
      // During a flagged system command the host may not reorder the windows by itself; the
      // z-order list decides their order.
      if (State().in_system_command) reinterpret_cast<host::WindowPos*>(lparam)->flags |= host::kSwpNoZOrder;
      return 0;
    case host::kWmNcMouseMove:
    case host::kWmNcLButtonUp:
    case host::kWmNcRButtonUp:
    case host::kWmNcMButtonUp: {
      // Client and non-client mouse messages are numbered in the same order, so one distance turns
      // each into its counterpart: the non-client left button up becomes the client one. Their
      // position is in screen coordinates and must be converted before posting.
      constexpr uint32_t kClientDistance = host::kWmLButtonDown - host::kWmNcLButtonDown;
      host::IntPoint point = host::ScreenToClient(window_, {host::LowWordSigned(lparam), host::HighWordSigned(lparam)});
      host::PostMessage(window_, message + kClientDistance, 0, host::PackPoint(point.x, point.y));
      return 0;
    }
    case host::kWmNcLButtonDown: {
      app->BeginModal();
      // Activation may destroy this window through a hook. The default handling then must not run,
      // but EndModal still must, to match BeginModal.
      const ZQWeak<ZQWindowChild> self(this);
      if (State().active_child != this) Activate();
      const intptr_t result = self ? host::DefWindowProc(window_, message, wparam, lparam) : 0;
      app->EndModal();
      return result;
    }
    case host::kWmSysCommand: return HandleSystemCommand(message, wparam, lparam);
    case host::kWmCommand: return 0;  // child windows have no menus
    case host::kWmMouseMove: RouteMouse(message, wparam, lparam, &ZQWindowChild::OnMouseMove); return 0;
    case host::kWmLButtonDown:
    case host::kWmRButtonDown:
    case host::kWmMButtonDown: RouteMouse(message, wparam, lparam, &ZQWindowChild::OnMouseDown); return 0;
    case host::kWmLButtonUp:
    case host::kWmRButtonUp:
    case host::kWmMButtonUp: RouteMouse(message, wparam, lparam, &ZQWindowChild::OnMouseUp); return 0;
    case host::kWmLButtonDoubleClick:
    case host::kWmRButtonDoubleClick:
    case host::kWmMButtonDoubleClick: RouteMouse(message, wparam, lparam, &ZQWindowChild::OnDoubleClick); return 0;
    default: return host::DefWindowProc(window_, message, wparam, lparam);
  }
}

intptr_t ZQWindowChild::HandleSystemCommand(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ZQApplication* app = GetApplication();
  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // comparing: 0xF012 becomes 0xF010.
  const uint32_t command = wparam & 0xFFF0;
  app->BeginModal();
  const ZQWeak<ZQWindowChild> self(this);
  // Read before the default handling changes the state. A restore or maximise of a window that was
  // not minimised leaves the flags false, so its activation hooks run as usual.
  const bool minimized = host::IsMinimized(window_);
  if (command == host::kScSize || command == host::kScMove) {
    State().in_system_command = true;
  } else if (command == host::kScMaximize) {
    State().in_system_command = true;
    State().maximizing_from_minimized = minimized;
    OnMaximize();
  } else if (command == host::kScRestore) {
    State().in_system_command = true;
    State().restoring_from_minimized = minimized;
    OnRestore();
  }
  intptr_t result = 0;
  // The default handling sends messages of its own, whose hooks may destroy the window too.
  if (self && !(command == host::kScKeyMenu && lparam == '-' && frame_style_ <= kFrameBordered)) {
    // Not done for Alt+hyphen on a frame without a caption: that key asks for the child's system
    // menu, which such a frame does not have.
    result = host::DefWindowProc(window_, message, wparam, lparam);
  }
  // The hook runs after the window has been minimised. Minimising sets no in_system_command above,
  // so the message handler lets the restacking done by ActivateNextWindow change the order.
  if (self && command == host::kScMinimize && Survives(&ZQWindowChild::OnMinimize)) ActivateNextWindow();
  // These flags are shared state, not members, so they are cleared even when the window was
  // destroyed on the way.
  State().in_system_command = State().restoring_from_minimized = State().maximizing_from_minimized = false;
  app->EndModal();
  return result;
}

intptr_t ZQWindowChild::HandleSetCursor(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Frame parts and minimised windows keep the system's cursors; the engine's cursor applies in
  // the client area only, and the 1 returned below stops further cursor handling.
  if (host::IsMinimized(window_) || host::LowWordSigned(lparam) != host::kHtClient) {
    return host::DefWindowProc(window_, message, wparam, lparam);
  }
  ApplyActiveWindowCursor();
  return 1;
}

// Delivers mouse events to the active window only, and only while the application is active and
// the activation has been completed.
void ZQWindowChild::RouteMouse(uint32_t message, uintptr_t wparam, intptr_t lparam, EventOperation operation) {
  ZQApplication* app = GetApplication();
  ZQWindowChild* active = State().active_child;
  if (!app || !app->IsActive() || !active || !active->active_flag_) return;
  if (active != this) {
    // The event is posted again to the active window in that window's client coordinates. A point
    // (10, 10) in a window at (200, 100) becomes (160, 60) for an active window at (50, 50),
    // assuming neither has a frame.
    host::IntPoint point =
        host::MapWindowPoint(window_, active->window_, {host::LowWordSigned(lparam), host::HighWordSigned(lparam)});
    host::PostMessage(active->window_, message, wparam, host::PackPoint(point.x, point.y));
    return;
  }
  switch (message) {
    case host::kWmMouseMove: (this->*operation)(); break;
    case host::kWmLButtonDown:
    case host::kWmLButtonDoubleClick:
      // Capture is taken before the hook, so that the button's release reaches this window even
      // outside its area, and a hook that destroys the window has OnDestroy give it up again.
      CaptureMouse();
      (this->*operation)();
      break;
    case host::kWmLButtonUp:
      // A release without capture belongs to a press this window did not receive, and is dropped.
      // ReleaseMouseCapture touches no member, so it may follow a hook that destroyed the window.
      if (State().holds_capture) {
        (this->*operation)();
        ReleaseMouseCapture();
      }
      break;
    default: break;  // only the left button reaches the engine
  }
}

ZQWindowChild* GetActiveChildWindow() { return State().active_child; }

// Goes by the host's window order instead of the z-order list. The search ends at the first
// visible window from the back of the host's list: if that one is foreign or already gone, the
// answer is null even when others lie below.
ZQWindowChild* FindTopChildWindow() {
  ZQApplication* app = GetApplication();
  if (!app) return nullptr;
  std::vector<host::Window*> children = host::ChildWindows(app->Window());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!host::IsWindowVisible(*it)) continue;
    ZQWindowChild* child = ChildOf(*it);
    return child && !child->IsGone() ? child : nullptr;
  }
  return nullptr;
}

// Puts the top window first and each further one below the one before: the list A, B, C gives C on
// top, B below C and A below B. Objects whose host window is gone are skipped, and no window is
// activated or moved.
void RestackWindows() {
  host::Window* previous = nullptr;
  ZQListIterator<ZQWindowChild> walk(ChildWindowZOrder());
  for (walk.ToLast(); !walk.AtEnd(); walk.Previous()) {
    host::Window* window = walk.Current()->Window();
    if (!window) continue;
    host::SetWindowPos(window, previous ? host::ZOrder::Below(previous) : host::ZOrder::Top(), 0, 0, 0, 0,
                       host::kSwpNoMove | host::kSwpNoSize | host::kSwpNoActivate);
    previous = window;
  }
}

// Takes the cursor off each canvas that uses it, so none is left pointing at it; for the active
// window, SetCursor(nullptr) also clears the current cursor.
void DetachCursorFromWindows(ZQCursor* cursor) {
  ChildWindowZOrder().ForEach([cursor](ZQWindowChild* child) {
    if (child->Canvas() && child->Canvas()->Cursor() == cursor) child->Canvas()->SetCursor(nullptr);
  });
}

void ApplyActiveWindowCursor() {
  ZQWindowChild* active = GetActiveChildWindow();
  // The default cursor serves both when no window is active and when the active one has no cursor
  // of its own.
  ZQCursor* cursor = active && active->Canvas()->Cursor() ? active->Canvas()->Cursor() : DefaultCursor();
  host::SetCursor(cursor->Handle());
}

// Does nothing unless CaptureMouse took the mouse before, so calling it twice is harmless.
void ReleaseMouseCapture() {
  if (!State().holds_capture) return;
  State().holds_capture = false;
  host::ReleaseCapture();
}

bool HoldsMouseCapture() { return State().holds_capture; }
