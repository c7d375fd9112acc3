/*
 * Checks the arithmetic of rectangles, saturating sums, colours and regions on small literal
 * values. A rectangle leaves out its right and bottom edges, and the value (0, 0, -1, -1) stands
 * for no rectangle. Region results are mostly read back through Bounds or by testing a rectangle
 * against the region, so the region tests lean on the rectangle rules. A region can also be unset,
 * a state that the set operations take as input and give back as a result.
 */
#include <gtest/gtest.h>

#include "engine/platform/geometry.h"

TEST(RectTest, TheEmptyRectangleIsAValueNotAnArea) {
  ZQRect empty;
  EXPECT_EQ(empty, ZQRect(0, 0, -1, -1));
  EXPECT_EQ(empty.Width(), -1);
  EXPECT_EQ(empty.Height(), -1);
  EXPECT_FALSE(empty.IsNotEmpty());
  EXPECT_FALSE(empty.ContainsPoint(ZQPoint(-1, -1)));
  EXPECT_FALSE(empty.ContainsPoint(ZQPoint(0, 0)));
  // Offset leaves the empty value alone. Shifted by 5 it would become (5, 5, 4, 4), which no
  // longer compares equal to kEmpty.
  empty.Offset(5, 5);
  EXPECT_EQ(empty, ZQRect::kEmpty);
  // Zero width and still not empty: the question is whether the rectangle differs from the empty
  // value, not whether it covers a point.
  EXPECT_TRUE(ZQRect(5, 5, 5, 9).IsNotEmpty());
}

TEST(RectTest, ContainmentAndOverlapExcludeRightAndBottomEdges) {
  ZQRect box(0, 0, 10, 10);
  EXPECT_TRUE(box.ContainsPoint(ZQPoint(9, 9)));
  EXPECT_FALSE(box.ContainsPoint(ZQPoint(10, 5)));
  // The boxes share the edge x = 10, which belongs to the right-hand box alone. Starting at 9
  // instead, they share the point (9, 9).
  EXPECT_FALSE(box.Overlaps(ZQRect(10, 0, 20, 10)));
  EXPECT_TRUE(box.Overlaps(ZQRect(9, 9, 20, 20)));
}

TEST(RectTest, IntersectionAndUnionRules) {
  struct Case {
    ZQRect a, b, intersection, union_;
  };
  const ZQRect e = ZQRect::kEmpty;
  // Touching boxes intersect in nothing, yet their union spans both, 0 to 20. When neither operand
  // has an area, the union is (0, 0, 0, 0) and not the empty value.
  for (const Case& c : {
           Case{{0, 0, 10, 10}, {10, 0, 20, 10}, e, {0, 0, 20, 10}},
           Case{{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
           Case{e, {2, 2, 4, 4}, e, {2, 2, 4, 4}},
           Case{{2, 2, 4, 4}, e, e, {2, 2, 4, 4}},
           Case{{0, 0, 0, 5}, {1, 1, 3, 3}, e, {1, 1, 3, 3}},  // no area: nothing in a union
           Case{{0, 0, 0, 5}, {4, 4, 4, 9}, e, {0, 0, 0, 0}},
       }) {
    EXPECT_EQ(c.a.Intersection(c.b), c.intersection);
    EXPECT_EQ(c.a.Union(c.b), c.union_);
  }
  EXPECT_TRUE(ZQRect(2, 2, 4, 4).IsInside(ZQRect(0, 0, 10, 10)));
  EXPECT_FALSE(ZQRect(2, 2, 14, 4).IsInside(ZQRect(0, 0, 10, 10)));
  ZQRect inset(0, 0, 10, 10);
  // The first amount moves left and right inwards, the second top and bottom: 0 + 2, 0 + 3, 10 -
  // 2, 10 - 3.
  inset.Inset(2, 3);
  EXPECT_EQ(inset, ZQRect(2, 3, 8, 7));
}

TEST(RectTest, RegionTests) {
  ZQRegion region(0, 0, 10, 10);
  ZQRegion unset;
  EXPECT_TRUE(ZQRect(5, 5, 20, 20).IntersectsRegion(region));
  EXPECT_FALSE(ZQRect(5, 5, 20, 20).IntersectsRegion(unset));
  EXPECT_FALSE(ZQRect(20, 20, 30, 30).IntersectsRegion(region));
  EXPECT_TRUE(ZQRect(2, 2, 8, 8).IsInsideRegion(region));
  EXPECT_FALSE(ZQRect(2, 2, 18, 8).IsInsideRegion(region));
  // The empty rectangle counts as inside even an unset region, while a rectangle with an area does
  // not.
  EXPECT_TRUE(ZQRect::kEmpty.IsInsideRegion(unset));
  EXPECT_FALSE(ZQRect(2, 2, 8, 8).IsInsideRegion(unset));
}

// A move's position and step go past the 32-bit ends and stop at the 64-bit ones.
TEST(SaturatedSumTest, TheWideSumStopsAtTheEndsOfItsRange) {
  struct Case {
    int64_t a, b, sum;
  };
  // Signed overflow is undefined in C++, so the limit has to be found without first computing the
  // overflowing sum. Opposite ends cancel to -1 and must not be clamped.
  const Case cases[] = {
      {2, -5, -3},
      {INT32_MAX, 1, int64_t{INT32_MAX} + 1},
      {INT64_MAX - 1, 5, INT64_MAX},
      {INT64_MIN + 1, -5, INT64_MIN},
      {INT64_MAX, INT64_MIN, -1},
      {INT64_MIN, INT64_MAX, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ZQSaturatedWideSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(ColorTest, IndexAndChannelForms) {
  ZQColor none(ZQColor::kNoColor);
  EXPECT_TRUE(none.IsNoColor());
  ZQColor indexed(12);
  // Setting one channel turns an indexed colour into a channel colour: index 12 is replaced by
  // kUseChannels, and green and blue read 0.
  indexed.SetRed(0x8000);
  EXPECT_EQ(indexed, ZQColor(0x8000, 0, 0));
  EXPECT_EQ(indexed.Index(), ZQColor::kUseChannels);
  EXPECT_EQ(ZQColor(), ZQColor(0, 0, 0));
}

TEST(RegionTest, UnsetRegionsInTheSetOperations) {
  ZQRegion unset;
  ZQRegion square(0, 0, 10, 10);
  // The test is not symmetric: an unset region as the receiver intersects the square, but as the
  // argument it does not. Swapping the operands changes the answer.
  EXPECT_TRUE(unset.Intersects(square));
  EXPECT_FALSE(square.Intersects(unset));
  EXPECT_TRUE(square.Intersects(square));
  EXPECT_FALSE(square.Intersects(ZQRegion(20, 20, 30, 30)));
  EXPECT_EQ(unset.Bounds(), ZQRect::kEmpty);

  ZQRegion grown;
  grown.Unite(square);  // unset united: a copy
  EXPECT_EQ(grown.Bounds(), ZQRect(0, 0, 10, 10));
  grown.Unite(unset);
  EXPECT_EQ(grown.Bounds(), ZQRect(0, 0, 10, 10));

  ZQRegion self(square);
  // The operand is the object itself. Nothing remains, and that is stored as unset rather than as
  // a set region without area.
  self.Subtract(self);
  EXPECT_FALSE(self.IsSet());
  ZQRegion kept(square);
  kept.Subtract(unset);
  EXPECT_TRUE(kept.IsSet());

  ZQRegion cut(square);
  cut.Intersect(unset);
  EXPECT_FALSE(cut.IsSet());
  ZQRegion apart(square);
  apart.Intersect(ZQRegion(20, 20, 30, 30));
  EXPECT_FALSE(apart.IsSet());
  ZQRegion still_unset;
  still_unset.Intersect(square);
  EXPECT_FALSE(still_unset.IsSet());

  // Difference and Intersection return new regions and leave square as it was; the lines below
  // still use it as 0 to 10.
  EXPECT_EQ(square.Difference(ZQRegion(0, 0, 5, 10)).Bounds(), ZQRect(5, 0, 10, 10));
  EXPECT_EQ(square.Intersection(ZQRegion(5, 5, 20, 20)).Bounds(), ZQRect(5, 5, 10, 10));
  ZQRegion moved(square);
  moved.Offset(3, 4);
  EXPECT_EQ(moved.Bounds(), ZQRect(3, 4, 13, 14));
}

TEST(RegionTest, ShapesAndAssignment) {
  ZQRegion ellipse(0, 0, 8, 6, true);
  EXPECT_EQ(ellipse.Bounds(), ZQRect(0, 0, 8, 6));
  // The bounds match those of the full rectangle, but the corner pixel lies outside the curve.
  EXPECT_FALSE(ZQRect(0, 0, 1, 1).IntersectsRegion(ellipse));

  const ZQPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  ZQRegion polygon;
  polygon.SetPolygon(triangle, 3);
  EXPECT_TRUE(ZQRect(1, 1, 2, 2).IntersectsRegion(polygon));
  // The long side runs along x + y = 10, so a square at (8, 8) is outside although it lies within
  // the polygon's bounds.
  EXPECT_FALSE(ZQRect(8, 8, 9, 9).IntersectsRegion(polygon));

  ZQRegion copy;
  copy.Assign(polygon);
  EXPECT_EQ(copy.Bounds(), polygon.Bounds());
  // Assigning an unset region clears the polygon held before, and assigning a region to itself
  // must cope with that unset state too.
  copy.Assign(ZQRegion());
  EXPECT_FALSE(copy.IsSet());
  copy.Assign(copy);
  EXPECT_FALSE(copy.IsSet());
}
