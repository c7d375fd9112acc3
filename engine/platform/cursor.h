#pragma once
// ZQCursor: a system cursor shape or a "CURSOR" resource from a resource
// module. The current cursor follows the active window: each window canvas
// names the cursor for its window. Showing and hiding set the system's show
// counter to 0 or -1 rather than counting. Sprite cursors subclass it and
// draw themselves when the notifications below arrive.
#include <cstdint>
#include <memory>

class ZQResourceBlock;
class ZQResourceModule;
class ZQWndCanvas;

namespace host {
class Cursor;
}

// System cursor ids (bit 15 set); any other such id is the arrow.
enum ZQSystemCursorId : int16_t {
  kCursorArrow = -1,
  kCursorWait = -2,
  kCursorIBeam = -3,
  kCursorCross = -4,
};

class ZQCursor {
 public:
  // The arrow, id -1.
  ZQCursor();
  // An id with bit 15 set names a system cursor; another is the "CURSOR"
  // resource of that id in the module (the program's own resources when null).
  // A cursor that does not load is the arrow with id -1.
  ZQCursor(int16_t id, ZQResourceModule* module);
  // Leaves every window canvas that holds it; when it was current, the default
  // cursor becomes current; when it was kept by SaveCurrentCursor, it is forgotten.
  virtual ~ZQCursor();
  ZQCursor(const ZQCursor&) = delete;
  ZQCursor& operator=(const ZQCursor&) = delete;

  // Shows this cursor over the canvas's window, unless another window is active.
  virtual void Apply(ZQWndCanvas* canvas);
  // The cursor stops being current.
  virtual void OnDeselect() {}
  // A child window or the application became active, or a system modal loop ended.
  virtual void OnWindowActivate() {}
  // A child window or the application became inactive, or a system modal loop began.
  virtual void OnWindowDeactivate() {}
  // Force the system cursor hidden or shown.
  virtual void Hide();
  virtual void Show();

  // Makes this cursor current and the canvas's cursor (when given), and applies it.
  void Select(ZQWndCanvas* canvas);
  int16_t Id() const { return id_; }
  const host::Cursor* Handle() const { return handle_.get(); }

 private:
  int16_t id_ = kCursorArrow;
  std::unique_ptr<ZQResourceBlock> block_;
  std::unique_ptr<host::Cursor> handle_;
};

// Deletes a cursor; one that is also a lifetime object (a sprite cursor) is
// destroyed by the lifetime rule (lifetime.h). Owners of cursors that may be
// either hold them in a ZQOwnedCursor.
void DeleteCursor(ZQCursor* cursor);
struct ZQCursorDeleter {
  void operator()(ZQCursor* cursor) const { DeleteCursor(cursor); }
};
using ZQOwnedCursor = std::unique_ptr<ZQCursor, ZQCursorDeleter>;

// The arrow that is current when no other cursor is; it lives as long as the program.
ZQCursor* DefaultCursor();
// The previous current cursor, when it is another one, gets OnDeselect. Null
// makes the default cursor current and applies it to the active window's canvas.
void SetCurrentCursor(ZQCursor* cursor);
// The current cursor, or null when the default cursor is current.
ZQCursor* GetCurrentCursor();
// The current cursor, the default one included.
ZQCursor* CurrentCursorOrDefault();
// Keeps the current cursor (null for the default) to be put back later, in
// place of any kept before. A kept cursor that is destroyed is forgotten.
void SaveCurrentCursor();
// The kept cursor, or null when none was kept or it has been destroyed since;
// nothing stays kept.
ZQCursor* TakeSavedCursor();
// Hides the current cursor once, until ShowCurrentCursor.
void HideCurrentCursor();
void ShowCurrentCursor();
bool IsCurrentCursorHidden();
// Forgets the chosen, kept and hidden cursor, as at the program's start.
void ResetCursorSelection();
// Calls the system's show-cursor with the request, then steps the counter to exactly 0 (show) or -1 (hide).
void SetSystemCursorVisible(bool show);
