#pragma once
// A keyboard for tests of the real display under Xvfb: presses keys in a
// program's window through the X server, as a player's keyboard would, after
// giving spare key codes the key symbols the server's own map lacks (dead
// keys). It finds the windows of other processes too, by the process id that
// SDL records on them. Kept apart from the program's headers, whose names
// clash with X11's.
#include <sys/types.h>

#include <memory>

struct SDL_Window;

class X11Keyboard {
 public:
  // On the display named (DISPLAY when null).
  explicit X11Keyboard(const char* display_name = nullptr);
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // False without a display.
  bool Connected() const;
  // Makes sure a key gives the key symbol named (X's names: "a", "dead_tilde",
  // "Return"); false when no spare key code is left. Done before the program's
  // window opens, so that its keyboard map already holds the key.
  bool Provide(const char* keysym_name);
  // Presses and releases the key of the symbol in the SDL window; false when
  // the window or the key cannot be found.
  bool Press(SDL_Window* window, const char* keysym_name);
  // The same in an X window, with the modifier state given (X's masks; 0:
  // none held, NumLock off).
  bool PressIn(unsigned long window, const char* keysym_name, unsigned int state = 0);

  // The top-level window of the process, or 0 while it has none.
  unsigned long WindowOf(pid_t pid);
  // Whether the window shows on the screen (mapped, as are its parents).
  bool IsShown(unsigned long window);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};
