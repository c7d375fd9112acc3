// The stage's frame update on the headless display: 0, 30 and 100 opaque
// trinkets of 120 by 120 over a backdrop, with one of them or all of them
// moved by a pixel before each frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/platform/application.h"
#include "engine/script/stage.h"
#include "host/clock.h"
#include "host/headless_display.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"

namespace {

// Repaints with the white fill of the base backdrop.
class WhiteBackdrop : public ZQBackdrop {};

class Square : public ZQTrinket {
 public:
  Square(ZQTrinketStage* stage, int32_t left, int32_t top, uint8_t color) : ZQTrinket(stage), color_(color) {
    SetBounds(left, top, left + 120, top + 120);
    MarkForRedraw();
  }
  ZQScriptObject* Clone() override { return nullptr; }
  void Draw() override {
    ZQCanvas* canvas = StageCanvas();
    canvas->SetFillEnabled(true);
    canvas->SetFrameEnabled(false);
    canvas->SetFillColor(ZQColor(color_));
    canvas->DrawRect(Bounds());
  }

 private:
  uint8_t color_;
};

// A stage over the whole headless screen with `count` squares at seeded places.
class StageScene {
 public:
  explicit StageScene(int count) {
    host::InstallProgramResources(EmbeddedProgramResources());
    host::UseFakeClock();
    host::UseHeadlessDisplay();
    SetDirectDrawRequested(false);
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    stage_ = MakeOwned<ZQTrinketStage>(ZQRect(0, 0, 640, 480), new WhiteBackdrop);
    stage_->Activate();
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
      squares_.push_back(new Square(stage_.get(), static_cast<int32_t>(random() % 520),
                                    static_cast<int32_t>(random() % 360), static_cast<uint8_t>(30 + i)));
    }
    stage_->Update();
  }
  ~StageScene() {
    stage_.reset();
    app_.reset();
    host::UseRealClock();
  }

  // Moves every square in `squares` one pixel, back and forth.
  void Move(size_t first, size_t last) {
    step_ = -step_;
    for (size_t i = first; i < last && i < squares_.size(); ++i) {
      int32_t dx = step_, dy = 0;
      squares_[i]->MoveBy(dx, dy);
    }
  }
  size_t Count() const { return squares_.size(); }
  ZQTrinketStage& Stage() { return *stage_; }

 private:
  std::unique_ptr<ZQApplication> app_;
  ZQOwned<ZQTrinketStage> stage_;
  std::vector<Square*> squares_;  // owned by the stage
  int32_t step_ = 1;
};

void FrameWithOneMoved(benchmark::State& state) {
  StageScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.Move(0, 1);
    scene.Stage().Update();
  }
}
BENCHMARK(FrameWithOneMoved)->Arg(0)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

void FrameWithAllMoved(benchmark::State& state) {
  StageScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.Move(0, scene.Count());
    scene.Stage().Update();
  }
}
BENCHMARK(FrameWithAllMoved)->Arg(0)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
