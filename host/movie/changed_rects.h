#pragma once
// What changed between two pictures of the same size, as rectangles made of
// the 4x4 blocks that differ: blocks side by side in a row of blocks form a
// run, and runs of the same columns in rows below each other one rectangle.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct MovieRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// At most kMaxChangedRects rectangles; more become their bounding box.
inline constexpr size_t kMaxChangedRects = 64;
std::vector<MovieRect> ChangedBlockRects(const uint8_t* before, const uint8_t* after, int32_t width, int32_t height);

}  // namespace host
