/*
 * Asks SDL for its native window information and takes the X11 connection's file descriptor from
 * it.
 */
#include "host/sdl/sdl_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace host {

int SdlConnectionDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the structure, so it is set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}

}  // namespace host
