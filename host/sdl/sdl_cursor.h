#pragma once
// The mouse cursor on an SDL display: SDL's form of the host cursor shown,
// remade when another is shown, and SDL's plain on and off. Cursors of the
// program's own images are made at the scale the screen is shown at, so that
// they keep their size beside the picture; the system's are the desktop's.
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
  // The screen is shown `to`/`from` times its size (both above 0).
  void SetScale(int to, int from);
  // SDL's video is about to stop, which frees every cursor SDL made.
  void Forget();

 private:
  void Make(const Cursor* cursor);

  const Cursor* cursor_ = nullptr;
  SDL_Cursor* made_ = nullptr;
  int scale_to_ = 1;
  int scale_from_ = 1;
};

}  // namespace host
