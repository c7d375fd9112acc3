// Hot-spot hit testing: pixels whose centres lie inside the polygon by the
// even-odd rule.
#include <gtest/gtest.h>

#include "splash/hotspot.h"
#include "splash/store_writer.h"

namespace {

using lumiscreen::HotspotPoint;

struct HitCase {
  const char* shape;
  std::vector<HotspotPoint> points;
  std::vector<std::pair<int, int>> inside;
  std::vector<std::pair<int, int>> outside;
};

const HitCase kCases[] = {
    // Convex: the right and bottom edges are outside, as with window-system regions.
    {"square", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, {{10, 10}, {19, 19}, {15, 10}}, {{20, 15}, {15, 20}, {9, 15}}},
    {"triangle", {{0, 0}, {40, 0}, {0, 40}}, {{1, 1}, {38, 0}, {0, 38}, {19, 19}}, {{20, 20}, {39, 39}, {-1, 5}}},
    // Concave: an L shape, its notch outside.
    {"L", {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}}, {{5, 5}, {25, 5}, {5, 25}}, {{20, 20}, {29, 29}}},
    // Self-intersecting: a five-pointed star whose centre is crossed twice.
    {"star", {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}}, {{50, 10}, {10, 36}, {85, 36}}, {{50, 50}, {0, 0}}},
    // A bow tie: both lobes inside, beyond them outside.
    {"bowtie", {{0, 0}, {20, 20}, {20, 0}, {0, 20}}, {{2, 10}, {17, 10}}, {{10, 2}, {10, 17}}},
    {"two points", {{0, 0}, {10, 10}}, {}, {{0, 0}, {5, 5}}},
    {"no points", {}, {}, {{0, 0}}},
};

TEST(Hotspot, HitTestTable) {
  for (const HitCase& c : kCases) {
    SCOPED_TRACE(c.shape);
    lumiscreen::cVSXHotspot hotspot({"http://x", c.points});
    for (auto [x, y] : c.inside) EXPECT_TRUE(hotspot.Contains(x, y)) << x << "," << y;
    for (auto [x, y] : c.outside) EXPECT_FALSE(hotspot.Contains(x, y)) << x << "," << y;
  }
}

TEST(Hotspot, StoredCountsAreClampedBeforeHitTesting) {
  std::vector<HotspotPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A count of 3 leaves a triangle; a negative count leaves nothing; a count
  // beyond 32 uses the 32 stored points, the unused ones being (0, 0).
  lumiscreen::cVSXHotspot triangle({"u", lumiscreen::ParseRegionValue(lumiscreen::EncodeRegion(square, 3))});
  EXPECT_TRUE(triangle.Contains(8, 2));
  EXPECT_FALSE(triangle.Contains(2, 8));
  lumiscreen::cVSXHotspot none({"u", lumiscreen::ParseRegionValue(lumiscreen::EncodeRegion(square, -1))});
  EXPECT_FALSE(none.Contains(5, 5));
  lumiscreen::cVSXHotspot many({"u", lumiscreen::ParseRegionValue(lumiscreen::EncodeRegion(square, 1000))});
  EXPECT_TRUE(many.Contains(5, 5));
}

}  // namespace
