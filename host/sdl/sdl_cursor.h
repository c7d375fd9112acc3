#pragma once
// The mouse cursor on an SDL display: SDL's form of the host cursor shown,
// remade when another is shown, and SDL's plain on and off.
struct SDL_Cursor;

namespace host {

class Cursor;

class SdlCursor {
 public:
  SdlCursor() = default;
  ~SdlCursor();
  SdlCursor(const SdlCursor&) = delete;
  SdlCursor& operator=(const SdlCursor&) = delete;

  // While SDL's video runs.
  void Show(const Cursor* cursor, bool visible);
  // SDL's video is about to stop, which frees every cursor SDL made.
  void Forget();

 private:
  const Cursor* cursor_ = nullptr;
  SDL_Cursor* made_ = nullptr;
};

}  // namespace host
