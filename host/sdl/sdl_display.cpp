#include "host/sdl/sdl_display.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/cursor.h"
#include "host/input_events.h"
#include "host/scaled_picture.h"
#include "host/sdl/sdl_cursor.h"
#include "host/sdl/sdl_message_box.h"
#include "host/sdl/sdl_start.h"
#include "host/sdl/x11_window.h"
#include "host/shown_screen.h"
#include "host/startup_steps.h"
#include "host/text_encoding.h"
#include "host/user_output.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace host {
namespace {

// How long a wait for input lasts at most when it was asked to block, or when
// it cannot watch the wake counter, so that signals and pump tasks are served.
constexpr int kWaitSliceMilliseconds = 20;

// Whether the machine has a graphics device this user may use (a DRM node):
// without one GL can only render in software, which is slow to start and
// heavy, while SDL's plain window surface is written straight to the window.
bool HasGraphicsDevice() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("renderD") && !name.starts_with("card")) continue;
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

// SDL's drivers that show nothing: SDL falls back to them when no screen can
// be reached, so they serve only a run that asked for one by name.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// Why SDL found no screen: the displays the environment names could not be
// reached, or it names none.
std::string NoScreenReason() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* display = std::getenv(variable);
    if (!display || !*display) continue;
    named += (named.empty() ? "" : " nor ") + std::string(display) + " (" + variable + ")";
  }
  const std::string what = named.empty() ? "no screen can be reached (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                                         : "the display " + named + " cannot be reached";
  return what + "; SDL_VIDEODRIVER=offscreen runs without one";
}

bool WasAskedFor(std::string_view driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  std::string_view list = asked ? asked : "";
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string name(list.substr(0, comma));
    if (name.size() == driver.size() && strncasecmp(name.c_str(), driver.data(), driver.size()) == 0) return true;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

// SDL's video start opens X's input method, which for the usual local
// method reads and compiles the locale's whole compose table (half a megabyte
// of text) before any window can show. While it lives, the start is given an
// input method name that no server answers to, so that SDL opens none; the
// display opens the user's own at the first key press. Input methods that SDL
// reaches through D-Bus (named in XMODIFIERS) keep SDL's usual start.
class DeferredInputMethod {
 public:
  DeferredInputMethod() {
    if (const char* modifiers = std::getenv(kVariable)) saved_ = modifiers;
    deferred_ =
        !saved_ || (saved_->find("@im=ibus") == std::string::npos && saved_->find("@im=fcitx") == std::string::npos);
    if (deferred_) setenv(kVariable, "@im=tamsel-at-first-key", 1);
  }
  ~DeferredInputMethod() {
    if (!deferred_) return;
    if (saved_) {
      setenv(kVariable, saved_->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }
  DeferredInputMethod(const DeferredInputMethod&) = delete;
  DeferredInputMethod& operator=(const DeferredInputMethod&) = delete;

  bool Deferred() const { return deferred_; }

 private:
  static constexpr char kVariable[] = "XMODIFIERS";
  std::optional<std::string> saved_;
  bool deferred_ = false;
};

struct KeyInfo {
  uint32_t virtual_key = 0;
  bool extended = false;
};

// The key that a keypad key is with NumLock off: the arrow block's keys
// (outside that block, so not extended), and Clear for the middle one.
KeyInfo KeypadNavigationKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_KP_0: return {kVkInsert};
    case SDLK_KP_1: return {kVkEnd};
    case SDLK_KP_2: return {kVkDown};
    case SDLK_KP_3: return {kVkNext};
    case SDLK_KP_4: return {kVkLeft};
    case SDLK_KP_5: return {kVkClear};
    case SDLK_KP_6: return {kVkRight};
    case SDLK_KP_7: return {kVkHome};
    case SDLK_KP_8: return {kVkUp};
    case SDLK_KP_9: return {kVkPrior};
    case SDLK_KP_PERIOD: return {kVkDelete};
    default: return {};
  }
}

// The virtual key of a key: letters, digits and named keys by what the key
// means in the user's layout, punctuation by where the key lies; the keypad's
// digits as NumLock makes them.
KeyInfo VirtualKeyOf(const SDL_Keysym& key) {
  const SDL_Keycode code = key.sym;
  if ((key.mod & KMOD_NUM) == 0) {
    if (const KeyInfo navigation = KeypadNavigationKey(code); navigation.virtual_key != 0) return navigation;
  }
  if (code >= SDLK_a && code <= SDLK_z) return {static_cast<uint32_t>(kVkA + (code - SDLK_a))};
  if (code >= SDLK_0 && code <= SDLK_9) return {static_cast<uint32_t>(kVk0 + (code - SDLK_0))};
  if (code >= SDLK_F1 && code <= SDLK_F12) return {static_cast<uint32_t>(kVkF1 + (code - SDLK_F1))};
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return {static_cast<uint32_t>(kVkNumpad0 + 1 + (code - SDLK_KP_1))};
  switch (code) {
    case SDLK_BACKSPACE: return {kVkBack};
    case SDLK_TAB: return {kVkTab};
    case SDLK_RETURN: return {kVkReturn};
    case SDLK_KP_ENTER: return {kVkReturn, true};
    case SDLK_ESCAPE: return {kVkEscape};
    case SDLK_SPACE: return {kVkSpace};
    case SDLK_PAUSE: return {kVkPause};
    case SDLK_PAGEUP: return {kVkPrior, true};
    case SDLK_PAGEDOWN: return {kVkNext, true};
    case SDLK_END: return {kVkEnd, true};
    case SDLK_HOME: return {kVkHome, true};
    case SDLK_LEFT: return {kVkLeft, true};
    case SDLK_UP: return {kVkUp, true};
    case SDLK_RIGHT: return {kVkRight, true};
    case SDLK_DOWN: return {kVkDown, true};
    case SDLK_INSERT: return {kVkInsert, true};
    case SDLK_DELETE: return {kVkDelete, true};
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return {kVkShift};
    case SDLK_LCTRL: return {kVkControl};
    case SDLK_RCTRL: return {kVkControl, true};
    case SDLK_LALT: return {kVkMenu};
    case SDLK_RALT: return {kVkMenu, true};
    case SDLK_CAPSLOCK: return {kVkCapital};
    case SDLK_NUMLOCKCLEAR: return {kVkNumLock};
    case SDLK_SCROLLLOCK: return {kVkScroll};
    case SDLK_KP_0: return {kVkNumpad0};
    case SDLK_KP_MULTIPLY: return {kVkMultiply};
    case SDLK_KP_PLUS: return {kVkAdd};
    case SDLK_KP_MINUS: return {kVkSubtract};
    case SDLK_KP_PERIOD: return {kVkDecimal};
    case SDLK_KP_DIVIDE: return {kVkDivide, true};
    default: break;
  }
  switch (key.scancode) {
    case SDL_SCANCODE_SEMICOLON: return {0xBA};
    case SDL_SCANCODE_EQUALS: return {0xBB};
    case SDL_SCANCODE_COMMA: return {0xBC};
    case SDL_SCANCODE_MINUS: return {0xBD};
    case SDL_SCANCODE_PERIOD: return {0xBE};
    case SDL_SCANCODE_SLASH: return {0xBF};
    case SDL_SCANCODE_GRAVE: return {0xC0};
    case SDL_SCANCODE_LEFTBRACKET: return {0xDB};
    case SDL_SCANCODE_BACKSLASH: return {0xDC};
    case SDL_SCANCODE_RIGHTBRACKET: return {0xDD};
    case SDL_SCANCODE_APOSTROPHE: return {0xDE};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0xE2};
    case SDL_SCANCODE_INTERNATIONAL1: return {0xC1};  // the extra slash key of Brazilian keyboards
    default: return {};
  }
}

// The characters of SDL's text, in Mac Roman; characters Mac Roman lacks are dropped.
std::string TypedText(const char* utf8) {
  std::string text = Utf8ToMacRoman(utf8, '\0');
  std::erase(text, '\0');
  return text;
}

class SdlDisplay : public DisplayBackend {
 public:
  ~SdlDisplay() override { Close(); }

  bool Open(std::string& reason) override {
    // SDL's video cannot start again on a display whose server went away.
    if (lost_) return Fail(reason, "the connection to the display was lost");
    {
      std::lock_guard lock(SdlStartLock());
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      // A hint, so that SDL_FRAMEBUFFER_ACCELERATION in the environment still chooses.
      if (!HasGraphicsDevice()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      // The drivers SDL tries on its way say why they could not connect; the
      // user gets one line from us.
      QuietLibraryOutput quiet;
      DeferredInputMethod input_method;
      video_started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      input_method_deferred_ = input_method.Deferred();
    }
    if (!video_started_) return Fail(reason, SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && ShowsNothing(driver) && !WasAskedFor(driver)) return Fail(reason, NoScreenReason());
    // The program's window covers the screen as a borderless window of the
    // screen's size, as the game's popup window did; full screen proper is
    // kept for the exclusive display (and would make a start without a
    // window manager wait for one to answer).
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Screen::kWidth, Screen::kHeight};
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (!IsWindowedRequested() && SDL_GetDisplayBounds(0, &place) == 0) {
      flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    }
    window_ = SDL_CreateWindow("", place.x, place.y, place.w, place.h, flags);
    if (!window_) return Fail(reason, SDL_GetError());
    wake_event_ = SDL_RegisterEvents(1);
    if (x11_.Attach(window_, [this] { OnConnectionLost(); })) connection_fd_ = x11_.ConnectionDescriptor();
    if (connection_fd_ >= 0) {
      wake_fd_ = WakeDescriptor();
      if (wake_fd_ < 0) connection_fd_ = -1;  // SDL's own wait and wake serve
    }
    SDL_StartTextInput();
    // The window system's own events tell the first key press, and carry what the input method composes.
    watch_for_input_method_ = input_method_deferred_ && connection_fd_ >= 0;
    if (watch_for_input_method_) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // SDL shows its own arrow until the program sets a cursor.
    if (ShownCursor()) cursor_.Show(ShownCursor(), IsCursorVisible());
    return true;
  }

  void Close() override {
    if (watch_for_input_method_) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    watch_for_input_method_ = false;
    cursor_.Forget();
    wake_fd_ = -1;
    connection_fd_ = -1;
    if (frame_) SDL_FreeSurface(frame_);
    x11_.Detach();
    // After the server went away SDL's window and video are left as they are:
    // taking them down waits for the server's answers, which never come.
    if (window_ && !lost_) SDL_DestroyWindow(window_);
    frame_ = nullptr;
    window_ = nullptr;
    picture_ = ScaledPicture();
    std::lock_guard lock(SdlStartLock());
    if (video_started_ && !lost_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
    // The last part of SDL to go takes SDL's own helpers (D-Bus and the like) with it.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  void Show(bool visible) override {
    if (!Usable() || visible == shown_) return;
    shown_ = visible;
    if (visible) {
      SDL_ShowWindow(window_);
      if (!presented_) ReportStartupStep(kStepWindow);
      redraw_ = true;
    } else {
      SDL_HideWindow(window_);
    }
  }

  void SetTitle(std::string_view utf8) override {
    if (Usable()) SDL_SetWindowTitle(window_, std::string(utf8).c_str());
  }

  void SetIcon(const IconImage* icon) override {
    if (!Usable() || !icon) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->pixels.data()), icon->width, icon->height, 32,
                                           icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  void Minimize() override {
    // Minimised by the desktop, the window is already where it should be.
    if (Usable() && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(window_);
  }

  void Raise() override {
    if (!Usable()) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }

  bool SetFullScreen(bool full_screen) override {
    if (!Usable()) return false;
    // A window was asked for: full screen is granted in name and shown in the window.
    if (!IsWindowedRequested() &&
        SDL_SetWindowFullscreen(window_, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      return false;
    }
    full_screen_ = full_screen;
    return true;
  }

  bool IsFullScreen() const override { return full_screen_; }

  void CaptureMouse(bool capture) override {
    if (Usable()) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
  }

  void Present(const Screen& screen, const ScreenChanges& changes) override {
    if (!Usable()) return;
    pending_.Add(changes);
    if (!shown_) {
      if (pending_.Any()) redraw_ = true;  // shown later, the whole screen must be converted
      pending_ = {};
      return;
    }
    SDL_Surface* surface = nullptr;
    int width = 0, height = 0;
    if (x11_.TakesXrgb()) {
      SDL_GetWindowSizeInPixels(window_, &width, &height);
    } else if ((surface = SDL_GetWindowSurface(window_))) {
      width = surface->w;
      height = surface->h;
    }
    if (width <= 0 || height <= 0) return;
    if (picture_.Resize(width, height) || !frame_) {
      cursor_.SetScale(picture_.Placement().Width(), Screen::kWidth);
      if (!MakeFrame(width, height, surface)) return;
      redraw_ = true;
    }
    if (!redraw_ && (!pending_.Any() || UntilNextShow() > 0)) return;
    // While the server still reads the last picture it is not touched: the
    // server's note that it is done ends the wait for input.
    if (!x11_.PictureIsFree()) return;
    if (redraw_) {
      picture_.FillBorder(SDL_MapRGB(frame_->format, 0, 0, 0), static_cast<uint8_t*>(frame_->pixels),
                          static_cast<size_t>(frame_->pitch));
      shown_screen_.Forget();
    }
    ShowChanges(screen, surface);
  }

  void PumpEvents(int timeout_ms) override {
    if (!Usable()) {
      if (timeout_ms != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(Slice(timeout_ms), kWaitSliceMilliseconds)));
      }
      return;
    }
    // Each pump of the device costs system calls, so it is pumped at most
    // once per call (by the wait, or here) and not again right after a wait
    // ended; queued events are then taken without pumping.
    // Changes held back for the next show end the wait in time for it; while
    // the server reads the last picture, its note that it is done ends it.
    if (pending_.Any() && shown_ && !x11_.PictureMayBeRead())
      timeout_ms = timeout_ms < 0 ? UntilNextShow() : std::min(timeout_ms, UntilNextShow());
    if (timeout_ms != 0) {
      Wait(Slice(timeout_ms));
    } else if (std::chrono::steady_clock::now() - last_pump_ >= kRepumpInterval) {
      SDL_PumpEvents();
      last_pump_ = std::chrono::steady_clock::now();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(event);
  }

  void Wake() override {
    if (connection_fd_ >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof(one));  // fails only when full
      return;
    }
    // One wake event at a time is enough to end SDL's wait.
    if (wake_event_ == kNoEvent || wake_pending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wake_event_;
    if (SDL_PushEvent(&event) != 1) wake_pending_ = false;
  }

  void ShowCursor(const Cursor* cursor, bool visible) override {
    if (video_started_ && !lost_) cursor_.Show(cursor, visible);
  }

  bool ShowsWindows() const override {
    if (lost_) return false;
    if (window_) {
      const char* driver = SDL_GetCurrentVideoDriver();
      return driver && !ShowsNothing(driver);
    }
    // Before it opens: unless a driver that shows nothing was asked for, opening tells.
    return !WasAskedFor("offscreen") && !WasAskedFor("dummy");
  }

  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags) override {
    if (lost_) return 0;
    return ShowSdlMessageBox(shown_ ? window_ : nullptr, text, caption, flags);
  }

  // The frame holds what was last sent to the window.
  bool ReadPresentedPicture(PresentedPicture& picture) override {
    if (!window_ || !shown_ || !presented_ || !frame_) return false;
    picture.width = frame_->w;
    picture.height = frame_->h;
    picture.pixels.assign(static_cast<size_t>(frame_->w) * frame_->h, 0);
    const bool read = SDL_ConvertPixels(frame_->w, frame_->h, frame_->format->format, frame_->pixels, frame_->pitch,
                                        SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(), frame_->w * 4) == 0;
    for (uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
    return read;
  }

 private:
  // Whether the window may be asked anything: it is open and its server is there.
  bool Usable() const { return window_ && !lost_; }

  // Runs inside the call that found the connection gone: from now on nothing
  // goes to the server, and the program ends as a termination signal ends it.
  void OnConnectionLost() {
    lost_ = true;
    EndForLostDisplay(x11_.DisplayName());
  }

  bool Fail(std::string& reason, std::string_view why) {
    reason = why;
    Close();
    return false;
  }

  static int Slice(int timeout_ms) { return timeout_ms < 0 ? kWaitSliceMilliseconds : timeout_ms; }

  // Waits until input or a wake comes, or the time is up; what came is
  // handled or left in SDL's queue.
  // On X11 it waits on the connection itself and pumps only when input came,
  // where SDL's own wait pumps three times, each with several reads of the
  // connection, which a program that stands still pays for every frame.
  void Wait(int timeout_ms) {
    if (connection_fd_ < 0) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, std::min(timeout_ms, kWaitSliceMilliseconds))) Handle(event);
      last_pump_ = std::chrono::steady_clock::now();
      return;
    }
    // Events read with an earlier answer of the server would not wake the
    // poll. The server's note that it read a picture wakes it but is no
    // input: the wait goes on, unless changes waited for that note.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const bool held_for_server = pending_.Any() && shown_ && x11_.PictureMayBeRead();
    const auto server_done = [&] { return held_for_server && !x11_.PictureMayBeRead(); };
    bool input = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x11_.HasEvents();
    while (!input && !server_done() && !x11_.ConnectionLost()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd waits[] = {{connection_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      if (left.count() <= 0 || ::poll(waits, 2, static_cast<int>(left.count())) <= 0) break;
      if (waits[1].revents != 0) {
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake_fd_, &wakes, sizeof(wakes));
        break;
      }
      input = x11_.HasEvents();
    }
    if (input && !x11_.ConnectionLost()) SDL_PumpEvents();
    last_pump_ = std::chrono::steady_clock::now();
  }

  // The frame of a window of this size: on X11 the picture that goes to the
  // window, elsewhere a surface that is copied to SDL's `surface` of the
  // window, in the window's format when it has 32-bit pixels.
  bool MakeFrame(int width, int height, const SDL_Surface* surface) {
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = nullptr;
    if (x11_.TakesXrgb()) {
      if (uint32_t* pixels = x11_.MakePicture(width, height)) {
        frame_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
      }
    } else if (surface) {
      const Uint32 format =
          surface->format->BytesPerPixel == 4 ? surface->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
      frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    }
    if (!frame_) return false;
    SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    return true;
  }

  // Milliseconds until the window may be sent the next picture: one a frame
  // of the clock, since a picture sent between two refreshes is never seen.
  int UntilNextShow() const {
    const uint32_t now = NowMilliseconds();
    return FrameAt(now) == last_show_frame_ ? MillisecondsToNextFrame(now) : 0;
  }

  // Converts what looks different on the screen into the frame and shows
  // those parts of the frame in the window (all of it after a redraw), through
  // SDL's `surface` of it unless X11 takes the frame. When the window cannot
  // take them, the next present redraws everything.
  void ShowChanges(const Screen& screen, SDL_Surface* surface) {
    // The frame's pixels of the screen's indices change only with the palette or the frame.
    if (pending_.palette || redraw_) {
      std::span<const Rgb> palette = screen.SystemPalette();
      for (size_t i = 0; i < 256; ++i) {
        colors_[i] = SDL_MapRGB(frame_->format, palette[i].red, palette[i].green, palette[i].blue);
      }
    }
    std::vector<SDL_Rect> rects;
    for (const IntRect& area : shown_screen_.Take(screen, pending_, colors_)) {
      const IntRect window = picture_.Convert(screen, area, colors_, static_cast<uint8_t*>(frame_->pixels),
                                              static_cast<size_t>(frame_->pitch));
      if (window.HasArea()) rects.push_back({window.left, window.top, window.Width(), window.Height()});
    }
    pending_ = {};
    last_show_frame_ = FrameAt(NowMilliseconds());
    if (redraw_) rects = {{0, 0, picture_.Width(), picture_.Height()}};
    if (rects.empty()) return;
    if (x11_.TakesXrgb()) {
      x11_.Put(rects);
    } else if (!surface) {
      redraw_ = true;
      return;
    } else {
      for (SDL_Rect& rect : rects) {
        SDL_Rect target = rect;
        if (SDL_BlitSurface(frame_, &rect, surface, &target) != 0) {
          redraw_ = true;
          return;
        }
      }
      if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
        redraw_ = true;
        return;
      }
    }
    redraw_ = false;
    if (!presented_) ReportStartupStep(kStepFirstFrame);
    presented_ = true;
  }

  // A point of the window (in the window's units) on the screen.
  IntPoint ToScreen(int x, int y) const {
    int window_width = 1, window_height = 1;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    if (window_width <= 0 || window_height <= 0) return {};
    return picture_.ToScreen(static_cast<int>(int64_t{x} * picture_.Width() / window_width),
                             static_cast<int>(int64_t{y} * picture_.Height() / window_height));
  }

  void Handle(const SDL_Event& event) {
    if (event.type == wake_event_) wake_pending_ = false;
    switch (event.type) {
      case SDL_QUIT: RequestClose(); break;
      case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
      case SDL_MOUSEMOTION: DeliverMouseMove(ToScreen(event.motion.x, event.motion.y)); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        DeliverMouseMove(ToScreen(event.button.x, event.button.y));
        MouseButton button = event.button.button == SDL_BUTTON_RIGHT    ? MouseButton::kRight
                             : event.button.button == SDL_BUTTON_MIDDLE ? MouseButton::kMiddle
                                                                        : MouseButton::kLeft;
        if (event.button.button <= SDL_BUTTON_RIGHT) DeliverMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKey(event.key); break;
      case SDL_TEXTINPUT:
        if (!drop_key_text_) DeliverCharacters(TypedText(event.text.text));
        break;
      case SDL_SYSWMEVENT:
        if (event.syswm.msg) HandleWindowSystemEvent(*event.syswm.msg);
        break;
      default: break;
    }
  }

  // The first key press opens the input method, which takes it as its first
  // key; from then on the text it composes comes back as events of the
  // window system that SDL does not turn into text.
  void HandleWindowSystemEvent(const SDL_SysWMmsg& message) {
    if (!watch_for_input_method_) return;
    if (x11_.HasInputMethod()) {
      DeliverCharacters(TypedText(x11_.ComposedText(message).c_str()));
      return;
    }
    if (!X11Window::IsKeyPress(message)) return;
    if (x11_.OpenInputMethod()) {
      drop_key_text_ = x11_.FilterWithInputMethod(message);
    } else {
      watch_for_input_method_ = false;  // typed keys still give their plain characters
      SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    }
  }

  void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE: RequestClose(); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: SetApplicationActive(true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: SetApplicationActive(false); break;
      // SDL reports the program's own minimise and hiding too, which the
      // program's window has already followed.
      case SDL_WINDOWEVENT_MINIMIZED: FollowDisplayMinimized(true); break;
      case SDL_WINDOWEVENT_RESTORED:
        redraw_ = true;
        FollowDisplayMinimized(false);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
      default: break;
    }
  }

  void HandleKey(const SDL_KeyboardEvent& event) {
    if (event.type == SDL_KEYUP) drop_key_text_ = false;
    KeyInfo info = VirtualKeyOf(event.keysym);
    if (info.virtual_key == 0) return;
    KeyStroke key;
    key.virtual_key = info.virtual_key;
    key.extended = info.extended;
    key.scan_code = event.keysym.scancode < 256 ? static_cast<uint8_t>(event.keysym.scancode) : 0;
    key.down = event.type == SDL_KEYDOWN;
    key.repeat = event.repeat != 0;
    if (key.down) {
      const bool control = event.keysym.mod & KMOD_CTRL, alt = event.keysym.mod & KMOD_ALT;
      key.character = ControlCharacterOf(info.virtual_key, control, alt);
      // SDL reports the typed text as an event of its own right after the key.
      SDL_Event next;
      if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        std::string text = drop_key_text_ ? std::string() : TypedText(next.text.text);
        if (key.character == 0 && !text.empty()) {
          key.character = static_cast<unsigned char>(text[0]);
          text.erase(0, 1);
        }
        DeliverKey(key);
        DeliverCharacters(text);
        return;
      }
    }
    DeliverKey(key);
  }

  SDL_Window* window_ = nullptr;
  // The window's picture, kept in a format of our own and copied to the
  // window's surface (whatever its format) where it changed.
  SDL_Surface* frame_ = nullptr;
  ScaledPicture picture_;
  // What the window shows, and the changes of the screen not yet sent to it.
  ShownScreen shown_screen_;
  ScreenChanges pending_;
  uint32_t colors_[256] = {};  // the frame's pixel for each index of the screen
  uint64_t last_show_frame_ = 0;
  SdlCursor cursor_;
  bool video_started_ = false;
  bool input_method_deferred_ = false;  // SDL's start opened no input method
  bool watch_for_input_method_ = false;
  // The input method took the key that opened it, which SDL had read
  // already: its text (a dead key's own sign) is dropped until it is up.
  bool drop_key_text_ = false;
  bool shown_ = false;
  bool full_screen_ = false;
  bool lost_ = false;  // the connection to the display's server is gone
  bool redraw_ = true;
  bool presented_ = false;
  // Input that comes within this of a pump waits for the next one.
  static constexpr auto kRepumpInterval = std::chrono::milliseconds(1);
  std::chrono::steady_clock::time_point last_pump_;
  static constexpr Uint32 kNoEvent = static_cast<Uint32>(-1);
  Uint32 wake_event_ = kNoEvent;
  std::atomic<bool> wake_pending_{false};
  X11Window x11_;
  int connection_fd_ = -1;  // the window system's connection, when the display waits on it
  int wake_fd_ = -1;        // an event counter that Wake() raises, waited on with the connection
};

}  // namespace

std::unique_ptr<DisplayBackend> MakeSdlDisplay() { return std::make_unique<SdlDisplay>(); }

void UseSdlDisplay() { UseDisplayBackend(MakeSdlDisplay()); }

}  // namespace host
