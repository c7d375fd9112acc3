#pragma once
// Our own window system inside the one display: window classes with their
// procedures, a tree of top-level and child windows in z-order, positions in
// the virtual screen's coordinates, visibility, minimising and maximising,
// focus, activation, mouse capture, and the invalidation and paint cycle.
// Everything here runs on the user-interface thread.
//
// Coordinates: a top-level window's rectangle is in screen coordinates, a
// child's in its parent's client coordinates; client coordinates start at the
// top left of the area inside the window's frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.h"
#include "host/icon.h"
#include "host/menu.h"
#include "host/region.h"

namespace host {

class Window;

using WindowProcedure = intptr_t (*)(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

struct WindowClass {
  std::string name;
  WindowProcedure procedure = nullptr;
  uint32_t styles = 0;  // ClassStyle bits
  std::shared_ptr<const IconImage> icon;
  std::shared_ptr<const IconImage> small_icon;
};

// False when a class of that name (compared without regard to ASCII case) exists or the procedure is null.
bool RegisterWindowClass(const WindowClass& window_class);
// False while windows of the class exist or when there is no such class.
bool UnregisterWindowClass(std::string_view name);
bool IsWindowClassRegistered(std::string_view name);

class Window {
 public:
  const WindowClass& Class() const { return *class_; }
  Window* Parent() const { return parent_; }
  uint32_t Style() const { return style_; }
  const std::string& Title() const { return title_; }

  // The program's own data for the window, tagged so that a reader asks for
  // the kind it expects: User(tag) is null unless the tags match.
  void SetUser(void* pointer, uint32_t tag) {
    user_ = pointer;
    user_tag_ = tag;
  }
  void* User(uint32_t tag) const { return user_tag_ == tag ? user_ : nullptr; }

 private:
  friend struct WindowSystem;
  Window() = default;

  std::shared_ptr<const WindowClass> class_;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;  // bottom to top
  uint32_t style_ = 0;
  IntRect rect_;         // whole window, in the parent's client coordinates
  IntRect normal_rect_;  // the rectangle to restore from minimised or maximised
  std::string title_;
  void* user_ = nullptr;
  uint32_t user_tag_ = 0;
  Region update_;  // client coordinates
  bool erase_pending_ = false;
  bool internal_paint_ = false;
  std::unique_ptr<Menu> system_menu_;
  const Menu* menu_ = nullptr;
};

// Creates a window at the top of its siblings, hidden unless the style has kWsVisible.
// Null when the class is unknown or the parent no longer exists.
Window* CreateWindow(std::string_view class_name, std::string_view title, uint32_t style, const IntRect& rect,
                     Window* parent);
// Destroys the window and its children (each gets kWmDestroy first), drops
// their queued messages, and gives up focus, capture and activation they held.
void DestroyWindow(Window* window);
// Whether the pointer names a window that exists.
bool IsWindow(const Window* window);
// The first top-level window of the class, or null.
Window* FindWindow(std::string_view class_name);
std::vector<Window*> TopLevelWindows();
// Bottom to top.
std::vector<Window*> ChildWindows(const Window* parent);

void SetWindowText(Window* window, std::string_view title);

// Visibility and state. ShowWindow returns whether the window was visible before.
bool ShowWindow(Window* window, int show_command);
bool IsWindowVisible(const Window* window);  // itself and all its ancestors
bool IsMinimized(const Window* window);
bool IsMaximized(const Window* window);

// Where a window goes in the z-order of its siblings.
struct ZOrder {
  enum Kind { kTop, kBottom, kBelow } kind = kTop;
  Window* below = nullptr;  // kBelow: the window it goes right below
  static ZOrder Top() { return {kTop, nullptr}; }
  static ZOrder Bottom() { return {kBottom, nullptr}; }
  static ZOrder Below(Window* window) { return {kBelow, window}; }
};

// The record of kWmWindowPosChanging, which the window may change.
struct WindowPos {
  ZOrder order;
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t flags = 0;
};

// The record of kWmGetMinMaxInfo (lParam points to it).
struct MinMaxInfo {
  IntPoint max_size;
  IntPoint max_position;
};

bool SetWindowPos(Window* window, ZOrder order, int x, int y, int width, int height, uint32_t flags);
bool MoveWindow(Window* window, const IntRect& rect, bool repaint);

// The whole window in screen coordinates.
IntRect GetWindowRect(const Window* window);
// The client area in client coordinates: (0, 0, width, height).
IntRect GetClientRect(const Window* window);
// The client area in screen coordinates.
IntRect ClientRectOnScreen(const Window* window);
IntPoint ClientToScreen(const Window* window, IntPoint point);
IntPoint ScreenToClient(const Window* window, IntPoint point);
// From one window's client coordinates to another's; null means the screen.
IntPoint MapWindowPoint(const Window* from, const Window* to, IntPoint point);
// The frame's thickness on each side for a style (a minimised window has none).
IntRect FrameInsets(uint32_t style);
// The window rectangle whose client area is `client` for the style.
IntRect AdjustWindowRect(const IntRect& client, uint32_t style);

// The deepest visible window at a screen point, or null.
Window* WindowFromPoint(IntPoint screen_point);
// Whether a screen point lies in the window's frame or client area.
uint32_t HitTest(const Window* window, IntPoint screen_point);

// The screen area where the window's client area (or whole window) shows,
// without what windows above it and its clipped children cover.
Region VisibleRegion(const Window* window, bool client_only = true);

// Focus, activation and capture.
Window* SetFocus(Window* window);  // returns the previous focus
Window* GetFocus();
Window* GetActiveWindow();  // the active top-level window
bool SetForegroundWindow(Window* window);
bool IsApplicationActive();          // the display has the user's focus
Window* SetCapture(Window* window);  // returns the previous capture
void ReleaseCapture();
Window* GetCapture();

// The system menu of the window's frame; `revert` puts back the standard one.
Menu* GetSystemMenu(Window* window, bool revert);
void SetMenu(Window* window, const Menu* menu);
const Menu* GetMenu(const Window* window);

// Invalidation and painting. A window with an update region (or an internal
// paint request) gets kWmPaint when its queue has nothing else.
void InvalidateRect(Window* window, const IntRect* client_rect, bool erase);
void InvalidateRegion(Window* window, const Region& client_region, bool erase);
void ValidateRect(Window* window, const IntRect* client_rect);
bool RedrawWindow(Window* window, const IntRect* client_rect, uint32_t redraw_flags);
// Sends kWmPaint at once when the window has something to paint.
void UpdateWindow(Window* window);
// The bounds of the update region; false when there is none.
bool GetUpdateRect(const Window* window, IntRect* client_rect);
// Whether any visible window waits for kWmPaint; the first such window, if any.
Window* FindWindowToPaint();

struct PaintInfo {
  IntRect rect;         // bounds of the area to paint, client coordinates
  Region region;        // the area to paint, client coordinates
  bool erased = false;  // the background was erased (kWmEraseBackground returned non-zero)
};
// Takes the update region, validates the window and erases the background
// (kWmEraseBackground) when an erase was asked for. Nothing has to end the
// painting: it draws straight onto the screen.
PaintInfo BeginPaint(Window* window);
// Fills the part of a client area (client coordinates) that shows on the
// screen with a palette index.
void FillClientArea(const Window* window, const Region& client_area, uint8_t index);

// The default answer to every message a window procedure does not handle.
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Sends a message to the window's procedure at once; 0 when the window does not exist.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

// Activation of the whole program as the display gains or loses the user's focus.
void SetApplicationActive(bool active);
// The desktop minimised (true) or restored the display: the program's main
// window takes the path of its own minimise or restore command (kWmSysCommand),
// unless it is in that state already.
void FollowDisplayMinimized(bool minimized);
// The window that speaks for the program: the active top-level window, else
// the first visible one; null when there is none.
Window* MainTopLevelWindow();

// Destroys every window and class and forgets focus, capture and activation
// (tests start from here).
void ResetWindowSystem();

// Frees the memory of destroyed windows once no message is being handled.
void CollectDestroyedWindows();

}  // namespace host
