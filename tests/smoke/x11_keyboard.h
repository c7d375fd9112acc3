#pragma once
// A keyboard for tests of the real display under Xvfb: presses keys in SDL's
// window through the X server, as a player's keyboard would, after giving
// spare key codes the key symbols the server's own map lacks (dead keys).
// Kept apart from the program's headers, whose names clash with X11's.
#include <memory>

struct SDL_Window;

class X11Keyboard {
 public:
  X11Keyboard();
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

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};
