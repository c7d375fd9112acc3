// What the window must be sent of the screen: only the tiles whose pixels
// look different from what it last showed, joined into rectangles.
#include "host/shown_screen.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace host {
namespace {

// Holds a screen, its colours and the record of what was last shown, so a test can change one of
// them and see which rectangles must be sent.
class ShownScreenTest : public ::testing::Test {
 protected:
  // Every entry gets a colour of its own, so pixels with different indexes start out looking
  // different.
  ShownScreenTest() { std::iota(std::begin(colors_), std::end(colors_), 0xFF000000u); }

  // An empty rectangle marks no pixels as changed, which leaves only recoloured entries or a first
  // showing as a reason to send.
  std::vector<IntRect> Take(const IntRect& changed) {
    ScreenChanges changes;
    changes.Mark(changed);
    return shown_.Take(screen_, changes, colors_);
  }
  void Set(int x, int y, uint8_t index) { screen_.Pixels().SetPixelAt(x, y, index); }

  Screen screen_;
  uint32_t colors_[256];
  ShownScreen shown_;
};

TEST_F(ShownScreenTest, AWholeCopyOfTheSamePixelsSendsNothing) {
  EXPECT_EQ(Take({}), std::vector<IntRect>{Screen::Bounds()}) << "nothing shown yet";
  EXPECT_TRUE(Take(Screen::Bounds()).empty());
  Set(5, 5, 9);
  EXPECT_TRUE(Take({100, 100, 200, 200}).empty()) << "changes outside the changed area are not looked for";
  shown_.Forget();
  EXPECT_EQ(Take({}), std::vector<IntRect>{Screen::Bounds()});
}

TEST_F(ShownScreenTest, ChangesFarApartGoAsTheirOwnTiles) {
  Take({});
  Set(5, 5, 9);
  Set(600, 400, 9);
  // The line runs down column 40 through four rows of tiles. In the top row its tile joins the
  // neighbour that holds (5, 5), giving {5, 0, 41, 32}.
  for (int y = 0; y < 100; ++y) Set(40, y, 3);
  // Tiles joined into rectangles, each cut down to what differs in it.
  EXPECT_EQ(Take(Screen::Bounds()), (std::vector<IntRect>{{5, 0, 41, 32}, {40, 32, 41, 100}, {600, 400, 601, 401}}));
  EXPECT_TRUE(Take(Screen::Bounds()).empty());
}

TEST_F(ShownScreenTest, ARecolouredEntrySendsOnlyThePixelsThatUseIt) {
  for (int y = 50; y < 60; ++y) {
    for (int x = 100; x < 140; ++x) Set(x, y, 97);
  }
  Take({});
  colors_[97] = 0xFF123456u;
  colors_[200] = 0xFF654321u;  // used nowhere
  // Recoloured tiles are sent whole: columns 100 to 139 lie in the tiles from 96 to 160, and rows
  // 50 to 59 in those from 32 to 64.
  EXPECT_EQ(Take({}), (std::vector<IntRect>{{96, 32, 160, 64}}));
  EXPECT_TRUE(Take({}).empty());
}

TEST_F(ShownScreenTest, ARecolouredEntryIsLookedForInTheTilesAsTheyAreNow) {
  Take({});
  colors_[97] = 0xFF000001u;
  EXPECT_TRUE(Take({}).empty()) << "no tile uses the entry yet";
  Set(10, 10, 97);
  Set(300, 300, 97);
  EXPECT_EQ(Take({0, 0, 640, 480}), (std::vector<IntRect>{{10, 10, 11, 11}, {300, 300, 301, 301}}));
  colors_[97] = 0xFF000002u;
  EXPECT_EQ(Take({}), (std::vector<IntRect>{{0, 0, 32, 32}, {288, 288, 320, 320}}));
  Set(10, 10, 3);
  EXPECT_EQ(Take({10, 10, 11, 11}), (std::vector<IntRect>{{10, 10, 11, 11}}));
  colors_[97] = 0xFF000003u;
  EXPECT_EQ(Take({}), (std::vector<IntRect>{{288, 288, 320, 320}})) << "the first tile no longer uses it";
}

TEST_F(ShownScreenTest, ManyScatteredChangesGoAsOneBoundingBox) {
  Take({});
  // Ten columns 64 apart on four rows 96 apart: the last pixel is (576, 298), so the box ends at
  // (577, 299).
  for (int i = 0; i < 40; ++i) Set(i * 64 % Screen::kWidth, i / 10 * 96 + 10, 1);
  EXPECT_EQ(Take(Screen::Bounds()), (std::vector<IntRect>{{0, 10, 577, 299}}));
}

}  // namespace
}  // namespace host
