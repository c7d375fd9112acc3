#include "splash/sdl_window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string_view>

namespace lumiscreen {
namespace {

// The event type that Wake() posts, registered once per process.
Uint32 WakeEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

// Lets go of SDL's video; when nothing else of SDL is in use (the host does not
// use SDL itself), SDL is shut down whole so that it keeps nothing behind.
void QuitVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

cVSXSdlBackend::cVSXSdlBackend(bool allow_invisible_drivers) : allow_invisible_drivers_(allow_invisible_drivers) {}

cVSXSdlBackend::~cVSXSdlBackend() {
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  if (opened_) QuitVideo();
  opened_ = false;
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
  WakeEventType();
  std::lock_guard<std::mutex> lock(mutex_);
  opened_ = true;
  return true;
}

int cVSXSdlBackend::DisplayDepth() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return SDL_BITSPERPIXEL(mode.format);
}

bool cVSXSdlBackend::CreateWindow(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  width_ = width;
  height_ = height;
  return window_ != nullptr;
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

bool cVSXSdlBackend::Translate(const void* sdl_event, cVSXInputEvent& event) const {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  if (e.type == WakeEventType()) {
    event.kind = cVSXInputEvent::Kind::kCloseRequest;
    return true;
  }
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
    default:
      return false;
  }
}

bool cVSXSdlBackend::WaitEvent(cVSXInputEvent& event, uint32_t timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    SDL_Event e;
    int wait = static_cast<int>(std::min<long long>(left, INT_MAX));
    if (SDL_WaitEventTimeout(&e, wait) && Translate(&e, event)) return true;
  }
}

void cVSXSdlBackend::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!opened_) return;
  SDL_Event e{};
  e.type = WakeEventType();
  SDL_PushEvent(&e);
}

void cVSXSdlBackend::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

}  // namespace lumiscreen
