/*
 * Builds regions from rectangles, ellipses and polygons, combines them, and checks the result by
 * asking about single points, bounds, overlap and equality. The left and top edges of a shape
 * belong to it and the right and bottom ones do not, which is why neighbouring rectangles share no
 * pixel. Each test makes its own regions, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/region.h"

using host::IntPoint;
using host::IntRect;
using host::Region;

namespace {

// The pixels of a region within a box, as rows of '#' and '.'.
std::vector<std::string> Picture(const Region& region, const IntRect& box) {
  std::vector<std::string> rows;
  for (int y = box.top; y < box.bottom; ++y) {
    std::string row;
    for (int x = box.left; x < box.right; ++x) row += region.ContainsPoint(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(RegionTest, RectanglesAreNormalisedAndAreaLessOnesAreEmpty) {
  // The corners come in the wrong order, and each pair is swapped: left 5 and right 1 become 1 and
  // 5.
  EXPECT_EQ(Region::FromRect({5, 6, 1, 2}).Bounds(), (IntRect{1, 2, 5, 6}));
  EXPECT_TRUE(Region::FromRect({5, 5, 5, 9}).IsEmpty());
  EXPECT_TRUE(Region::FromRect({0, 0, 0, 0}).IsEmpty());
  EXPECT_EQ(Region().Bounds(), (IntRect{0, 0, 0, 0}));
}

TEST(RegionTest, SetOperations) {
  Region a = Region::FromRect({0, 0, 10, 10});
  Region b = Region::FromRect({5, 5, 15, 15});
  Region united = a;
  united.Unite(b);
  EXPECT_EQ(united.Bounds(), (IntRect{0, 0, 15, 15}));
  // The point lies inside the bounds of the union but in neither square, so a union must not be
  // widened to its bounding box.
  EXPECT_FALSE(united.ContainsPoint(12, 2));
  Region common = a;
  common.Intersect(b);
  EXPECT_TRUE(common.Equals(Region::FromRect({5, 5, 10, 10})));
  Region rest = a;
  rest.Subtract(b);
  EXPECT_TRUE(rest.ContainsPoint(4, 9));
  EXPECT_FALSE(rest.ContainsPoint(5, 5));
  Region self = a;
  // The argument is the very object being changed, so the operation must cope with its source and
  // target being the same.
  self.Subtract(self);
  EXPECT_TRUE(self.IsEmpty());
  rest.Offset(100, 0);
  EXPECT_TRUE(rest.ContainsPoint(104, 9));
}

TEST(RegionTest, OverlapsRectIsTrueForAnyCommonPixel) {
  Region region = Region::FromRect({0, 0, 10, 10});
  EXPECT_TRUE(region.OverlapsRect({9, 9, 20, 20}));
  // Column 10 is the first one outside the region, whose last column is 9.
  EXPECT_FALSE(region.OverlapsRect({10, 0, 20, 10}));
  EXPECT_FALSE(region.OverlapsRect({3, 3, 3, 8}));
}

TEST(RegionTest, EllipseIsInscribedAndSymmetric) {
  Region ellipse = Region::FromEllipse({0, 0, 8, 6});
  EXPECT_EQ(Picture(ellipse, {0, 0, 8, 6}), (std::vector<std::string>{
                                                "..####..",
                                                ".######.",
                                                "########",
                                                "########",
                                                ".######.",
                                                "..####..",
                                            }));
  EXPECT_TRUE(Region::FromEllipse({0, 0, 0, 5}).IsEmpty());
}

TEST(RegionTest, PolygonsFillByTheEvenOddRule) {
  const IntPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(Region::FromPolygon(square, 4).Equals(Region::FromRect({0, 0, 4, 4})));

  // A five-pointed star drawn in one stroke leaves its centre unfilled.
  const IntPoint star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  // On the row y = 10 the star's edges to the right of x = 10 are crossed at 13 and about 16.3:
  // two crossings, an even number, so the centre is outside. From (3, 8) there are three, so that
  // arm is filled.
  Region filled = Region::FromPolygon(star, 5);
  EXPECT_FALSE(filled.ContainsPoint(10, 10));
  EXPECT_TRUE(filled.ContainsPoint(10, 3));
  EXPECT_TRUE(filled.ContainsPoint(3, 8));

  // Fewer than three corners enclose nothing, and a null array gives an empty region whatever
  // count comes with it.
  const IntPoint line[] = {{0, 0}, {5, 5}};
  EXPECT_TRUE(Region::FromPolygon(line, 2).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon(nullptr, 4).IsEmpty());
}
