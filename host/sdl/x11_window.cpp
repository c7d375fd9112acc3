#include "host/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <bit>
#include <chrono>
#include <clocale>
#include <string>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#endif

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// How long the server may take to read a picture before a round trip makes sure.
constexpr auto kPictureReadLimit = std::chrono::milliseconds(100);

// Notes X errors while a request that may fail is tried.
bool x_error_seen = false;
int NoteError(Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// The connection whose loss is ours to handle. Xlib's own handling of a lost
// connection prints its message and exits at once, in the middle of whatever
// the program was doing, and the exit handlers that then run wait for the
// dead server for ever. Ours notes the loss and lets the call return: Xlib
// marks the connection broken, and each later call on it returns at once.
struct LostConnectionWatch {
  Display* display = nullptr;
  bool* lost = nullptr;
  std::function<void()> on_lost;
  XIOErrorHandler xlib_handler = nullptr;
};

LostConnectionWatch& Watch() {
  static LostConnectionWatch watch;
  return watch;
}

int OnConnectionError(Display* display) {
  LostConnectionWatch& watch = Watch();
  if (display != watch.display || !watch.lost) return watch.xlib_handler ? watch.xlib_handler(display) : 0;
  if (!*watch.lost) {
    *watch.lost = true;
    if (watch.on_lost) watch.on_lost();
  }
  return 0;
}

// In place of Xlib's exit after the handler above.
void AfterConnectionError(Display*, void*) {}

}  // namespace

// A picture in memory shared with the server when it can (a local server with
// shared memory), else in our own memory, sent through the connection.
struct X11Window::Picture {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool shared = false;
  bool server_gone = false;  // the memory is left to go with the process
  std::vector<uint32_t> own_pixels;

  ~Picture() {
    if (shared) {
      if (!server_gone) {
        XShmDetach(display, &segment);
        XSync(display, False);  // the server lets go of the memory before it goes
      }
      shmdt(segment.shmaddr);
    }
    if (image) {
      image->data = nullptr;  // the memory is not Xlib's
      XDestroyImage(image);
    }
  }

  // Memory the server reads itself: attached, then marked for removal so that it goes with the last user.
  bool Share(size_t bytes) {
    if (!XShmQueryExtension(display)) return false;
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = True;
    bool attached = segment.shmaddr != reinterpret_cast<char*>(-1);
#if defined(MADV_POPULATE_WRITE)
    // The pages are made in one call rather than one fault at a time as the
    // first picture is written (which, in a virtual machine, is most of the
    // first frame's time); a kernel without the call leaves them to the faults.
    if (attached) madvise(segment.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif
    if (attached) {
      XSync(display, False);
      x_error_seen = false;
      XErrorHandler previous = XSetErrorHandler(NoteError);
      attached = XShmAttach(display, &segment) != 0;
      XSync(display, False);  // a server that cannot reach the memory says so now
      XSetErrorHandler(previous);
      attached = attached && !x_error_seen;
      if (!attached) shmdt(segment.shmaddr);
    }
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return attached;
  }
};

struct X11Window::Connection {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool takes_xrgb = false;
  std::unique_ptr<Picture> picture;
  int completion_type = -1;    // the type of the server's note that it read a picture
  unsigned long last_put = 0;  // the request that sent the picture last
  bool put_unread = false;     // the server may still read the picture
  std::chrono::steady_clock::time_point put_time;
  XIM input_method = nullptr;
  XIC input_context = nullptr;
  bool lost = false;  // the connection to the server is gone

  // Whether the server is known to have read the picture, as far as what came from it says.
  bool NoteRead() {
    if (put_unread && static_cast<long>(LastKnownRequestProcessed(display) - last_put) >= 0) put_unread = false;
    return !put_unread;
  }

  ~Connection() {
    if (LostConnectionWatch& watch = Watch(); watch.lost == &lost) {
      watch.lost = nullptr;
      watch.on_lost = nullptr;
    }
    if (picture) picture->server_gone = lost;
    picture.reset();
    if (lost) return;  // what the server held went with it
    if (gc) XFreeGC(display, gc);
    if (input_context) XDestroyIC(input_context);
    if (input_method) XCloseIM(input_method);
  }

  // Whether the window's visual takes 0x00RRGGBB in 32 bits as it is.
  bool CheckVisual() {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual) return false;
    visual = attributes.visual;
    depth = attributes.depth;
    // SDL gives a window of a DirectColor visual a straight colour map, so
    // its pixels mean what they mean on TrueColor.
    if ((visual->c_class != TrueColor && visual->c_class != DirectColor) || (depth != 24 && depth != 32) ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
      return false;
    }
    // Depth 24 may still be stored in 24 bits a pixel.
    XImage* trial = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    const bool fits = trial && trial->bits_per_pixel == 32;
    if (trial) XDestroyImage(trial);
    return fits;
  }
};

X11Window::X11Window() = default;

X11Window::~X11Window() { Detach(); }

bool X11Window::Attach(SDL_Window* window, std::function<void()> on_lost) {
  Detach();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  connection_ = std::make_unique<Connection>();
  connection_->display = info.info.x11.display;
  connection_->window = info.info.x11.window;
  LostConnectionWatch& watch = Watch();
  if (!watch.xlib_handler) watch.xlib_handler = XSetIOErrorHandler(OnConnectionError);
  watch.display = connection_->display;
  watch.lost = &connection_->lost;
  watch.on_lost = std::move(on_lost);
  XSetIOErrorExitHandler(connection_->display, AfterConnectionError, nullptr);
  if (connection_->CheckVisual()) connection_->gc = XCreateGC(connection_->display, connection_->window, 0, nullptr);
  connection_->takes_xrgb = connection_->gc != nullptr;
  return true;
}

void X11Window::Detach() { connection_.reset(); }

bool X11Window::ConnectionLost() const { return connection_ && connection_->lost; }

std::string X11Window::DisplayName() const {
  const char* name = connection_ ? DisplayString(connection_->display) : nullptr;
  return name ? name : "";
}

int X11Window::ConnectionDescriptor() const { return connection_ ? ConnectionNumber(connection_->display) : -1; }

bool X11Window::HasEvents() {
  if (!connection_ || connection_->lost) return false;
  Display* display = connection_->display;
  int queued = XEventsQueued(display, QueuedAfterReading);
  // The server's notes that it read a picture are for us alone: SDL is not
  // woken for them. (Peeking at a queue that holds events reads nothing.)
  XEvent head;
  while (queued > 0) {
    XPeekEvent(display, &head);
    if (head.type != connection_->completion_type) break;
    XNextEvent(display, &head);
    --queued;
  }
  connection_->NoteRead();
  return queued > 0;
}

bool X11Window::TakesXrgb() const { return connection_ && connection_->takes_xrgb && !connection_->lost; }

uint32_t* X11Window::MakePicture(int width, int height) {
  if (!TakesXrgb() || width <= 0 || height <= 0) return nullptr;
  Connection& c = *connection_;
  c.picture.reset();
  c.put_unread = false;
  auto picture = std::make_unique<Picture>();
  picture->display = c.display;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  char* pixels = nullptr;
  if (picture->Share(bytes)) {
    picture->shared = true;
    c.completion_type = XShmGetEventBase(c.display) + ShmCompletion;
    pixels = picture->segment.shmaddr;
    picture->image = XShmCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, pixels,
                                     &picture->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  } else {
    picture->own_pixels.resize(bytes / 4);
    pixels = reinterpret_cast<char*>(picture->own_pixels.data());
    picture->image = XCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0, pixels,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
  }
  if (!picture->image || picture->image->bytes_per_line != width * 4) {
    c.takes_xrgb = false;  // SDL's surface of the window serves instead
    return nullptr;
  }
  // The pixels are in this machine's byte order; Xlib turns them round for a server of the other.
  picture->image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  c.picture = std::move(picture);
  return reinterpret_cast<uint32_t*>(pixels);
}

void X11Window::Put(std::span<const SDL_Rect> areas) {
  if (!connection_ || connection_->lost || !connection_->picture || areas.empty()) return;
  Connection& c = *connection_;
  Picture& picture = *c.picture;
  for (size_t i = 0; i < areas.size(); ++i) {
    const SDL_Rect& area = areas[i];
    const auto width = static_cast<unsigned>(area.w), height = static_cast<unsigned>(area.h);
    if (picture.shared) {
      // The last part asks the server to say when it is done, which moves
      // the request it is known to have read past this one.
      const Bool say_done = i + 1 == areas.size() ? True : False;
      XShmPutImage(c.display, c.window, c.gc, picture.image, area.x, area.y, area.x, area.y, width, height, say_done);
    } else {
      XPutImage(c.display, c.window, c.gc, picture.image, area.x, area.y, area.x, area.y, width, height);
    }
  }
  if (picture.shared) {
    c.last_put = NextRequest(c.display) - 1;
    c.put_unread = true;
    c.put_time = std::chrono::steady_clock::now();
  }
  XFlush(c.display);
}

bool X11Window::PictureIsFree() {
  if (!connection_ || !connection_->put_unread || connection_->lost) return true;
  Connection& c = *connection_;
  if (!c.NoteRead()) XEventsQueued(c.display, QueuedAfterReading);
  if (!c.NoteRead() && std::chrono::steady_clock::now() - c.put_time >= kPictureReadLimit) XSync(c.display, False);
  return c.NoteRead();
}

bool X11Window::PictureMayBeRead() const { return connection_ && connection_->put_unread; }

bool X11Window::OpenInputMethod() {
  if (!connection_ || connection_->lost) return false;
  Connection& c = *connection_;
  if (c.input_context) return true;
  // The method follows the user's locale and XMODIFIERS; the program's own
  // locale and modifiers are put back at once.
  const char* current_locale = std::setlocale(LC_ALL, nullptr);
  const std::string program_locale = current_locale ? current_locale : "C";
  const char* current_modifiers = XSetLocaleModifiers(nullptr);
  const std::string program_modifiers = current_modifiers ? current_modifiers : "";
  std::setlocale(LC_ALL, "");
  XSetLocaleModifiers("");
  c.input_method = XOpenIM(c.display, nullptr, nullptr, nullptr);
  std::setlocale(LC_ALL, program_locale.c_str());
  XSetLocaleModifiers(program_modifiers.c_str());
  if (!c.input_method) return false;
  c.input_context = XCreateIC(c.input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                              c.window, XNFocusWindow, c.window, nullptr);
  if (!c.input_context) {
    XCloseIM(c.input_method);
    c.input_method = nullptr;
    return false;
  }
  // The window also reports the events the method needs beside keys.
  long method_events = 0;
  XWindowAttributes attributes;
  if (!XGetICValues(c.input_context, XNFilterEvents, &method_events, nullptr) && method_events &&
      XGetWindowAttributes(c.display, c.window, &attributes)) {
    XSelectInput(c.display, c.window, attributes.your_event_mask | method_events);
  }
  XSetICFocus(c.input_context);
  return true;
}

bool X11Window::HasInputMethod() const { return connection_ && connection_->input_context; }

bool X11Window::IsKeyPress(const SDL_SysWMmsg& message) {
  return message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == KeyPress;
}

bool X11Window::FilterWithInputMethod(const SDL_SysWMmsg& message) {
  if (!HasInputMethod() || message.subsystem != SDL_SYSWM_X11) return false;
  XEvent event = message.msg.x11.event;
  return XFilterEvent(&event, None) == True;
}

std::string X11Window::ComposedText(const SDL_SysWMmsg& message) {
  // A finished sequence comes back as a key press without a key.
  if (!IsKeyPress(message) || message.msg.x11.event.xkey.keycode != 0 || !HasInputMethod()) return {};
  XKeyPressedEvent key = message.msg.x11.event.xkey;
  std::string text(64, '\0');
  KeySym symbol = NoSymbol;
  Status status = 0;
  int length =
      Xutf8LookupString(connection_->input_context, &key, text.data(), static_cast<int>(text.size()), &symbol, &status);
  if (status == XBufferOverflow && length > 0) {
    text.assign(static_cast<size_t>(length), '\0');
    length = Xutf8LookupString(connection_->input_context, &key, text.data(), length, &symbol, &status);
  }
  if ((status != XLookupChars && status != XLookupBoth) || length <= 0) return {};
  text.resize(static_cast<size_t>(length));
  return text;
}

#else  // SDL without X11: nothing to attach to

struct X11Window::Connection {};
X11Window::X11Window() = default;
X11Window::~X11Window() = default;
bool X11Window::Attach(SDL_Window*, std::function<void()>) { return false; }
void X11Window::Detach() {}
bool X11Window::ConnectionLost() const { return false; }
std::string X11Window::DisplayName() const { return {}; }
int X11Window::ConnectionDescriptor() const { return -1; }
bool X11Window::HasEvents() { return false; }
bool X11Window::TakesXrgb() const { return false; }
uint32_t* X11Window::MakePicture(int, int) { return nullptr; }
void X11Window::Put(std::span<const SDL_Rect>) {}
bool X11Window::PictureIsFree() { return true; }
bool X11Window::PictureMayBeRead() const { return false; }
bool X11Window::OpenInputMethod() { return false; }
bool X11Window::HasInputMethod() const { return false; }
bool X11Window::IsKeyPress(const SDL_SysWMmsg&) { return false; }
bool X11Window::FilterWithInputMethod(const SDL_SysWMmsg&) { return false; }
std::string X11Window::ComposedText(const SDL_SysWMmsg&) { return {}; }

#endif

}  // namespace host
