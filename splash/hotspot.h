#pragma once
// A clickable area of the splash picture: a polygon of up to 32 points in the
// window's coordinates, filled by the even-odd rule, with the web address it
// carries.
#include <string>
#include <vector>

#include "splash/store.h"

namespace lumiscreen {

class cVSXHotspot {
 public:
  explicit cVSXHotspot(const cVSXHotspotRecord& record);

  // Whether the pixel at (x, y) belongs to the area: its centre lies inside the
  // polygon by the even-odd rule, so a polygon's right and bottom edges are
  // outside as with window-system regions. Fewer than 3 points make no area.
  bool Contains(int x, int y) const;
  const std::string& Url() const { return url_; }

 private:
  std::vector<HotspotPoint> points_;
  std::string url_;
};

}  // namespace lumiscreen
