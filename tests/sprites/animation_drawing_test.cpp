// An animation's pictures: its frame on the stage in every direction and its
// hit test, colour effects and their repaint, stamps in the backdrop, the
// pictures of deep stages, and replacing colours in frames.
#include <gtest/gtest.h>

#include "engine/platform/canvas.h"
#include "engine/script/sprite_renderer.h"
#include "tests/sprites/animation_fixture.h"
#include "tests/sprites/sprite_fixtures.h"

namespace {

constexpr int32_t kLeft = 40;
constexpr int32_t kTop = 30;

uint8_t CanvasPixel(ZQTrinketStage& stage, int32_t x, int32_t y) {
  return static_cast<uint8_t>(stage.OffscreenCanvas()->Pixels().PixelAt(x, y));
}

TEST_F(AnimationTest, DrawsItsFrameInEachDirectionAndHitsOnlyItsPixels) {
  ZQAnimation* animation = Make(TestAseq({{kHold, Show(0), kLoop, kEnd}}), kLeft, kTop);
  for (int32_t direction = 0; direction < 8; ++direction) {
    SCOPED_TRACE(direction);
    animation->SetDrawDirection(direction);
    Tick();
    const bool turned = direction & 4;
    EXPECT_EQ(animation->Bounds(), ZQRect(kLeft, kTop, kLeft + (turned ? 3 : 4), kTop + (turned ? 4 : 3)));
    const auto [corner_x, corner_y] = Landing(direction, kLeft, kTop, 4, 3, 0, 0);  // the transparent pixel
    for (int32_t y = kTop - 1; y <= kTop + 4; ++y) {
      for (int32_t x = kLeft - 1; x <= kLeft + 4; ++x) {
        const bool drawn = animation->Bounds().ContainsPoint({x, y}) && !(x == corner_x && y == corner_y);
        EXPECT_EQ(CanvasPixel(Stage(), x, y), drawn ? kFrameIndex : PatternBackdrop::PixelAt(x, y)) << x << "," << y;
        EXPECT_EQ(animation->HitTest({x, y}), drawn) << x << "," << y;
      }
    }
  }
  animation->SetMoveLimits(ZQRect(kLeft, kTop, kLeft + 2, kTop + 10));
  EXPECT_FALSE(animation->HitTest({kLeft + 2, kTop + 1})) << "outside the move limits";
}

// With colour effects an animation recolours what lies beneath it, once:
// when anything beneath may have been drawn again without what lies under
// it, or shown again, the animation's whole area is repainted before it
// recolours.
TEST_F(AnimationTest, ColourEffectsRecolourWhatLiesBeneathOnce) {
  ZQAnimation* below = Make(TestAseq({{kHold, Show(0), kLoop, kEnd}}), kLeft, kTop);
  ZQAnimation* shade = Make(TestAseq({{kHold, Show(1), kLoop, kEnd}}), kLeft - 1, kTop);
  const ZQTintShift darker{0, 0, 0, -0.5};
  shade->SetColorEffects(-1, std::span(&darker, 1));
  EXPECT_EQ(shade->Z(), kColorEffectZ);
  ZQPalette palette;
  Stage().OffscreenCanvas()->GetPalette(palette);
  const ZQTintTable table = BuildTintTable(palette, darker);

  // Under the shade's pixel (1, 0) lies the transparent corner of the animation below.
  const int32_t x = kLeft, y = kTop;
  const uint8_t beneath = PatternBackdrop::PixelAt(x, y);
  ASSERT_NE(table[table[beneath]], table[beneath]) << "a second tint would show";
  Tick();
  EXPECT_EQ(CanvasPixel(Stage(), x, y), table[beneath]);
  EXPECT_EQ(CanvasPixel(Stage(), x + 1, y), table[kFrameIndex]);
  EXPECT_EQ(CanvasPixel(Stage(), kLeft - 1, y), PatternBackdrop::PixelAt(kLeft - 1, y)) << "its own corner";

  // The animation below is drawn again over its old pixels, and something
  // elsewhere changes: the shade is repainted from the backdrop up.
  below->MarkForRedraw();
  Box("elsewhere", ZQRect(600, 400, 610, 410))->Invalidate();
  Tick();
  EXPECT_EQ(CanvasPixel(Stage(), x, y), table[beneath]);
  EXPECT_EQ(CanvasPixel(Stage(), x + 1, y), table[kFrameIndex]);

  // Shown again after it was hidden, in the same frame or a frame later, the
  // animation below is drawn over its area repainted from the backdrop up.
  for (const bool frame_between : {false, true}) {
    below->SetVisible(0);
    if (frame_between) Tick();
    below->SetVisible(1);
    Tick();
    EXPECT_EQ(CanvasPixel(Stage(), x, y), table[beneath]) << (frame_between ? "a frame between" : "in one frame");
    EXPECT_EQ(CanvasPixel(Stage(), x + 1, y), table[kFrameIndex]);
  }

  shade->SetColorEffects(0, {});
  Tick();
  EXPECT_EQ(Stage().AfterTickHook(), nullptr) << "the stage's own hook is back";
}

// A backdrop that keeps the patches of its picture that stamps cover.
class PatchBackdrop : public PatternBackdrop {
 public:
  using PatternBackdrop::PatternBackdrop;
  void SavePatch(const ZQRect& rect, const ZQTrinket* /*stamper*/) override {
    log.push_back("save");
    patches.push_back({rect, Canvas()->Width() ? Copy(rect) : std::vector<uint8_t>{}});
  }
  void RestorePatch(const ZQTrinket* /*stamper*/) override {
    log.push_back("restore");
    if (patches.empty()) return;
    auto& canvas = static_cast<ZQMemCanvas&>(*Canvas());
    const auto& [rect, pixels] = patches.front();
    for (int32_t y = rect.Top(), i = 0; y < rect.Bottom(); ++y) {
      for (int32_t x = rect.Left(); x < rect.Right(); ++x, ++i) {
        const_cast<host::Bitmap&>(canvas.Pixels()).SetPixelAt(x, y, pixels[static_cast<size_t>(i)]);
      }
    }
    patches.erase(patches.begin());
  }
  uint8_t PictureAt(int32_t x, int32_t y) {
    return static_cast<uint8_t>(static_cast<ZQMemCanvas&>(*Canvas()).Pixels().PixelAt(x, y));
  }

  std::vector<std::string> log;
  std::vector<std::pair<ZQRect, std::vector<uint8_t>>> patches;

 private:
  std::vector<uint8_t> Copy(const ZQRect& rect) {
    std::vector<uint8_t> pixels;
    for (int32_t y = rect.Top(); y < rect.Bottom(); ++y) {
      for (int32_t x = rect.Left(); x < rect.Right(); ++x) pixels.push_back(PictureAt(x, y));
    }
    return pixels;
  }
};

TEST_F(AnimationTest, AStampDrawsIntoTheBackdropUntilUnstamped) {
  auto* backdrop = new PatchBackdrop(640, 480);
  ZQPalette palette;
  Stage().OffscreenCanvas()->GetPalette(palette);
  backdrop->SetPalette(palette);
  Stage().SetBackdrop(backdrop);
  ZQAnimation* animation = Make(TestAseq({{Show(0), Show(1), kLoop, kEnd}}), kLeft, kTop);
  Tick();
  animation->Stamp();
  EXPECT_TRUE(animation->IsStamped());
  EXPECT_FALSE(animation->IsVisible());
  EXPECT_EQ(animation->State(), kAnimationStopped);
  EXPECT_EQ(backdrop->PictureAt(kLeft + 1, kTop), kFrameIndex);
  EXPECT_EQ(backdrop->PictureAt(kLeft, kTop), PatternBackdrop::PixelAt(kLeft, kTop)) << "a transparent pixel";
  animation->Stamp();
  EXPECT_EQ(backdrop->log, std::vector<std::string>{"save"}) << "stamped once";
  Tick();
  EXPECT_EQ(CanvasPixel(Stage(), kLeft + 1, kTop), kFrameIndex) << "the stage shows the stamp";

  animation->Unstamp();
  EXPECT_EQ(backdrop->log, (std::vector<std::string>{"save", "restore"}));
  EXPECT_EQ(backdrop->PictureAt(kLeft + 1, kTop), PatternBackdrop::PixelAt(kLeft + 1, kTop));
  EXPECT_TRUE(animation->IsVisible());
  EXPECT_EQ(animation->State(), kAnimationPaused);
  animation->Unstamp();
  EXPECT_EQ(backdrop->log.size(), 2u) << "unstamped once";

  // From a script with an argument, a stamp is for good.
  animation->CallScriptMethod("stamp", {"1"});
  EXPECT_FALSE(animation->IsStamped());
  EXPECT_EQ(backdrop->PictureAt(kLeft + 1, kTop), kFrameIndex);
  animation->Unstamp();
  EXPECT_EQ(backdrop->PictureAt(kLeft + 1, kTop), kFrameIndex);
  EXPECT_EQ(backdrop->log.size(), 2u);

  // A stamped animation that goes takes its stamp along, so that the patch
  // a later unstamp puts back is that one's own.
  ZQAnimation* other = Make(TestAseq({{Show(0), kEnd}}), 200, 100);
  other->Stamp();
  EXPECT_EQ(backdrop->PictureAt(201, 100), kFrameIndex);
  DestroyObject(other);
  EXPECT_EQ(backdrop->log, (std::vector<std::string>{"save", "restore", "save", "restore"}));
  EXPECT_EQ(backdrop->PictureAt(201, 100), PatternBackdrop::PixelAt(201, 100));
}

// On deep stages frames are drawn once into pictures that are copied; a
// frame turned or mirrored is another picture.
TEST(FrameCanvasCacheTest, KeepsOnePicturePerFrameAndDirection) {
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = ZQColor(static_cast<uint16_t>(i << 8), 0x8000, 0x1000);
  const ZQRemapTableRef remap = ZQColorRemapTable::Create(0, palette);
  const ZQAseq aseq = TestAseq({{Show(0), kEnd}});
  const ZQSpriteFrame& frame = *aseq.Frame(0);

  ZQFrameCanvasCache cache;
  ZQMemCanvas& plain = cache.Get(frame, 0, 0, 32, remap.Get());
  ZQMemCanvas& turned = cache.Get(frame, 0, 4, 32, remap.Get());
  EXPECT_EQ(&cache.Get(frame, 0, 0, 32, remap.Get()), &plain);
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_EQ(plain.Width(), 4);
  EXPECT_EQ(turned.Width(), 3);
  for (const auto& [canvas, direction] : {std::pair{&plain, 0}, std::pair{&turned, 4}}) {
    ZQMemCanvas expected(canvas->Width(), canvas->Height(), 32);
    expected.Erase(ZQColor(0, 0, 0));
    BlitSprite(0, 0, frame, expected, direction, ZQSpritePaint{nullptr, remap.Get()});
    for (int32_t y = 0; y < canvas->Height(); ++y) {
      for (int32_t x = 0; x < canvas->Width(); ++x) {
        EXPECT_EQ(canvas->Pixels().PixelAt(x, y), expected.Pixels().PixelAt(x, y)) << direction << " " << x << "," << y;
      }
    }
  }
  EXPECT_NE(plain.Pixels().PixelAt(2, 0), turned.Pixels().PixelAt(2, 0)) << "the transparent corner moved";
}

TEST_F(AnimationTest, ColoursAreReplacedInTheFramesNamed) {
  struct Case {
    const char* name;
    int32_t frame;
    uint8_t frame0, frame1;  // a pixel of each afterwards
  };
  const uint8_t f0 = kFrameIndex, f1 = kFrameIndex + 1;
  const Case cases[] = {
      {"every frame", ZQAseq::kAllFrames, 9, 9},
      {"frame 1", 1, f0, 9},
      {"the current entry's frame", -1, 9, f1},
      {"no such frame", 3, f0, f1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZQAnimation* animation = Make(TestAseq({{Show(0), Show(1), kEnd}}, 10, {}, 2));
    auto* copy = static_cast<ZQAnimation*>(animation->Clone());
    const std::pair<uint8_t, uint8_t> pairs[] = {{f0, 9}, {f1, 9}, {f0, 7}};
    animation->ReplaceColors(pairs, c.frame);
    EXPECT_EQ(animation->Data().Frame(0)->DecodeRow(1)[0], c.frame0);
    EXPECT_EQ(animation->Data().Frame(1)->DecodeRow(1)[0], c.frame1);
    EXPECT_EQ(copy->Data().Frame(0)->DecodeRow(1)[0], f0) << "the copy keeps its colours";
    DestroyObject(copy);
    DestroyObject(animation);
  }
  // The current entry shows no frame (a loop entry's code is the one that
  // means every frame), or one the data lack.
  for (const ZQAseqEntry& entry : {kHold, kLoop, Show(5)}) {
    ZQAnimation* animation = Make(TestAseq({{entry, Show(0), kEnd}}, 10, {}, 1));
    animation->SetPosition(0, true);
    animation->ReplaceColor(f0, 9, -1);
    EXPECT_EQ(animation->Data().Frame(0)->DecodeRow(1)[0], f0);
    DestroyObject(animation);
  }
}

}  // namespace
