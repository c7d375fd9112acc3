// Random operations over many frames on many trinkets: after every frame the
// stage canvas must equal a full recomposition of the stage, and the window
// must show the canvas. Seeded, so that a failure repeats.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/script/stage_fixture.h"

namespace {

class StageRecompositionTest : public StageTest {
 public:
  using StageTest::Stage;

  int Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Random(1, 100) <= percent; }

  ZQRect RandomRect() {
    if (Chance(3)) return ZQRect::kEmpty;
    const int left = Random(-40, 340);
    const int top = Random(-40, 260);
    return ZQRect(left, top, left + Random(0, 90), top + Random(0, 70));
  }

  // A live trinket of the stage, or null when there is none.
  BoxTrinket* AnyBox() {
    const int count = Stage().Trinkets().Count();
    if (count == 0) return nullptr;
    ZQListIterator<ZQTrinket> walk(Stage().Trinkets());
    walk.Advance(Random(0, count - 1));
    return static_cast<BoxTrinket*>(walk.Current());
  }

  // A box whose handlers and ticks create and destroy trinkets, itself included.
  BoxTrinket* NewBox() {
    auto* box = new BoxTrinket(&Stage(), "box", RandomRect(), static_cast<uint8_t>(Random(30, 200)), Random(-3, 3),
                               Chance(50) ? kRedrawBoundingRect : kRedrawExactRegion);
    if (Chance(20)) box->on_event["mouseUp"] = [](BoxTrinket& self) { DestroyObject(&self); };
    if (Chance(20)) box->on_event["mouseDown"] = [this](BoxTrinket&) { NewBox(); };
    if (Chance(10)) box->on_event["flyOn"] = [this](BoxTrinket& self) { self.SetX(self.X() + Random(-20, 20)); };
    if (Chance(5)) box->on_event["flyOff"] = [](BoxTrinket& self) { DestroyObject(&self); };
    if (Chance(10)) {
      box->on_tick = [this](BoxTrinket& self) {
        if (Chance(3)) return DestroyObject(&self);
        if (Chance(3)) return DestroyObject(AnyBox());
        int32_t dx = Random(-4, 4), dy = Random(-4, 4);
        self.MoveBy(dx, dy);
      };
    }
    return box;
  }

  ZQPoint RandomPoint() { return ZQPoint(Random(0, 319), Random(0, 239)); }

  void RandomOperation() {
    BoxTrinket* box = AnyBox();
    const int operation = Random(0, 19);
    if (!box && operation > 1) return;
    switch (operation) {
      case 0:
      case 1: NewBox(); break;
      case 2: DestroyObject(box); break;
      case 3: box->MoveTo(Random(-40, 340), Random(-40, 260)); break;
      case 4: {
        int32_t dx = Random(-30, 30), dy = Random(-30, 30);
        box->MoveBy(dx, dy);
        break;
      }
      case 5: box->SetZ(Chance(5) ? -32768 : Random(-3, 3)); break;
      case 6: box->SetTopLayer(Random(0, 3)); break;
      case 7: Chance(50) ? box->BringToFront() : box->SendToBack(); break;
      case 8: box->SetVisible(!box->IsVisible()); break;
      case 9: Chance(50) ? box->SetFlags(1 << Random(0, 9)) : box->ClearFlags(1 << Random(0, 9)); break;
      case 10:
        box->Invalidate();
        box->SetMoveLimits(RandomRect());
        box->SetClipFlag(Random(0, 1));
        break;
      case 11:
        box->Invalidate();
        box->SetBoundsRect(RandomRect());
        break;
      case 12:
        box->color = static_cast<uint8_t>(Random(30, 200));
        box->MarkForRedraw();
        break;
      case 13: box->InvalidateRegion(RegionOfRect(RandomRect())); break;
      case 14: box->Clone(); break;
      case 15: {
        const ZQPoint point = RandomPoint();
        Stage().MouseDown(point);
        if (Chance(70)) Stage().MouseMove(ZQPoint(point.X() + Random(-25, 25), point.Y() + Random(-25, 25)));
        if (Chance(80)) Stage().MouseUp(RandomPoint());
        break;
      }
      case 16: Stage().MouseMove(RandomPoint()); break;
      case 17: Chance(50) ? Stage().SetFlags(kTrinketNoTick) : Stage().ClearFlags(kTrinketNoTick); break;
      case 18: box->SetAttribute(kAttributePosition, box->X(), box->Y()); break;
      default: Stage().DoubleClick(RandomPoint()); break;
    }
  }

  std::mt19937 random_;
};

// Forty boxes, then frames of a few random operations each; `check` judges
// every frame. Like a pass of the application's loop, a frame deletes what
// was destroyed meanwhile at its end.
void RunFrames(StageRecompositionTest& test, int frames, const std::function<::testing::AssertionResult()>& check) {
  for (int i = 0; i < 40; ++i) test.NewBox();
  for (int frame = 0; frame < frames; ++frame) {
    ZQDispatchScope pass;
    const int operations = test.Random(0, 6);
    for (int i = 0; i < operations; ++i) test.RandomOperation();
    test.Stage().Update();
    ASSERT_TRUE(check()) << "frame " << frame;
  }
}

TEST_F(StageRecompositionTest, EveryFrameEqualsAFullRecomposition) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    random_.seed(seed);
    // Every other stage has a larger canvas, which the window shows from a scroll offset.
    if (seed % 2) {
      MakeStage(ZQRect(0, 0, 320, 240));
    } else {
      MakeStage(ZQRect(0, 0, 280, 200), 320, 240);
      Stage().SetScroll(25, 30);
    }
    RunFrames(*this, 120, [this]() -> ::testing::AssertionResult {
      if (auto canvas = CanvasMatchesComposition(Stage()); !canvas) return canvas;
      return WindowMatchesCanvas(Stage());
    });
    if (HasFatalFailure()) return;
  }
}

TEST_F(StageRecompositionTest, WithPageFlippingEveryFrameShowsAFullRecomposition) {
  UseExclusiveDisplay();
  for (uint32_t seed = 11; seed <= 13; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    random_.seed(seed);
    MakeStage(ZQRect(0, 0, 640, 480), -1, -1, true);
    ASSERT_TRUE(Stage().FlipsPages());
    RunFrames(*this, 60, [this] { return ScreenMatchesComposition(Stage()); });
    if (HasFatalFailure()) return;
  }
}

}  // namespace
