/*
 * Keeps a tree of windows with their z-order, geometry, focus and activation, and hands messages
 * to their procedures by direct call. A change of place, order or visibility collects the screen
 * area affected, and InvalidateScreenArea spreads it over the windows' update regions;
 * FindWindowToPaint then finds windows with work pending and BeginPaint takes it from them. The
 * state lives in one WindowSystem without a lock. A handler may create, move or destroy windows,
 * so code that sends messages walks copies of the window lists and asks IsWindow again, and
 * destroyed windows keep their memory until CollectDestroyedWindows.
 */
#include "host/window.h"

#include <algorithm>
#include <unordered_set>

#include "host/display.h"
#include "host/message.h"
#include "host/message_queue.h"
#include "host/screen.h"
#include "host/text_encoding.h"
#include "host/window_constants.h"

namespace host {

namespace {

// Minimised child windows become icons in a row along the bottom of their parent.
constexpr int kIconSize = 32;
constexpr int kIconSpacing = 4;

// Folds only a to z, so "Tool" and "TOOL" match while accented Mac Roman letters must agree byte
// for byte.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

IntRect Offset(IntRect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The right and bottom edges lie outside, so a point on the seam of two adjoining rectangles
// belongs to one of them, and an empty rectangle contains nothing.
bool Contains(const IntRect& r, IntPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

// The state of the window system: the classes, the top-level windows, focus,
// activation and capture, and destroyed windows whose memory is freed once no
// message handler can still be using them.
struct WindowSystem {
  // A window is given the very object held here, so comparing addresses tells whether a class is
  // in use.
  std::vector<std::shared_ptr<const WindowClass>> classes;
  std::vector<Window*> top_levels;  // bottom to top
  // Windows created and not yet destroyed. This set, not the window's memory, decides what
  // IsWindow answers.
  std::unordered_set<const Window*> live;
  std::vector<std::unique_ptr<Window>> destroyed;
  Window* focus = nullptr;
  Window* capture = nullptr;
  Window* active = nullptr;       // the active top-level window
  Window* last_active = nullptr;  // the one to activate again when the display regains focus
  bool display_focused = true;    // the display has the user's focus
  // ActivateTopLevel sets this and SetApplicationActive(false) clears it; both then tell the
  // top-level windows with kWmActivateApp.
  bool application_active = false;
  int handler_depth = 0;  // messages being handled right now

  static WindowSystem& Get() {
    static WindowSystem system;
    return system;
  }

  // The list that holds w, by reference: changing it changes the z-order. The last element is the
  // topmost window.
  static std::vector<Window*>& Siblings(Window* w) { return w->parent_ ? w->parent_->children_ : Get().top_levels; }
  // These accessors check nothing. They also work on a destroyed window as long as `destroyed`
  // still holds its memory, which DestroyWindow relies on.
  static Window*& Parent(Window* w) { return w->parent_; }
  static IntRect& Rect(Window* w) { return w->rect_; }
  static const IntRect& Rect(const Window* w) { return w->rect_; }
  static IntRect& NormalRect(Window* w) { return w->normal_rect_; }
  static uint32_t& Style(Window* w) { return w->style_; }
  static std::vector<Window*>& Children(Window* w) { return w->children_; }
  static const std::vector<Window*>& Children(const Window* w) { return w->children_; }
  static Region& Update(Window* w) { return w->update_; }
  static const Region& Update(const Window* w) { return w->update_; }
  static bool& ErasePending(Window* w) { return w->erase_pending_; }
  static bool& InternalPaint(Window* w) { return w->internal_paint_; }
  static bool InternalPaint(const Window* w) { return w->internal_paint_; }
  static std::unique_ptr<Menu>& SystemMenu(Window* w) { return w->system_menu_; }
  static const Menu*& WindowMenu(Window* w) { return w->menu_; }
  static const Menu* WindowMenu(const Window* w) { return w->menu_; }
  static std::string& Title(Window* w) { return w->title_; }

  // No smart pointer owns the new window: it belongs to the window tree until DestroyTree moves it
  // into `destroyed`.
  static Window* Create(std::shared_ptr<const WindowClass> window_class) {
    auto* window = new Window();
    window->class_ = std::move(window_class);
    Get().live.insert(window);
    return window;
  }
};

namespace {

using WS = WindowSystem;

Window* TopLevelOf(Window* w) {
  while (w && WS::Parent(w)) w = WS::Parent(w);
  return w;
}

// Visits parents before their children and siblings from bottom to top. The list is copied because
// `visit` may send messages that change it; a window destroyed meanwhile fails IsWindow and is
// skipped together with its children.
void ForEachWindow(const std::vector<Window*>& windows, const auto& visit) {
  std::vector<Window*> copy = windows;
  for (Window* w : copy) {
    if (!IsWindow(w)) continue;
    visit(w);
    ForEachWindow(WS::Children(w), visit);
  }
}

// Adds a screen area to the update region of every window that shows part of it.
void InvalidateScreenArea(const Region& area, bool erase) {
  // Update regions cover client areas only, in client coordinates. With a client area starting at
  // (100, 50) on the screen, a damaged spot at (110, 60) is recorded as (10, 10).
  if (area.IsEmpty()) return;
  ForEachWindow(WS::Get().top_levels, [&](Window* w) {
    Region part = VisibleRegion(w, true);
    part.Intersect(area);
    if (part.IsEmpty()) return;
    IntRect client = ClientRectOnScreen(w);
    part.Offset(-client.left, -client.top);
    InvalidateRegion(w, part, erase);
  });
}

// kWmMove reports where the client area begins in the parent's client coordinates, not the corner
// of the frame: a child at (10, 20) with an edge of 2 and no caption reports (12, 22). The size
// sent is that of the client area too.
void SendMoveAndSize(Window* w, bool moved, bool sized, uint32_t size_kind) {
  IntRect client = GetClientRect(w);
  if (moved) {
    IntPoint origin = MapWindowPoint(w, w->Parent(), {0, 0});
    SendMessage(w, kWmMove, 0, PackPoint(origin.x, origin.y));
  }
  if (sized) SendMessage(w, kWmSize, size_kind, PackPoint(client.Width(), client.Height()));
}

// Moves a window to a rectangle with a size state, repainting what changed.
void PlaceWindow(Window* w, const IntRect& rect, uint32_t state_style, uint32_t size_kind) {
  // Taken before anything changes and united with the region afterwards, so that both the area
  // uncovered and the area newly covered are repainted.
  Region before = VisibleRegion(w, false);
  IntRect old = WS::Rect(w);
  uint32_t old_state = WS::Style(w) & (kWsMinimize | kWsMaximize);
  WS::Rect(w) = rect;
  // Both state bits are replaced together, so a child minimised while maximised loses its
  // maximised bit.
  WS::Style(w) = (WS::Style(w) & ~(kWsMinimize | kWsMaximize)) | state_style;
  before.Unite(VisibleRegion(w, false));
  InvalidateScreenArea(before, true);
  // A change of state counts as a move and a size even when the rectangle is the same, so the
  // window still hears its new size kind.
  bool moved = old.left != rect.left || old.top != rect.top || old_state != state_style;
  bool sized = old.Width() != rect.Width() || old.Height() != rect.Height() || old_state != state_style;
  SendMoveAndSize(w, moved, sized, size_kind);
}

// For a child this starts at (0, 0), since child rectangles are relative to the parent's client
// area; for a top-level window it is the screen.
IntRect ParentClientArea(const Window* w) { return w->Parent() ? GetClientRect(w->Parent()) : Screen::Bounds(); }

// Icons fill the bottom row from the left, one step for each other sibling that is minimised. With
// two of them and a parent client area 300 high, left is 4 + 2 * 36 = 76 and top is 300 - 4 - 32 =
// 264.
IntRect IconSlot(Window* w) {
  IntRect area = ParentClientArea(w);
  int index = 0;
  for (Window* sibling : WS::Siblings(w)) {
    if (sibling != w && (WS::Style(sibling) & kWsMinimize)) ++index;
  }
  int left = area.left + kIconSpacing + index * (kIconSize + kIconSpacing);
  int top = area.bottom - kIconSpacing - kIconSize;
  return {left, top, left + kIconSize, top + kIconSize};
}

void Minimize(Window* w) {
  if (IsMinimized(w)) return;
  // The rectangle of a maximised window is not the one to come back to; its normal rectangle was
  // stored when it was maximised.
  if (!IsMaximized(w)) WS::NormalRect(w) = WS::Rect(w);
  // A top-level window keeps its rectangle and any maximised bit: the display itself is minimised,
  // and the application gives up its activation. No kWmSize is sent on this path.
  if (!WS::Parent(w)) {
    WS::Style(w) |= kWsMinimize;
    Display().Minimize();
    SetApplicationActive(false);
    return;
  }
  PlaceWindow(w, IconSlot(w), kWsMinimize, kSizeMinimized);
}

void Maximize(Window* w) {
  if (IsMaximized(w)) return;
  // A minimised child sits in its icon slot, so its rectangle must not replace the stored normal
  // one.
  if (!IsMinimized(w)) WS::NormalRect(w) = WS::Rect(w);
  IntRect area = ParentClientArea(w);
  // By default the side frames go past the parent's client area and the caption stays in it.
  const int edge = FrameInsets(WS::Style(w) & ~kWsMinimize).left;
  // In a client area of 640 by 480 with an edge of 4 this proposes 648 by 488 at (-4, -4).
  MinMaxInfo info{{area.Width() + 2 * edge, area.Height() + 2 * edge}, {area.left - edge, area.top - edge}};
  // The handler receives a pointer to `info` and may change the proposal; whatever it leaves there
  // is used below. The pointer is good only during this call.
  SendMessage(w, kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
  PlaceWindow(w,
              {info.max_position.x, info.max_position.y, info.max_position.x + info.max_size.x,
               info.max_position.y + info.max_size.y},
              kWsMaximize, kSizeMaximized);
}

void Restore(Window* w) {
  if (!IsMinimized(w) && !IsMaximized(w)) return;
  // Undoes what Minimize did to a top-level window, which was no more than the style bit and the
  // display. A window that was maximised before is therefore maximised again, whereas a child goes
  // back to its normal rectangle.
  if (!WS::Parent(w) && IsMinimized(w)) {
    WS::Style(w) &= ~kWsMinimize;
    Display().Raise();
    SetApplicationActive(true);
    return;
  }
  PlaceWindow(w, WS::NormalRect(w), 0, kSizeRestored);
}

// Makes t the active window, waking the application first if needed. The old window is told while
// it is still the active one, and t is told once it has taken over, so a handler asking
// GetActiveWindow gets the answer that fits its message.
void ActivateTopLevel(Window* t) {
  WS& ws = WS::Get();
  if (!ws.application_active) {
    // Set before the messages go out, so a handler that activates a window does not announce the
    // application a second time.
    ws.application_active = true;
    for (Window* w : std::vector<Window*>(ws.top_levels)) SendMessage(w, kWmActivateApp, 1, 0);
  }
  // Checked only now because the handlers above may already have activated t, or destroyed it.
  if (ws.active == t || !IsWindow(t)) return;
  Window* old = ws.active;
  if (old) {
    SendMessage(old, kWmNcActivate, 0, 0);
    SendMessage(old, kWmActivate, kWaInactive, reinterpret_cast<intptr_t>(t));
  }
  ws.active = t;
  ws.last_active = t;
  SendMessage(t, kWmNcActivate, 1, 0);
  // Bit 16 tells the handler that the window is minimised; the low word still says kWaActive,
  // which is why DefWindowProc masks wparam before comparing.
  SendMessage(t, kWmActivate, kWaActive | (IsMinimized(t) ? 0x10000 : 0), reinterpret_cast<intptr_t>(old));
}

// Drops each shared pointer to the window so that none is left behind once it is freed. No
// kWmKillFocus or deactivation message is sent.
void Forget(Window* w) {
  WS& ws = WS::Get();
  RemoveWindowMessages(w);
  if (ws.focus == w) ws.focus = nullptr;
  if (ws.active == w) ws.active = nullptr;
  if (ws.last_active == w) ws.last_active = nullptr;
  // Goes through ReleaseCapture, not a plain assignment, so that the display lets go of the mouse
  // as well.
  if (ws.capture == w) ReleaseCapture();
}

// A parent gets kWmDestroy before its children, while the whole subtree still counts as live. Only
// the lists inside the subtree keep pointers to the children afterwards; unlinking the root from
// its siblings is left to DestroyWindow.
void DestroyTree(Window* w) {
  SendMessage(w, kWmDestroy);
  for (Window* child : std::vector<Window*>(WS::Children(w))) {
    if (IsWindow(child)) DestroyTree(child);
  }
  Forget(w);
  WS& ws = WS::Get();
  ws.live.erase(w);
  ws.destroyed.emplace_back(w);
}

bool AnyVisibleTopLevel() {
  const auto& tops = WS::Get().top_levels;
  return std::any_of(tops.begin(), tops.end(), [](Window* w) { return WS::Style(w) & kWsVisible; });
}

// The top-level windows share one display, which stays shown as long as at least one of them has
// its visible bit.
void ShowDisplayForTopLevels() {
  if (IsDisplayOpen()) Display().Show(AnyVisibleTopLevel());
}

}  // namespace

bool RegisterWindowClass(const WindowClass& window_class) {
  // A class without a procedure is refused because SendMessage calls it unchecked. Names are
  // unique without regard to case.
  if (!window_class.procedure || IsWindowClassRegistered(window_class.name)) return false;
  // The description is copied, so the caller's object may go away.
  WS::Get().classes.push_back(std::make_shared<const WindowClass>(window_class));
  return true;
}

bool UnregisterWindowClass(std::string_view name) {
  auto& classes = WS::Get().classes;
  auto found = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return SameName(c->name, name); });
  if (found == classes.end()) return false;
  const auto& live = WS::Get().live;
  // A class stays registered while a live window uses it.
  if (std::any_of(live.begin(), live.end(), [&](const Window* w) { return &w->Class() == found->get(); })) {
    return false;
  }
  classes.erase(found);
  return true;
}

bool IsWindowClassRegistered(std::string_view name) {
  const auto& classes = WS::Get().classes;
  return std::any_of(classes.begin(), classes.end(), [&](const auto& c) { return SameName(c->name, name); });
}

// Returns null for an unknown class or a parent that is no longer a window. The new window is
// neither activated nor focused, and no message is sent to it here.
Window* CreateWindow(std::string_view class_name, std::string_view title, uint32_t style, const IntRect& rect,
                     Window* parent) {
  WS& ws = WS::Get();
  auto found =
      std::find_if(ws.classes.begin(), ws.classes.end(), [&](const auto& c) { return SameName(c->name, class_name); });
  if (found == ws.classes.end() || (parent && !IsWindow(parent))) return nullptr;
  // Must come before the Display() calls below, which set the title and icon.
  if (!parent) OpenDisplay();
  Window* w = WS::Create(*found);
  WS::Parent(w) = parent;
  WS::Style(w) = style;
  WS::Rect(w) = rect;
  WS::NormalRect(w) = rect;
  WS::Title(w) = std::string(title);
  // The end of the list is the top of the z-order. The window has to be linked before
  // VisibleRegion is called, which looks it up among its siblings.
  WS::Siblings(w).push_back(w);
  if (!parent) {
    Display().SetTitle(MacRomanToUtf8(title));
    Display().SetIcon(w->Class().icon.get());
  }
  if (style & kWsVisible) {
    InvalidateScreenArea(VisibleRegion(w, false), true);
    if (!parent) ShowDisplayForTopLevels();
  }
  return w;
}

void DestroyWindow(Window* window) {
  if (!IsWindow(window)) return;
  // Taken first, because a destroyed window has no visible region any more.
  Region area = VisibleRegion(window, false);
  DestroyTree(window);
  // The window is no longer live, but `destroyed` still holds it, so its parent can be read here
  // and below.
  auto& siblings = WS::Siblings(window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  InvalidateScreenArea(area, true);
  if (!WS::Parent(window)) ShowDisplayForTopLevels();
}

bool IsWindow(const Window* window) { return window && WS::Get().live.count(window) != 0; }

// Searches from the bottom of the z-order, so of several windows of a class the lowest is
// returned.
Window* FindWindow(std::string_view class_name) {
  for (Window* w : WS::Get().top_levels) {
    if (SameName(w->Class().name, class_name)) return w;
  }
  return nullptr;
}

// Returns a copy, which the caller can walk while handlers create or destroy windows.
std::vector<Window*> TopLevelWindows() { return WS::Get().top_levels; }

std::vector<Window*> ChildWindows(const Window* parent) {
  return IsWindow(parent) ? WS::Children(parent) : std::vector<Window*>{};
}

// The window keeps the title in Mac Roman; only the display gets the Unicode form.
void SetWindowText(Window* window, std::string_view title) {
  if (!IsWindow(window)) return;
  WS::Title(window) = std::string(title);
  if (!WS::Parent(window)) Display().SetTitle(MacRomanToUtf8(title));
}

// Returns whether the window's own visible bit was set before the call, not whether the command
// succeeded.
bool ShowWindow(Window* window, int show_command) {
  if (!IsWindow(window)) return false;
  const bool was_visible = WS::Style(window) & kWsVisible;
  if (show_command == kSwHide) {
    if (!was_visible) return false;
    // Taken before the bit is cleared, since a hidden window has an empty visible region.
    Region area = VisibleRegion(window, false);
    WS::Style(window) &= ~kWsVisible;
    InvalidateScreenArea(area, true);
    if (!WS::Parent(window)) ShowDisplayForTopLevels();
    return true;
  }
  // The window becomes visible before it is minimised, maximised or restored, so PlaceWindow below
  // works with real regions.
  if (!was_visible) {
    WS::Style(window) |= kWsVisible;
    InvalidateScreenArea(VisibleRegion(window, false), true);
    if (!WS::Parent(window)) ShowDisplayForTopLevels();
  }
  switch (show_command) {
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive: Minimize(window); break;
    case kSwShowMaximized: Maximize(window); break;
    case kSwShowNormal:
    case kSwRestore:
    case kSwShowNoActivate: Restore(window); break;
    default: break;
  }
  // Minimising and the no-activate commands leave activation alone. Without the user's focus on
  // the display nothing is activated from here either.
  const bool activates = show_command == kSwShow || show_command == kSwShowNormal || show_command == kSwRestore ||
                         show_command == kSwShowMaximized;
  if (activates && !WS::Parent(window) && WS::Get().display_focused) ActivateTopLevel(window);
  return was_visible;
}

// The ancestors count too: a child with its visible bit set is not visible inside a hidden parent,
// and appears again with it.
bool IsWindowVisible(const Window* window) {
  if (!IsWindow(window)) return false;
  for (const Window* w = window; w; w = w->Parent()) {
    if (!(w->Style() & kWsVisible)) return false;
  }
  return true;
}

bool IsMinimized(const Window* window) { return IsWindow(window) && (window->Style() & kWsMinimize); }
bool IsMaximized(const Window* window) { return IsWindow(window) && (window->Style() & kWsMaximize); }

bool SetWindowPos(Window* window, ZOrder order, int x, int y, int width, int height, uint32_t flags) {
  if (!IsWindow(window)) return false;
  WindowPos pos{order, x, y, width, height, flags};
  // The handler gets a pointer to `pos` and may change any field, so from here on only `pos`
  // counts, not the parameters.
  SendMessage(window, kWmWindowPosChanging, 0, reinterpret_cast<intptr_t>(&pos));
  // The handler may have destroyed the window.
  if (!IsWindow(window)) return false;

  Region before = VisibleRegion(window, false);
  bool repaint = false;
  if (!(pos.flags & kSwpNoZOrder)) {
    auto& siblings = WS::Siblings(window);
    std::vector<Window*> reordered = siblings;
    reordered.erase(std::remove(reordered.begin(), reordered.end(), window), reordered.end());
    // The window itself has already been taken out, so asking to put it below itself finds nothing
    // and leaves the order as it was.
    auto below = std::find(reordered.begin(), reordered.end(), pos.order.below);
    if (pos.order.kind == ZOrder::kBottom) {
      reordered.insert(reordered.begin(), window);
    } else if (pos.order.kind == ZOrder::kBelow && below != reordered.end()) {
      // Inserting in front of `below` means directly beneath it. With A, B, C from bottom to top,
      // putting C below B gives A, C, B.
      reordered.insert(below, window);
    } else if (pos.order.kind == ZOrder::kTop) {
      reordered.push_back(window);
    } else {
      reordered = siblings;  // an unknown window to go below: the order stays
    }
    repaint = reordered != siblings;
    siblings = reordered;
  }
  IntRect rect = WS::Rect(window);
  if (!(pos.flags & kSwpNoMove)) rect = Offset(rect, pos.x - rect.left, pos.y - rect.top);
  if (!(pos.flags & kSwpNoSize)) {
    // A negative size becomes an empty rectangle, never one with its edges swapped.
    rect.right = rect.left + std::max(pos.width, 0);
    rect.bottom = rect.top + std::max(pos.height, 0);
  }
  const IntRect old = WS::Rect(window);
  const bool moved = rect.left != old.left || rect.top != old.top;
  const bool sized = rect.Width() != old.Width() || rect.Height() != old.Height();
  WS::Rect(window) = rect;
  if (pos.flags & kSwpShowWindow) WS::Style(window) |= kWsVisible;
  if (pos.flags & kSwpHideWindow) WS::Style(window) &= ~kWsVisible;
  // The show and hide flags ask for a repaint even when the window was already in that state.
  repaint = repaint || moved || sized || (pos.flags & (kSwpShowWindow | kSwpHideWindow));
  if (repaint && !(pos.flags & kSwpNoRedraw)) {
    before.Unite(VisibleRegion(window, false));
    InvalidateScreenArea(before, true);
  }
  if (!WS::Parent(window) && (pos.flags & (kSwpShowWindow | kSwpHideWindow))) ShowDisplayForTopLevels();
  uint32_t kind = IsMinimized(window) ? kSizeMinimized : IsMaximized(window) ? kSizeMaximized : kSizeRestored;
  SendMoveAndSize(window, moved, sized, kind);
  return true;
}

// The order passed here has no effect, since kSwpNoZOrder is set.
bool MoveWindow(Window* window, const IntRect& rect, bool repaint) {
  return SetWindowPos(window, ZOrder::Top(), rect.left, rect.top, rect.Width(), rect.Height(),
                      kSwpNoZOrder | kSwpNoActivate | (repaint ? 0u : uint32_t{kSwpNoRedraw}));
}

// Rectangles are stored relative to the parent's client area, and for top-level windows relative
// to the screen. A pointer that is not a live window gives an empty rectangle.
IntRect GetWindowRect(const Window* window) {
  if (!IsWindow(window)) return {};
  IntRect rect = WS::Rect(window);
  if (const Window* parent = window->Parent()) {
    IntPoint origin = ClientToScreen(parent, {0, 0});
    rect = Offset(rect, origin.x, origin.y);
  }
  return rect;
}

IntRect GetClientRect(const Window* window) {
  if (!IsWindow(window)) return {};
  IntRect rect = WS::Rect(window);
  IntRect insets = FrameInsets(window->Style());
  // A frame larger than the window leaves an empty client area: a width of 6 with edges of 4 gives
  // 0, not -2.
  return {0, 0, std::max(0, rect.Width() - insets.left - insets.right),
          std::max(0, rect.Height() - insets.top - insets.bottom)};
}

IntRect ClientRectOnScreen(const Window* window) {
  IntRect client = GetClientRect(window);
  IntPoint origin = ClientToScreen(window, {0, 0});
  return Offset(client, origin.x, origin.y);
}

// Adds the position and the frame of each window on the way up. A child at (10, 10) without a
// frame, in a window at (100, 50) with insets of 4 and 24, has its client origin at (114, 84).
// Null adds nothing, so it stands for the screen.
IntPoint ClientToScreen(const Window* window, IntPoint point) {
  for (const Window* w = window; IsWindow(w); w = w->Parent()) {
    IntRect insets = FrameInsets(w->Style());
    point.x += WS::Rect(w).left + insets.left;
    point.y += WS::Rect(w).top + insets.top;
  }
  return point;
}

IntPoint ScreenToClient(const Window* window, IntPoint point) {
  IntPoint origin = ClientToScreen(window, {0, 0});
  return {point.x - origin.x, point.y - origin.y};
}

// Null on either side means screen coordinates, which is how the parent of a top-level window
// comes out.
IntPoint MapWindowPoint(const Window* from, const Window* to, IntPoint point) {
  IntPoint screen = from ? ClientToScreen(from, point) : point;
  return to ? ScreenToClient(to, screen) : screen;
}

// The result holds widths in the order left, top, right, bottom, not a place. The first edge style
// that matches decides, a caption needs the whole kWsCaption mask, and a minimised window has no
// frame at all.
IntRect FrameInsets(uint32_t style) {
  if (style & kWsMinimize) return {};
  int edge = (style & kWsThickFrame)    ? kThickFrameWidth
             : (style & kWsDialogFrame) ? kDialogFrameWidth
             : (style & kWsBorder)      ? kBorderWidth
                                        : 0;
  int caption = (style & kWsCaption) == kWsCaption ? kCaptionHeight : 0;
  return {edge, edge + caption, edge, edge};
}

// The reverse of GetClientRect. The minimised bit is ignored, so the answer is for the window with
// its frame.
IntRect AdjustWindowRect(const IntRect& client, uint32_t style) {
  IntRect insets = FrameInsets(style & ~kWsMinimize);
  return {client.left - insets.left, client.top - insets.top, client.right + insets.right,
          client.bottom + insets.bottom};
}

// At each level takes the topmost visible window under the point and goes into its children only
// if the point is in its client area. A point on a frame therefore ends the search at that window.
Window* WindowFromPoint(IntPoint screen_point) {
  Window* found = nullptr;
  const std::vector<Window*>* candidates = &WS::Get().top_levels;
  while (candidates) {
    const std::vector<Window*>* next = nullptr;
    for (auto it = candidates->rbegin(); it != candidates->rend(); ++it) {
      Window* w = *it;
      if (!(w->Style() & kWsVisible) || !Contains(GetWindowRect(w), screen_point)) continue;
      found = w;
      if (Contains(ClientRectOnScreen(w), screen_point)) next = &WS::Children(w);
      break;
    }
    candidates = next;
  }
  return found;
}

uint32_t HitTest(const Window* window, IntPoint p) {
  IntRect whole = GetWindowRect(window);
  if (!Contains(whole, p)) return kHtNowhere;
  if (Contains(ClientRectOnScreen(window), p)) return kHtClient;
  if (IsMinimized(window)) return kHtCaption;
  IntRect insets = FrameInsets(window->Style());
  // The top inset is edge plus caption, so the left inset serves as the bare edge. With an edge of
  // 4 and a caption of 20, rows 4 to 23 of the window are caption.
  bool in_caption = (window->Style() & kWsCaption) == kWsCaption && p.y >= whole.top + insets.left &&
                    p.y < whole.top + insets.top && p.x >= whole.left + insets.left && p.x < whole.right - insets.right;
  return in_caption ? kHtCaption : kHtBorder;
}

// The part of a window that shows, in screen coordinates. Starting from its own rectangle, it and
// each ancestor in turn lose what higher siblings cover and are cut to the client area of their
// parent. A window that is not visible gives an empty region.
Region VisibleRegion(const Window* window, bool client_only) {
  if (!IsWindowVisible(window)) return Region();
  Region visible = Region::FromRect(client_only ? ClientRectOnScreen(window) : GetWindowRect(window));
  for (const Window* node = window; node; node = node->Parent()) {
    const Window* parent = node->Parent();
    const auto& siblings = parent ? WS::Children(parent) : WS::Get().top_levels;
    // Top-level windows are always clipped by those above them, child windows only if they carry
    // kWsClipSiblings.
    if (!parent || (node->Style() & kWsClipSiblings)) {
      auto self = std::find(siblings.begin(), siblings.end(), node);
      for (auto above = self + 1; above < siblings.end(); ++above) {
        if ((*above)->Style() & kWsVisible) visible.Subtract(Region::FromRect(GetWindowRect(*above)));
      }
    }
    if (parent) visible.Intersect(Region::FromRect(ClientRectOnScreen(parent)));
  }
  // Without this style the window's region includes the area under its children.
  if (window->Style() & kWsClipChildren) {
    for (const Window* child : WS::Children(window)) {
      if (child->Style() & kWsVisible) visible.Subtract(Region::FromRect(GetWindowRect(child)));
    }
  }
  return visible;
}

Window* SetFocus(Window* window) {
  WS& ws = WS::Get();
  Window* previous = ws.focus;
  // Null is allowed and clears the focus; a pointer to a destroyed window changes nothing.
  if ((window && !IsWindow(window)) || window == previous) return previous;
  // Changed before the messages, so a handler that calls GetFocus sees the new state.
  ws.focus = window;
  if (previous) SendMessage(previous, kWmKillFocus, reinterpret_cast<uintptr_t>(window), 0);
  // The kWmKillFocus handler may have moved the focus elsewhere or destroyed the window; then this
  // message would be out of date.
  if (window && ws.focus == window) SendMessage(window, kWmSetFocus, reinterpret_cast<uintptr_t>(previous), 0);
  return previous;
}

Window* GetFocus() { return WS::Get().focus; }

Window* GetActiveWindow() { return WS::Get().active; }

bool SetForegroundWindow(Window* window) {
  Window* top = TopLevelOf(window);
  if (!IsWindowVisible(top)) return false;
  // Noted at once, without waiting for the display to report its focus.
  WS::Get().display_focused = true;
  ActivateTopLevel(top);
  Display().Raise();
  return true;
}

bool IsApplicationActive() { return WS::Get().application_active; }

// Follows the display gaining or losing the user's focus. Going inactive leaves last_active alone,
// so that coming back activates the same window if it is still visible, or else the lowest visible
// one.
void SetApplicationActive(bool active) {
  WS& ws = WS::Get();
  ws.display_focused = active;
  if (active) {
    if (ws.application_active) return;
    Window* target = IsWindowVisible(ws.last_active) ? ws.last_active : nullptr;
    for (Window* w : ws.top_levels) {
      if (!target && (w->Style() & kWsVisible)) target = w;
    }
    if (target) ActivateTopLevel(target);
    return;
  }
  if (!ws.application_active) return;
  Window* old = ws.active;
  if (old) {
    SendMessage(old, kWmNcActivate, 0, 0);
    SendMessage(old, kWmActivate, kWaInactive, 0);
  }
  // Cleared after the old window has heard of it, but before the others are told, so their
  // handlers already find the application inactive.
  ws.application_active = false;
  ws.active = nullptr;
  for (Window* w : std::vector<Window*>(ws.top_levels)) SendMessage(w, kWmActivateApp, 0, 0);
  SetFocus(nullptr);
}

// Brings the main window in line with the display. The change goes through kWmSysCommand, so the
// window's own procedure can act on it first; a window already in that state is left alone.
void FollowDisplayMinimized(bool minimized) {
  Window* window = MainTopLevelWindow();
  if (!window || IsMinimized(window) == minimized) return;
  SendMessage(window, kWmSysCommand, minimized ? kScMinimize : kScRestore, 0);
}

Window* MainTopLevelWindow() {
  if (Window* active = GetActiveWindow()) return active;
  for (Window* w : WS::Get().top_levels) {
    if (IsWindowVisible(w)) return w;
  }
  return nullptr;
}

Window* SetCapture(Window* window) {
  WS& ws = WS::Get();
  Window* previous = ws.capture;
  // Null does not release the capture; that takes ReleaseCapture. Neither function sends a message
  // to the window that loses it.
  if (!IsWindow(window)) return previous;
  ws.capture = window;
  if (IsDisplayOpen()) Display().CaptureMouse(true);
  return previous;
}

void ReleaseCapture() {
  WS& ws = WS::Get();
  if (!ws.capture) return;
  ws.capture = nullptr;
  if (IsDisplayOpen()) Display().CaptureMouse(false);
}

Window* GetCapture() { return WS::Get().capture; }

// The menu is made on first request and belongs to the window. Reverting deletes it, which ends
// the life of pointers returned earlier; the next request builds a fresh standard menu.
Menu* GetSystemMenu(Window* window, bool revert) {
  if (!IsWindow(window)) return nullptr;
  auto& menu = WS::SystemMenu(window);
  if (revert) {
    menu.reset();
    return nullptr;
  }
  if (!menu) menu = std::make_unique<Menu>(Menu::StandardSystemMenu());
  return menu.get();
}

// Only the pointer is kept, so the menu must outlive its use by the window.
void SetMenu(Window* window, const Menu* menu) {
  if (IsWindow(window)) WS::WindowMenu(window) = menu;
}

const Menu* GetMenu(const Window* window) { return IsWindow(window) ? WS::WindowMenu(window) : nullptr; }

void InvalidateRect(Window* window, const IntRect* client_rect, bool erase) {
  if (!IsWindow(window)) return;
  IntRect client = GetClientRect(window);
  Region area = Region::FromRect(client_rect ? *client_rect : client);
  InvalidateRegion(window, area, erase);
}

// Clips to the client area but not to what shows, so a covered or hidden window can gather an
// update region too. The erase request is one flag for the whole region: asked for once, it holds
// for all of it until the next BeginPaint.
void InvalidateRegion(Window* window, const Region& client_region, bool erase) {
  if (!IsWindow(window)) return;
  Region area = client_region;
  area.Intersect(Region::FromRect(GetClientRect(window)));
  if (area.IsEmpty()) return;
  WS::Update(window).Unite(area);
  if (erase) WS::ErasePending(window) = true;
}

void ValidateRect(Window* window, const IntRect* client_rect) {
  if (!IsWindow(window)) return;
  if (client_rect) {
    WS::Update(window).Subtract(Region::FromRect(*client_rect));
  } else {
    WS::Update(window) = Region();
  }
  if (WS::Update(window).IsEmpty()) WS::ErasePending(window) = false;
  // Only validating the whole window cancels a paint that was requested without an area.
  if (!client_rect) WS::InternalPaint(window) = false;
}

// Records the invalid and valid areas of the window and its children first and paints last, so no
// window paints before the whole tree is marked.
bool RedrawWindow(Window* window, const IntRect* client_rect, uint32_t flags) {
  if (!IsWindow(window)) return false;
  // kRdwNoErase wins when both erase flags are given.
  if (flags & kRdwInvalidate) InvalidateRect(window, client_rect, (flags & kRdwErase) && !(flags & kRdwNoErase));
  if (flags & kRdwInternalPaint) WS::InternalPaint(window) = true;
  if (flags & kRdwValidate) ValidateRect(window, client_rect);
  if (flags & kRdwAllChildren) {
    for (Window* child : std::vector<Window*>(WS::Children(window))) {
      if (!IsWindow(child)) continue;
      if (client_rect) {
        // Shifts the rectangle into the child's coordinates: with the child's client area
        // beginning at x = 30 in the parent, a left edge of 50 becomes 20.
        IntPoint origin = MapWindowPoint(window, child, {client_rect->left, client_rect->top});
        IntRect mapped{origin.x, origin.y, origin.x + client_rect->Width(), origin.y + client_rect->Height()};
        // The children must not paint during the marking; the outermost call does that below,
        // parent first.
        RedrawWindow(child, &mapped, flags & ~kRdwUpdateNow);
      } else {
        RedrawWindow(child, nullptr, flags & ~kRdwUpdateNow);
      }
    }
  }
  if (flags & kRdwUpdateNow) {
    UpdateWindow(window);
    if (flags & kRdwAllChildren) {
      ForEachWindow(WS::Children(window), [](Window* w) { UpdateWindow(w); });
    }
  }
  return true;
}

// Sends kWmPaint directly, so painting is done on return. A window that is not visible keeps its
// update region until it shows.
void UpdateWindow(Window* window) {
  if (!IsWindowVisible(window)) return;
  if (!WS::Update(window).IsEmpty() || WS::InternalPaint(window)) SendMessage(window, kWmPaint);
}

bool GetUpdateRect(const Window* window, IntRect* client_rect) {
  if (!IsWindow(window) || WS::Update(window).IsEmpty()) {
    if (client_rect) *client_rect = {};
    return false;
  }
  if (client_rect) *client_rect = WS::Update(window).Bounds();
  return true;
}

// The first match in the walk wins, so parents are painted before their children and lower
// siblings before higher ones.
Window* FindWindowToPaint() {
  Window* found = nullptr;
  ForEachWindow(WS::Get().top_levels, [&](Window* w) {
    if (!found && IsWindowVisible(w) && (!WS::Update(w).IsEmpty() || WS::InternalPaint(w))) found = w;
  });
  return found;
}

PaintInfo BeginPaint(Window* window) {
  PaintInfo paint;
  if (!IsWindow(window)) return paint;
  paint.region = WS::Update(window);
  paint.rect = paint.region.Bounds();
  const bool erase = WS::ErasePending(window);
  // Emptied before the erase message goes out, so whatever the handler invalidates stays pending
  // for the next paint and is not lost.
  WS::Update(window) = Region();
  WS::ErasePending(window) = false;
  WS::InternalPaint(window) = false;
  if (erase) paint.erased = SendMessage(window, kWmEraseBackground) != 0;
  return paint;
}

// Cuts the area to the visible part, so windows lying on top are not drawn over.
void FillClientArea(const Window* window, const Region& client_area, uint8_t index) {
  Region area = client_area;
  IntPoint origin = ClientToScreen(window, {0, 0});
  area.Offset(origin.x, origin.y);
  area.Intersect(VisibleRegion(window, true));
  TheScreen().Fill(area, index);
}

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!IsWindow(window)) return 0;
  switch (message) {
    // Takes the update region though nothing is drawn; otherwise FindWindowToPaint would keep
    // returning this window.
    case kWmPaint: BeginPaint(window); return 0;
    case kWmClose: DestroyWindow(window); return 0;
    case kWmQueryEndSession: return 1;
    case kWmNcActivate: return 1;
    case kWmActivate:
      if ((wparam & 0xFFFF) != kWaInactive && !IsMinimized(window)) SetFocus(window);
      return 0;
    case kWmMouseActivate:
      if (Window* parent = window->Parent()) {
        // The parent is asked first, and its answer stands unless it is 0.
        if (intptr_t result = SendMessage(parent, message, wparam, lparam)) return result;
      }
      return kMaActivate;
    case kWmSetCursor:
      if (Window* parent = window->Parent()) return SendMessage(parent, message, wparam, lparam);
      return 0;
    case kWmSysChar: SendMessage(window, kWmSysCommand, kScKeyMenu, static_cast<intptr_t>(wparam)); return 0;
    case kWmSysKeyDown:
      // The close request goes to the top-level window, even when a child has the focus.
      if (wparam == kVkF4 && (lparam & kKeyAltDown)) SendMessage(TopLevelOf(window), kWmSysCommand, kScClose, 0);
      return 0;
    case kWmSysCommand:
      // The low four bits are not part of the command: 0xF123 is handled as 0xF120.
      switch (wparam & 0xFFF0) {
        case kScClose: SendMessage(window, kWmClose); break;
        case kScMinimize: ShowWindow(window, kSwMinimize); break;
        case kScMaximize: ShowWindow(window, kSwShowMaximized); break;
        case kScRestore: ShowWindow(window, kSwRestore); break;
        default: break;  // no interactive moving, sizing or menus
      }
      return 0;
    default: return 0;
  }
}

// Runs the handler before returning; a window no longer live gives 0. The depth counter spans
// nested messages and keeps CollectDestroyedWindows from freeing a window whose handler is still
// running. Callers must ask IsWindow again before relying on the window afterwards.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!IsWindow(window)) return 0;
  WS& ws = WS::Get();
  ++ws.handler_depth;
  intptr_t result = window->Class().procedure(window, message, wparam, lparam);
  --ws.handler_depth;
  return result;
}

// Windows go first, while the classes are still registered, and get their kWmDestroy as usual.
// Memory is then freed whatever the handler depth was, so this must not be called from inside a
// handler.
void ResetWindowSystem() {
  WS& ws = WS::Get();
  for (Window* w : std::vector<Window*>(ws.top_levels)) DestroyWindow(w);
  ws.classes.clear();
  ws.focus = ws.capture = ws.active = ws.last_active = nullptr;
  ws.display_focused = true;
  ws.application_active = false;
  ws.handler_depth = 0;
  ws.destroyed.clear();
}

void CollectDestroyedWindows() {
  WS& ws = WS::Get();
  // Does nothing inside a handler, so it has to be called from outside message handling for the
  // memory to be freed.
  if (ws.handler_depth == 0) ws.destroyed.clear();
}

}  // namespace host
