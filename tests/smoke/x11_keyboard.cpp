#include "tests/smoke/x11_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

struct X11Keyboard::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

X11Keyboard::X11Keyboard() : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(nullptr);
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
  for (int code = last; code >= first && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) empty = empty && map[(code - first) * per_code + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (!spare) return false;
  KeySym symbols[] = {symbol};
  XChangeKeyboardMapping(display, spare, 1, symbols, 1);
  XSync(display, False);
  return true;
}

bool X11Keyboard::Press(SDL_Window* window, const char* keysym_name) {
  Display* display = connection_->display;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!display || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym_name));
  if (code == 0) return false;
  XKeyEvent key{};
  key.display = display;
  key.window = info.info.x11.window;
  key.root = DefaultRootWindow(display);
  key.same_screen = True;
  key.keycode = code;
  for (const int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XSendEvent(display, key.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&key));
  }
  XFlush(display);
  return true;
}
