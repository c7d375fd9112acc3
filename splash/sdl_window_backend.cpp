#include "splash/sdl_window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace lumiscreen {
namespace {

// How often the display thread pumps SDL's events while it waits for its own.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

// Lets go of SDL's video; when nothing else of SDL is in use (the host does not
// use SDL itself), SDL is shut down whole so that it keeps nothing behind.
void QuitVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// The window an event belongs to; 0 for events of no window.
uint32_t WindowOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
  }
}

// What the splash makes of one of its window's events; false when it has no use for it.
bool Translate(const SDL_Event& e, cVSXInputEvent& event) {
  switch (e.type) {
    case SDL_KEYDOWN:
      event.kind = cVSXInputEvent::Kind::kKeyDown;
      // SDL's key codes are the characters for printable keys and Esc.
      event.key = e.key.keysym.sym >= 0 && e.key.keysym.sym < 128 ? e.key.keysym.sym : 0;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      event.kind = e.type == SDL_MOUSEBUTTONDOWN ? cVSXInputEvent::Kind::kButtonDown : cVSXInputEvent::Kind::kButtonUp;
      event.x = e.button.x;
      event.y = e.button.y;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        event.kind = cVSXInputEvent::Kind::kExposed;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        event.kind = cVSXInputEvent::Kind::kCloseRequest;
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace

int CentredStart(int screen_start, int screen_size, int window_size) {
  return screen_start + std::max(0, (screen_size - window_size) / 2);
}

cVSXSdlBackend::cVSXSdlBackend(bool allow_invisible_drivers) : allow_invisible_drivers_(allow_invisible_drivers) {}

cVSXSdlBackend::~cVSXSdlBackend() {
  Close();
  if (opened_) QuitVideo();
}

bool cVSXSdlBackend::Open() {
  // A library must leave the host's signal handling alone.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string_view name = driver ? driver : "";
  if (!allow_invisible_drivers_ && (name.empty() || name == "dummy" || name == "offscreen")) {
    QuitVideo();
    return false;
  }
  opened_ = true;
  return true;
}

int cVSXSdlBackend::DisplayDepth() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return SDL_BITSPERPIXEL(mode.format);
}

bool cVSXSdlBackend::CreateWindow(int width, int height) {
  if (width <= 0 || height <= 0 || window_) return false;
  SDL_Rect screen;
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0) return false;
  window_ = SDL_CreateWindow("", CentredStart(screen.x, screen.w, width), CentredStart(screen.y, screen.h, height),
                             width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (!window_) return false;
  width_ = width;
  height_ = height;
  window_id_ = SDL_GetWindowID(window_);
  SDL_AddEventWatch(WatchEvent, this);
  return true;
}

void cVSXSdlBackend::Show() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void cVSXSdlBackend::Present(const std::vector<uint32_t>& frame) {
  if (!window_ || frame.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  // SDL reads the source of a blit only; the frame stays as it is.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.data()), width_, height_, 32,
                                                           width_ * 4, SDL_PIXELFORMAT_RGB888);
  if (target && source) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
  }
  SDL_FreeSurface(source);
}

bool cVSXSdlBackend::IsOwnEvent(const SDL_Event& event) const {
  uint32_t own = window_id_;
  return own != 0 && WindowOf(event) == own;
}

int cVSXSdlBackend::WatchEvent(void* self, SDL_Event* event) {
  auto* backend = static_cast<cVSXSdlBackend*>(self);
  cVSXInputEvent input;
  if (backend->IsOwnEvent(*event) && Translate(*event, input)) backend->Queue(input);
  return 0;
}

int cVSXSdlBackend::KeepOthersEvents(void* self, SDL_Event* event) {
  return static_cast<cVSXSdlBackend*>(self)->IsOwnEvent(*event) ? 0 : 1;
}

void cVSXSdlBackend::Queue(const cVSXInputEvent& event) {
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    events_.push_back(event);
  }
  events_arrived_.notify_one();
}

bool cVSXSdlBackend::WaitEvent(cVSXInputEvent& event, uint32_t timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Events reach the queue when somebody pumps: this thread, or a host that uses SDL.
    SDL_PumpEvents();
    SDL_FilterEvents(KeepOthersEvents, this);
    std::unique_lock<std::mutex> lock(events_mutex_);
    if (events_.empty()) {
      Clock::time_point now = Clock::now();
      if (now >= deadline) return false;
      events_arrived_.wait_for(lock, std::min<Clock::duration>(deadline - now, kPumpInterval));
    }
    if (!events_.empty()) {
      event = events_.front();
      events_.pop_front();
      return true;
    }
  }
}

void cVSXSdlBackend::Wake() { Queue({cVSXInputEvent::Kind::kCloseRequest, 0, 0, 0}); }

void cVSXSdlBackend::Close() {
  if (!window_) return;
  SDL_DelEventWatch(WatchEvent, this);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  // What the window posted while it went (focus and the like) is nobody else's.
  SDL_FilterEvents(KeepOthersEvents, this);
  window_id_ = 0;
}

}  // namespace lumiscreen
