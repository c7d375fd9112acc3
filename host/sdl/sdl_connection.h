#pragma once
// The descriptor of the connection to the window system under an SDL window,
// on which the display waits for input, when SDL runs on X11; -1 otherwise.
// Kept apart because X11's headers define names that clash with ours.
struct SDL_Window;

namespace host {

int SdlConnectionDescriptor(SDL_Window* window);

}  // namespace host
