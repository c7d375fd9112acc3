#pragma once
// The X11 window under an SDL window, for what plain Xlib does with fewer
// system calls than SDL: waiting for input on the connection itself, and
// sending pictures from memory the server shares, without waiting for it to
// answer. Kept apart because X11's headers define names that clash with ours.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct SDL_Rect;
struct SDL_SysWMmsg;
struct SDL_Window;

namespace host {

class X11Window {
 public:
  X11Window();
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // False (and nothing attached) when SDL's window is not an X11 window.
  // `on_lost` runs once when the connection to the server is lost (the server
  // ended or the connection broke), from inside the call that found it, in
  // place of Xlib's exit; from then on nothing more goes to the server.
  bool Attach(SDL_Window* window, std::function<void()> on_lost);
  // Lets go of the window; after a lost connection without a word to the server.
  void Detach();
  bool ConnectionLost() const;
  // The display's name (":0"), for messages.
  std::string DisplayName() const;
  // The connection's descriptor, or -1 when nothing is attached.
  int ConnectionDescriptor() const;
  // Whether events wait to be taken: read already, or readable on the
  // connection now (one read that does not wait).
  bool HasEvents();
  // Whether the window takes pictures of 32-bit pixels 0x00RRGGBB.
  bool TakesXrgb() const;

  // A picture of `width` by `height` such pixels, rows `width` apart, that
  // Put sends to the window; it replaces the last one. Null when the window
  // takes no such pictures or no memory is left.
  uint32_t* MakePicture(int width, int height);
  // Sends `areas` of the picture to the same places of the window.
  void Put(std::span<const SDL_Rect> areas);
  // Whether the picture may be written again: the server has read what Put
  // sent. Looks at what came from the server without waiting, unless the
  // server has not answered for long.
  bool PictureIsFree();
  // Whether the server may still be reading what Put sent, as last seen.
  bool PictureMayBeRead() const;

  // The window's input method (dead keys and compose sequences, or an input
  // server), opened when typing starts rather than with the window: X's
  // locale modifiers and the user's locale choose it, as SDL would. False
  // when none can be opened.
  bool OpenInputMethod();
  bool HasInputMethod() const;
  // Whether the window system's event is a key press.
  static bool IsKeyPress(const SDL_SysWMmsg& message);
  // Gives the event to the input method, which takes the keys of a sequence
  // it composes; false when it did not take it.
  bool FilterWithInputMethod(const SDL_SysWMmsg& message);
  // The text (UTF-8) that the input method made of a sequence it finished,
  // which it hands back as a key event of its own; empty for other events.
  std::string ComposedText(const SDL_SysWMmsg& message);

 private:
  struct Connection;
  struct Picture;
  std::unique_ptr<Connection> connection_;
};

}  // namespace host
