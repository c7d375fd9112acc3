/*
 * Finds a program's window on an X display by its process id, tells whether it is visible, and
 * sends it key presses over a connection separate from the program's own. The window search and
 * the visibility check run with X errors ignored, because windows may vanish meanwhile. A keysym
 * the keyboard lacks must be given a key by Provide before Press or PressIn can send it. Without a
 * connection, calls fail with false or 0.
 */
#include "tests/smoke/x11_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window, or one below it, that carries the process id.
Window FindWindowOf(Display* display, Window window, pid_t pid, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // One 32-bit item is asked for. A window without the property still gives Success, with a count
  // of 0, so the count is checked before the value is used.
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &value) ==
          Success &&
      value) {
    // Xlib hands format 32 data back as an array of long, even where a long has 64 bits, hence the
    // cast.
    const bool ours = count == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid;
    XFree(value);
    if (ours) return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  // A window that went meanwhile gives 0, and the caller goes on with its next child.
  if (!XQueryTree(display, window, &root, &parent, &children, &child_count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < child_count && !found; ++i) found = FindWindowOf(display, children[i], pid, pid_atom);
  if (children) XFree(children);
  return found;
}

// Windows come and go while they are looked at: an error about one that went
// is no failure of the search.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's default handler ends the process on an error. The handler is one for the whole process,
// so while this object lives, errors of other connections are ignored too.
class ErrorsIgnored {
 public:
  explicit ErrorsIgnored(Display* display) : display_(display), previous_(XSetErrorHandler(IgnoreError)) {}
  ~ErrorsIgnored() {
    // Errors arrive later than their requests; waiting for them here lets IgnoreError take them
    // before the previous handler is back.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorsIgnored(const ErrorsIgnored&) = delete;
  ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

 private:
  Display* display_;
  XErrorHandler previous_;
};

}  // namespace

struct X11Keyboard::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

X11Keyboard::X11Keyboard(const char* display_name) : connection_(std::make_unique<Connection>()) {
  // A null name makes Xlib use DISPLAY. A failed open leaves null, which Connected reports.
  connection_->display = XOpenDisplay(display_name);
}

X11Keyboard::~X11Keyboard() = default;

bool X11Keyboard::Connected() const { return connection_->display != nullptr; }

bool X11Keyboard::Provide(const char* keysym_name) {
  Display* display = connection_->display;
  const KeySym symbol = XStringToKeysym(keysym_name);
  if (!display || symbol == NoSymbol) return false;
  if (XKeysymToKeycode(display, symbol) != 0) return true;
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (!map) return false;
  int spare = 0;
  // Searches from the top for a keycode with no symbol in any column. With codes 8 to 255 and 7
  // columns, code 255 starts at index 247 * 7 = 1729. X keycodes start at 8 or above, so 0 can
  // mean none found.
  for (int code = last; code >= first && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) empty = empty && map[(code - first) * per_code + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (!spare) return false;
  KeySym symbols[] = {symbol};
  XChangeKeyboardMapping(display, spare, 1, symbols, 1);
  // Returns once the server has made the change, which holds for all its clients.
  XSync(display, False);
  return true;
}

bool X11Keyboard::Press(SDL_Window* window, const char* keysym_name) {
  SDL_SysWMinfo info;
  // SDL needs the version filled in before the call, and the x11 part of the union is valid only
  // for that subsystem.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return PressIn(info.info.x11.window, keysym_name);
}

// True means the events were sent, not that the program took them. The state is only what the
// events claim; no modifier is really held.
bool X11Keyboard::PressIn(unsigned long window, const char* keysym_name, unsigned int state) {
  Display* display = connection_->display;
  if (!display || !window) return false;
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym_name));
  if (code == 0) return false;
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.same_screen = True;
  key.keycode = code;
  key.state = state;
  for (const int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&key));
  }
  // Nothing here waits for a reply, so without the flush the events could stay in Xlib's buffer.
  XFlush(display);
  return true;
}

unsigned long X11Keyboard::WindowOf(pid_t pid) {
  Display* display = connection_->display;
  if (!display) return 0;
  ErrorsIgnored errors(display);
  return FindWindowOf(display, DefaultRootWindow(display), pid, XInternAtom(display, "_NET_WM_PID", False));
}

bool X11Keyboard::IsShown(unsigned long window) {
  Display* display = connection_->display;
  // WindowOf gives 0 until the window exists, so a caller can poll the two together.
  if (!display || !window) return false;
  ErrorsIgnored errors(display);
  XWindowAttributes attributes;
  // IsViewable needs the window's ancestors to be mapped as well as the window itself.
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}
