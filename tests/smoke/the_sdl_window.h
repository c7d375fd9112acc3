#pragma once
// The SDL window of a test that drives the real display in its own process.
#include <SDL.h>

inline SDL_Window* TheSdlWindow() {
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}
