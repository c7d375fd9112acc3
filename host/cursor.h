#pragma once
// Mouse cursors over the display: the system's shapes and cursors from
// resources (host/icon.h decodes them), the one shown now, and the window
// system's show counter (the cursor shows while the counter is 0 or more). The
// open display shows the state (DisplayBackend::ShowCursor); without one it is
// only kept.
#include <cstdint>
#include <memory>

#include "host/geometry.h"
#include "host/icon.h"
#include "host/resource_image.h"

namespace host {

enum class SystemCursorShape { kArrow, kWait, kIBeam, kCross };

class Cursor {
 public:
  static std::unique_ptr<Cursor> FromSystem(SystemCursorShape shape);
  // The cursor group `group_id` of the resources, with the image nearest the
  // standard cursor size; null when the group or its image is missing or malformed.
  static std::unique_ptr<Cursor> FromResources(const ResourceImage& resources, uint16_t group_id);
  // A cursor that is shown stops being shown (none is then shown).
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  bool IsSystem() const { return !image_; }
  SystemCursorShape Shape() const { return shape_; }
  const IconImage* Image() const { return image_.get(); }
  IntPoint HotSpot() const { return hot_spot_; }

 private:
  Cursor() = default;
  SystemCursorShape shape_ = SystemCursorShape::kArrow;
  std::unique_ptr<IconImage> image_;
  IntPoint hot_spot_;
};

// The cursor shown over the display; null shows none. Returns the previous one.
const Cursor* SetCursor(const Cursor* cursor);
const Cursor* ShownCursor();

// Raises (true) or lowers (false) the show counter; returns its new value.
int ShowCursor(bool show);
int CursorShowCount();
// Whether the display shows a cursor: one is set and the counter is 0 or more.
bool IsCursorVisible();

// No cursor set and the counter at 0 (tests start from here).
void ResetCursorState();

// The standard cursor size.
constexpr int kCursorSize = 32;

}  // namespace host
