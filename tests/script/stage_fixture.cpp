/*
 * Gives stage tests an application, a stage with a patterned backdrop and single-coloured boxes,
 * and checks what was drawn. Events are handed straight to the stage, and the boxes and hooks they
 * reach write to stage_log. For the picture checks, ComposeStage paints the expected result from
 * scratch out of the backdrop pattern and the boxes, without using the stage's own drawing. The
 * comparison then reports the first differing pixel and saves both pictures.
 */
#include "tests/script/stage_fixture.h"

#include <algorithm>

#include "engine/platform/canvas.h"
#include "engine/platform/input.h"
#include "engine/script/module_state.h"
#include "engine/script/object.h"
#include "engine/script/services.h"
#include "host/input_events.h"
#include "host/message.h"
#include "host/screen.h"
#include "host/window_constants.h"
#include "tests/support/picture.h"

// Shared by boxes and hooks, so its order shows who was reached first. SetUp empties it.
std::vector<std::string> stage_log;

namespace {

// Distinct colours for every index, so that pictures tell the indices apart.
ZQPalette TestPalette() {
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    // Colour channels are 16 bits wide, so the 8-bit values go into the upper byte. Index 2 gives
    // red 2 << 8 = 512, green 253 << 8 = 64768 and blue 74 << 8 = 18944.
    palette[i] = ZQColor(static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8),
                         static_cast<uint16_t>((i * 37 % 256) << 8));
  }
  return palette;
}

std::string PointText(const ZQPoint& point) { return std::to_string(point.X()) + "," + std::to_string(point.Y()); }

// The logged name of a backdrop hook and the point it was called with.
class BackdropLogger : public ZQFunctor {
 public:
  explicit BackdropLogger(std::string what) : what_(std::move(what)) {}
  void InvokeWith(ZQValue point) override {
    stage_log.push_back("backdrop " + what_ + " " + PointText(*reinterpret_cast<const ZQPoint*>(point)));
  }
  // Without a value there is no point to report, so nothing is logged.
  void Invoke() override {}
  ZQFunctor* Clone() const override { return new BackdropLogger(*this); }

 private:
  std::string what_;
};

class WindowLogger : public ZQFunctor {
 public:
  explicit WindowLogger(std::string what) : what_(std::move(what)) {}
  // The value is ignored; both ways of calling leave the same entry.
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override { stage_log.push_back("window " + what_); }
  ZQFunctor* Clone() const override { return new WindowLogger(*this); }

 private:
  std::string what_;
};

std::string FailurePath(const std::string& suffix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "stage";
  // Names of parameterized tests contain "/", which would be taken for a folder. "Suite.Case/3"
  // with the suffix "canvas.actual" becomes "Suite.Case_3.canvas.actual.png".
  std::replace(name.begin(), name.end(), '/', '_');
  return std::string(TAMSEL_PICTURE_DIR) + "/" + name + "." + suffix + ".png";
}

}  // namespace

// ---- PatternBackdrop ----

PatternBackdrop::PatternBackdrop(int32_t width, int32_t height) : picture_(width, height, 8) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (!picture_.LockBits(bits, pitch)) return;
  for (int y = 0; y < height; ++y) {
    // Rows lie pitch bytes apart, which need not equal the width. ComposeStage uses the same
    // PixelAt, so backdrop and expectation agree.
    for (int x = 0; x < width; ++x) bits[y * pitch + x] = PixelAt(x, y);
  }
  picture_.UnlockBits();
}

int PatternBackdrop::DrawRegion(ZQCanvas& target, const ZQRegion& region, ZQRect& painted) {
  // Reports the bounding box as painted, while the region itself is passed to the copy as its
  // mask. Source and target positions are equal, so the picture is never shifted.
  painted = region.Bounds();
  target.CopyRect(picture_, painted, painted.Left(), painted.Top(), kSourceCopy, &region);
  return 1;
}

// ---- BoxTrinket ----

int BoxTrinket::alive = 0;

// The position in this list is the value bound to a handler in BindEvents and turned back into a
// name in ScriptEvent, so both must use the same list.
const std::vector<std::string>& BoxTrinket::LoggedEvents() {
  static const std::vector<std::string> events{"mouseDown", "mouseUp", "dblClick", "flyOn", "flyOff"};
  return events;
}

BoxTrinket::BoxTrinket(ZQTrinketStage* stage, std::string box_name, const ZQRect& bounds, uint8_t box_color, int32_t z,
                       int32_t redraw_mode)
    : ZQTrinket(stage, redraw_mode), name(std::move(box_name)), color(box_color) {
  ++alive;
  SetClassName(kClassName);
  // Must come before BindEvents, because a handler can only be set on an event that is already
  // registered.
  RegisterMembers();
  BindEvents();
  SetBoundsRect(bounds);
  SetAttribute(kAttributeZ, z);
  MarkForRedraw();
}

// A copy of "a" is called "a'", so the log tells them apart. The tick time and the draw count are
// not carried over, and the handlers are left to Clone.
BoxTrinket::BoxTrinket(const BoxTrinket& other)
    : ZQTrinket(other), name(other.name + "'"), color(other.color), on_tick(other.on_tick), on_event(other.on_event) {
  ++alive;
}

ZQScriptObject* BoxTrinket::Clone() {
  auto* copy = new BoxTrinket(*this);
  CopyScriptObject(this, copy);
  // The copied handlers still point at the original box. Binding again after the copy makes events
  // of the copy log under its own name.
  copy->BindEvents();
  return copy;
}

void BoxTrinket::BindEvents() {
  for (size_t i = 0; i < LoggedEvents().size(); ++i) {
    const ZQMemberBinder<BoxTrinket> handler(this, &BoxTrinket::ScriptEvent, static_cast<ZQValue>(i));
    SetScriptEventHandler(LoggedEvents()[i], &handler, nullptr);
  }
}

void BoxTrinket::ScriptEvent(ZQValue event_index) {
  const std::string& event = LoggedEvents()[static_cast<size_t>(event_index)];
  // Logged before the reaction runs, so entries made by the reaction follow it.
  stage_log.push_back(name + " " + event);
  auto reaction = on_event.find(event);
  if (reaction != on_event.end()) {
    auto run = reaction->second;  // the reaction may destroy this box
    run(*this);
  }
}

// A box without a tick function is never due. One without a set time is due at the next frame, and
// otherwise the time left is worked out from the clock.
uint32_t BoxTrinket::MillisecondsUntilTick(uint32_t clock) const {
  if (!on_tick) return kIdleNotDue;
  return tick_at ? IdleDueAt(clock, *tick_at) : kIdleDueNextFrame;
}

void BoxTrinket::Tick() {
  if (on_tick) {
    // Runs a copy, so the function stays alive even if it replaces on_tick or destroys the box.
    auto run = on_tick;
    run(*this);
  }
}

void BoxTrinket::Draw() {
  // Counted before the size check, so a call on an empty box counts as a draw too.
  ++draws;
  if (Bounds().Width() <= 0 || Bounds().Height() <= 0) return;
  ZQCanvas* canvas = StageCanvas();
  // Fill without a frame leaves one plain colour within the bounds, which is what ComposeStage
  // expects of a box.
  canvas->SetFillEnabled(true);
  canvas->SetFrameEnabled(false);
  canvas->SetFillColor(ZQColor(color));
  canvas->DrawRect(Bounds());
}

// ---- StageTest ----

void StageTest::SetUp() {
  HeadlessTest::SetUp();
  ResetScriptState();
  stage_log.clear();
  app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  MakeStage(ZQRect(0, 0, 640, 480));
  // The mouse rests where no test puts a trinket: hover tracking after bounds changes finds nothing.
  host::DeliverMouseMove({kRestingMouse.X(), kRestingMouse.Y()});
}

void StageTest::TearDown() {
  // The stage goes before the application it was created under, and the box count is checked in
  // between, when no stage is left to hold any.
  stage_.reset();
  EXPECT_EQ(BoxTrinket::alive, 0) << "the stage destroys every trinket it holds";
  app_.reset();
  ResetScriptState();
  HeadlessTest::TearDown();
}

// A negative width or height means the size of the rectangle. For a 640 by 480 rectangle with
// width 1000 and height -1 the backdrop is 1000 by 480, while the stage receives 1000 and -1 as
// given. The returned reference ends with the next call, which destroys the old stage first.
ZQTrinketStage& StageTest::MakeStage(const ZQRect& rect, int32_t width, int32_t height, bool page_flip) {
  stage_.reset();
  const int32_t canvas_width = width < 0 ? rect.Width() : width;
  const int32_t canvas_height = height < 0 ? rect.Height() : height;
  stage_ = MakeOwned<ZQTrinketStage>(rect, new PatternBackdrop(canvas_width, canvas_height), kFramePlain, width, height,
                                     page_flip);
  stage_->Activate();
  stage_->SetPalette(TestPalette(), false);
  return *stage_;
}

void StageTest::UseExclusiveDisplay() {
  stage_.reset();
  app_.reset();
  // The request is raised just while the application is constructed, so later ones are not
  // affected. No stage exists afterwards; a test has to call MakeStage before it uses one.
  SetDirectDrawRequested(true);
  app_ = std::make_unique<ZQApplication>(kDisplayExclusive, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  SetDirectDrawRequested(false);
}

// The pointer is for looking only: the stage destroys the box.
BoxTrinket* StageTest::Box(const std::string& name, const ZQRect& bounds, uint8_t color, int32_t z) {
  return new BoxTrinket(stage_.get(), name, bounds, color, z);
}

void StageTest::LogBackdropHooks() {
  ZQBackdrop* backdrop = stage_->Backdrop();
  const BackdropLogger down("down"), up("up"), move("move"), twice("double");
  backdrop->SetMouseDownHandler(&down);
  backdrop->SetMouseUpHandler(&up);
  backdrop->SetMouseMoveHandler(&move);
  backdrop->SetDoubleClickHandler(&twice);
}

void StageTest::Send(uint32_t message, int x, int y) {
  host::Message event;
  event.window = stage_->Window();
  event.message = message;
  event.lparam = host::PackPoint(x, y);
  // The stage's handlers take no parameters, so the event must be made current before one is
  // called. Messages outside the four cases below reach no handler.
  SetCurrentEvent(event);
  switch (message) {
    case host::kWmLButtonDown: stage_->OnMouseDown(); break;
    case host::kWmLButtonUp: stage_->OnMouseUp(); break;
    case host::kWmMouseMove: stage_->OnMouseMove(); break;
    case host::kWmLButtonDoubleClick: stage_->OnDoubleClick(); break;
    default: break;
  }
}

void StageTest::Key(uintptr_t key) {
  host::Message event;
  event.window = stage_->Window();
  event.message = host::kWmKeyDown;
  event.wparam = key;
  SetCurrentEvent(event);
  stage_->OnKeyDown();
}

void StageTest::Click(int x, int y) {
  Send(host::kWmLButtonDown, x, y);
  Send(host::kWmLButtonUp, x, y);
}

void StageTest::LogWindowHooks() {
  const WindowLogger down("down"), up("up"), move("move"), twice("double"), key("key");
  stage_->SetHook(ZQChildHook::kMouseDown, &down);
  stage_->SetHook(ZQChildHook::kMouseUp, &up);
  stage_->SetHook(ZQChildHook::kMouseMove, &move);
  stage_->SetHook(ZQChildHook::kDoubleClick, &twice);
  stage_->SetHook(ZQChildHook::kKeyDown, &key);
}

// ---- Composition ----

host::Bitmap ComposeStage(ZQTrinketStage& stage) {
  const ZQMemCanvas& canvas = *stage.OffscreenCanvas();
  host::Bitmap picture;
  picture.Create(canvas.Width(), canvas.Height(), 8);
  for (int y = 0; y < canvas.Height(); ++y) {
    uint8_t* row = picture.Row(y);
    for (int x = 0; x < canvas.Width(); ++x) row[x] = PatternBackdrop::PixelAt(x, y);
  }
  const ZQRect whole(0, 0, canvas.Width(), canvas.Height());
  // Later boxes paint over earlier ones, so the list has to run from back to front.
  ZQListIterator<ZQTrinket> walk(stage.Trinkets());
  for (walk.ToFirst(); !walk.AtEnd(); walk.Next()) {
    // The cast is unchecked: a stage compared this way may hold only BoxTrinket objects.
    auto* box = static_cast<BoxTrinket*>(walk.Current());
    if (!box->IsVisible() || box->Z() < stage.LowestDrawnZ()) continue;
    // The rows are written directly, so the area must lie within the picture. A box from x = -10
    // to 20 is filled from 0 to 20.
    ZQRect area = box->Bounds().Intersection(whole);
    if (box->ClipFlag()) area.Intersect(*box->MoveLimits());
    if (area.Width() <= 0 || area.Height() <= 0) continue;
    for (int y = area.Top(); y < area.Bottom(); ++y) {
      std::fill_n(picture.Row(y) + area.Left(), area.Width(), box->color);
    }
  }
  return picture;
}

namespace {

::testing::AssertionResult SamePixels(const host::Bitmap& actual, const host::Bitmap& expected,
                                      const std::string& what) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return ::testing::AssertionFailure() << what << ": the pictures differ in size";
  }
  for (int y = 0; y < expected.Height(); ++y) {
    // Whole rows are compared first, and only a row that differs is searched for the pixel to
    // report.
    if (std::equal(expected.Row(y), expected.Row(y) + expected.Width(), actual.Row(y))) continue;
    for (int x = 0; x < expected.Width(); ++x) {
      if (actual.PixelAt(x, y) == expected.PixelAt(x, y)) continue;
      WritePng(actual, FailurePath(what + ".actual"));
      WritePng(expected, FailurePath(what + ".expected"));
      return ::testing::AssertionFailure() << what << ": pixel (" << x << ", " << y << ") is " << actual.PixelAt(x, y)
                                           << ", expected " << expected.PixelAt(x, y);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult CanvasMatchesComposition(ZQTrinketStage& stage) {
  return SamePixels(stage.OffscreenCanvas()->Pixels(), ComposeStage(stage), "canvas");
}

::testing::AssertionResult ScreenMatchesComposition(ZQTrinketStage& stage) {
  // The whole screen is compared, so the stage's canvas must have the size of the screen.
  return SamePixels(host::TheScreen().Pixels(), ComposeStage(stage), "screen");
}

::testing::AssertionResult WindowMatchesCanvas(ZQTrinketStage& stage) {
  host::Bitmap window = CanvasPicture(*stage.Canvas());
  const host::Bitmap& canvas = stage.OffscreenCanvas()->Pixels();
  host::Bitmap visible;
  visible.Create(window.Width(), window.Height(), 8);
  for (int y = 0; y < window.Height(); ++y) {
    for (int x = 0; x < window.Width(); ++x) {
      // The window shows a part of the canvas: with ScrollX at 20, window column 0 is canvas
      // column 20.
      visible.SetPixelAt(x, y, canvas.PixelAt(x + stage.ScrollX(), y + stage.ScrollY()));
    }
  }
  return SamePixels(window, visible, "window");
}
