// RTBitmap on the headless stage, with pictures from the program's own
// resources (an image installed for the test) and from a resource file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/bitmap_trinket.h"
#include "engine/script/object.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"
#include "tests/display/display_fixtures.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/dib_writer.h"
#include "tests/support/picture.h"
#include "tests/support/res_image_writer.h"

namespace {

// A 3 by 2 picture of the indices a b c / d e f, its colours those of the test stage's palette.
std::vector<uint8_t> SmallPicture() {
  DibSpec spec;
  spec.colors_used = 256;
  // Entry i is red i, green 255 - i and blue i * 37 mod 256, so entry 12 is (12, 243, 188). No two
  // entries share a colour, which lets each colour lead back to one index.
  for (int i = 0; i < 256; ++i) {
    spec.table.push_back(
        host::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37 % 256)});
  }
  spec.rows = {{12, 13, 14}, {200, 201, 5}};
  return Dib(spec);
}

// The letters follow the rows of SmallPicture from left to right and top to bottom, so a change
// there has to be made here too.
const std::map<char, uint32_t> kPicture{{'a', 12}, {'b', 13}, {'c', 14}, {'d', 200}, {'e', 201}, {'f', 5}};

class BitmapTrinketTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // Kept in a member so that the bytes last for as long as they are installed.
    program_image_ = WriteResImage({{host::kResBitmap, 300, SmallPicture()}});
    host::InstallProgramResources(program_image_);
  }
  void TearDown() override {
    // The stage goes while the resources that its bitmaps came from are still installed.
    stage_.reset();
    host::InstallProgramResources(EmbeddedProgramResources());
    StageTest::TearDown();
  }
  // Whether the stage shows the backdrop's own pattern at the point.
  bool ShowsBackdrop(int x, int y) {
    return Stage().OffscreenCanvas()->Pixels().PixelAt(x, y) == PatternBackdrop::PixelAt(x, y);
  }

  std::vector<uint8_t> program_image_;
};

}  // namespace

TEST_F(BitmapTrinketTest, TheRectangleCutsThePicture) {
  // The rectangle is 40 by 40 and the picture 3 by 2, so the right edge becomes 10 + 3 = 13 and
  // the bottom 10 + 2 = 12. Nothing is cut off, hence no clipping.
  auto* larger = new RTBitmap(ZQRect(10, 10, 50, 50), 300, &Stage());
  EXPECT_EQ(larger->Bounds(), ZQRect(10, 10, 13, 12)) << "a larger rectangle shrinks to the picture";
  EXPECT_FALSE(larger->Clips());
  EXPECT_FALSE(larger->IsTouchy());
  // A rectangle of 2 by 1 is smaller than the picture both ways, so it keeps its size and the
  // picture is clipped to it.
  auto* smaller = new RTBitmap(ZQRect(20, 10, 22, 11), 300, &Stage());
  EXPECT_EQ(smaller->Bounds(), ZQRect(20, 10, 22, 11));
  EXPECT_TRUE(smaller->Clips());
  Stage().Update();
  EXPECT_TRUE(PixelsAre(*Stage().OffscreenCanvas(), 10, 10, {"abc", "def"}, kPicture));
  EXPECT_TRUE(PixelsAre(*Stage().OffscreenCanvas(), 20, 10, {"ab"}, kPicture));
  // Without clipping, c would be drawn at (22, 10) and d at (20, 11).
  EXPECT_TRUE(ShowsBackdrop(22, 10) && ShowsBackdrop(20, 11)) << "only the picture's top-left part shows";

  int32_t dx = 5, dy = 5;
  smaller->MoveBy(dx, dy);
  EXPECT_EQ(smaller->Bounds(), ZQRect(20, 10, 22, 11)) << "it cannot be moved";
  std::string args;
  smaller->WriteArgs(args);
  EXPECT_EQ(args, "20 10 22 11 300");
}

TEST_F(BitmapTrinketTest, EmptyBoundsAndMissingPicturesDrawNothing) {
  // A rectangle without area does not keep its place at (30, 30): its bounds become the same empty
  // rectangle that a missing picture gets.
  auto* no_area = new RTBitmap(ZQRect(30, 30, 30, 30), 300, &Stage());
  EXPECT_EQ(no_area->Bounds(), ZQRect::kEmpty);
  auto* missing = new RTBitmap(ZQRect(0, 0, 20, 20), 999, &Stage());
  EXPECT_TRUE(missing->Bitmap().IsEmpty());
  EXPECT_EQ(missing->Bounds(), ZQRect::kEmpty);
  Stage().Update();
  EXPECT_TRUE(ShowsBackdrop(0, 0) && ShowsBackdrop(30, 30) && ShowsBackdrop(1, 1));
}

TEST_F(BitmapTrinketTest, PicturesComeFromTheProgramFirstThenFromResourceFiles) {
  std::vector<uint8_t> other = SmallPicture();
  other.back() = 77;  // the top row's last byte of padding differs; the picture is the same size
  const ResourceFileScope file("pictures.rsc",
                               {MakeResource("BITMAP", 300, other), MakeResource("BITMAP", 301, other)});
  // Number 300 is in both places, and its picture has to equal the one loaded by number alone.
  // Number 301 is in the file only, so getting any picture for it shows that the file was read.
  auto* own = new RTBitmap(ZQRect(0, 0, 10, 10), 300, &Stage());
  EXPECT_EQ(own->Bitmap().Picture(), ZQBitmap(300, nullptr).Picture());
  auto* from_file = new RTBitmap(ZQRect(0, 0, 10, 10), 301, &Stage());
  EXPECT_FALSE(from_file->Bitmap().IsEmpty());
  EXPECT_NE(from_file->Bitmap().Picture(), own->Bitmap().Picture());
}

TEST_F(BitmapTrinketTest, ScriptFactory) {
  // The name can be created only while the class is registered. The last argument is the picture's
  // number; the rectangle before it is 2 by 2, which the picture fills, so the bounds stay as
  // given.
  RTBitmap::Register();
  auto* made = static_cast<RTBitmap*>(CreateScriptObject("RTBitmap", {"4", "5", "6", "7", "300"}));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Bounds(), ZQRect(4, 5, 6, 7));
  RTBitmap::Unregister();
}
