/*
 * Moves groups of stage objects along straight lines, bounces and hops, and single animations
 * along simple lines, on a millisecond clock. Positions are fixed-point numbers with 16 fraction
 * bits, and what is shown shifts by whole pixels. Paths join one shared family on construction and
 * leave it on destruction; its idle task calls each path's Step, while simple lines move in their
 * own Tick. Each object keeps the time of its last step, which pauses and standing must move on,
 * or the next step would jump. A finished event ends a run, and its handler may destroy the
 * object.
 */
#include "game/objects/motion_paths.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "engine/platform/application.h"
#include "engine/platform/geometry.h"
#include "engine/platform/pause.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "game/objects/game_animation.h"
#include "host/clock.h"

namespace {

// What "boundingBox" reads before the bottom, the setter's own value.
struct BoxStartArgs {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("left", left);
    visit("top", top);
    visit("right", right);
  }
};

// A start and a second point (a direction or a target) before the setter's own value.
struct TwoPointArgs {
  ScriptPointArgs from;
  ScriptPointArgs to;
  template <class Visitor>
  void Visit(Visitor& visit) {
    from.Visit(visit);
    visit("toX", to.x);
    visit("toY", to.y);
  }
};

// What the curve's "moveTo" reads before the y, the setter's own value.
struct CurveAimArgs {
  int32_t x = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
  }
};

// A start, a second point and one more number: a line's speed or a simple line's duration.
struct PathArgs {
  TwoPointArgs points;
  int32_t value = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    points.Visit(visit);
    visit("value", value);
  }
};

struct CurveArgs {
  ScriptPointArgs at;
  int32_t amplitude = 0;
  int32_t steps = 0;
  int32_t end_step = 0;
  int32_t time = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    at.Visit(visit);
    visit("amplitude", amplitude);
    visit("steps", steps);
    visit("endStep", end_step);
    visit("time", time);
  }
};

struct SimpleLineArgs {
  PathArgs path;
  ZQScriptObject* source = nullptr;
  template <class Visitor>
  void Visit(Visitor& visit) {
    path.Visit(visit);
    visit("source", source);
  }
};

ZQScriptClassRecord path_class;
ZQScriptClassRecord line_class;
ZQScriptClassRecord bounce_class;
ZQScriptClassRecord curve_class;
ZQScriptClassRecord simple_line_class;

uint32_t Now() { return host::NowMilliseconds(); }

// Widened before the multiplication, so that no pixel value overflows: 3 becomes 196608.
int64_t Fixed(int32_t pixels) { return static_cast<int64_t>(pixels) * 65536; }

// The shift rounds down, also below zero: -98304, which is -1.5 pixels, gives -2. Saturating keeps
// a far-off position from wrapping round.
int32_t WholePixels(int64_t fixed) { return ZQSaturate(fixed >> 16); }

// The paths, the one idle task that steps them, the simple lines, and the
// class-wide pause switches of the paths and the simple lines, which follow
// the game's pause. Ending a pause moves every step time on by the part of
// the pause it stood through, so that each goes on from where it stood.
class PathFamily {
 public:
  void Join(RAOPath* path) {
    paths_.push_back(path);
    if (paths_.size() > 1) return;
    stepper_ = StartIdleTask(ZQFunctionBinder([](ZQValue) { StepAllPaths(); }, 0));
    stepper_->SetDue(MillisecondsUntilPathStep);
  }

  void Leave(RAOPath* path) {
    std::erase(paths_, path);
    if (paths_.empty()) stepper_.reset();
  }

  void JoinLines(RSimpleLine* line) { simple_lines_.push_back(line); }
  void LeaveLines(RSimpleLine* line) { std::erase(simple_lines_, line); }

  // Runs `visit` on every path alive when the walk starts that is still alive when its turn comes.
  template <class Visit>
  void Walk(Visit visit) {
    // Steps run script handlers that can destroy paths or make new ones. The copied weak
    // references keep the loop valid while paths_ changes, and a path that joins meanwhile waits
    // for the next walk.
    std::vector<ZQWeak<RAOPath>> walk(paths_.begin(), paths_.end());
    ZQDispatchScope dispatch;
    for (const ZQWeak<RAOPath>& path : walk) {
      if (RAOPath* living = path.Get()) visit(*living);
    }
  }

  // A second pause keeps the first one's moment; a resume while not paused does nothing.
  void PauseAll() { Hold(paths_pause_); }
  void ResumeAll() {
    if (const std::optional<uint32_t> paused_at = Release(paths_pause_)) {
      Walk([&](RAOPath& path) { path.OnPathsResumed(*paused_at, Now()); });
    }
  }
  bool IsPaused() const { return paths_pause_.has_value(); }

  void PauseLines() { Hold(lines_pause_); }
  void ResumeLines() {
    if (const std::optional<uint32_t> paused_at = Release(lines_pause_)) {
      // The list can be walked directly, unlike paths_, because the call only changes a time and
      // runs no script.
      for (RSimpleLine* line : simple_lines_) line->OnSimpleLinesResumed(*paused_at, Now());
    }
  }
  bool AreLinesPaused() const { return lines_pause_.has_value(); }

  uint32_t MillisecondsUntilStep(uint32_t now) const {
    uint32_t until = kIdleNotDue;
    for (const RAOPath* path : paths_) until = std::min(until, path->MillisecondsUntilStep(now));
    return until;
  }

 private:
  // A pause is the moment it began, while it lasts.
  static void Hold(std::optional<uint32_t>& pause) {
    if (!pause) pause = Now();
  }
  static std::optional<uint32_t> Release(std::optional<uint32_t>& pause) { return std::exchange(pause, std::nullopt); }

  std::vector<RAOPath*> paths_;
  std::vector<RSimpleLine*> simple_lines_;
  ZQOwned<ZQIdleTask> stepper_;
  std::optional<uint32_t> paths_pause_;
  std::optional<uint32_t> lines_pause_;
  // The end of the game's pause releases both switches, also when PauseAllPaths or
  // PauseSimpleLines had set them earlier. The callbacks hold this object's address, so it must
  // not be moved; Paths keeps it as one static.
  ZQPauseMember game_pause_{kPauseMotion,
                            [this] {
                              PauseAll();
                              PauseLines();
                            },
                            [this](uint32_t) {
                              ResumeAll();
                              ResumeLines();
                            }};
};

PathFamily& Paths() {
  static PathFamily family;
  return family;
}

}  // namespace

// ---- Class-wide switches ----

void PauseAllPaths() { Paths().PauseAll(); }
void ResumeAllPaths() { Paths().ResumeAll(); }
bool ArePathsPaused() { return Paths().IsPaused(); }
void PauseSimpleLines() { Paths().PauseLines(); }
void ResumeSimpleLines() { Paths().ResumeLines(); }
bool AreSimpleLinesPaused() { return Paths().AreLinesPaused(); }

void StepAllPaths() {
  Paths().Walk([](RAOPath& path) { path.Step(); });
}

uint32_t MillisecondsUntilPathStep(uint32_t now) { return Paths().MillisecondsUntilStep(now); }

// ---- LineMotion ----

void LineMotion::Begin(int32_t start_x, int32_t start_y, int32_t duration) {
  x = target_x = Fixed(start_x);
  y = target_y = Fixed(start_y);
  vx = vy = 0;
  // A duration unit is 6 milliseconds: 50 gives 300. A negative duration leaves remaining below
  // zero, which Advance treats as nothing to do.
  remaining = static_cast<int64_t>(duration) * 6;
}

// Needs the time set by Begin, since the speed is the distance left over the time left. For 100
// pixels in 300 milliseconds vx is 6553600 / 300 = 21845, about a third of a pixel per
// millisecond. With remaining at 0 the speed is 0 and Advance jumps to the target instead.
void LineMotion::Aim(int32_t tx, int32_t ty) {
  target_x = Fixed(tx);
  target_y = Fixed(ty);
  vx = remaining > 0 ? (target_x - x) / remaining : 0;
  vy = remaining > 0 ? (target_y - y) / remaining : 0;
}

// Arrival and end are separate calls: the step that uses up the time reports kMoved, the next one
// reports kEnded once, and from then on the answer is kWaiting. The caller can thus show the last
// position before the end is announced.
LineMotion::Outcome LineMotion::Advance(uint32_t elapsed) {
  if (remaining < 0) return Outcome::kWaiting;
  if (remaining == 0) {
    x = target_x;
    y = target_y;
    remaining = -1;
    return Outcome::kEnded;
  }
  const int64_t step = std::min<int64_t>(elapsed, remaining);
  remaining -= step;
  // The speed is truncated; the last step lands on the target itself.
  x = remaining == 0 ? target_x : x + vx * step;
  y = remaining == 0 ? target_y : y + vy * step;
  return Outcome::kMoved;
}

// ---- RAOPath ----

RAOPath::RAOPath(int32_t x, int32_t y) : last_step_(Now()), x_(Fixed(x)), y_(Fixed(y)) { Paths().Join(this); }

RAOPath::~RAOPath() = default;

// Steps reach a standing path too whenever another path is due. They keep its step time fresh and
// mark it for StepMoving.
void RAOPath::StepStanding(uint32_t now) {
  last_step_ = now;
  standing_ = true;
}

// The first moving step after standing counts at most one frame. No step may have come while the
// path stood, since it asks for none, and without this cap the whole wait would become one jump.
void RAOPath::StepMoving(uint32_t now) {
  if (!standing_) return;
  standing_ = false;
  constexpr uint32_t kFrame = (1000 + host::kFramesPerSecond - 1) / host::kFramesPerSecond;
  // The signed difference stays right when the 32-bit clock wraps, and a step time ahead of now is
  // left alone.
  if (static_cast<int32_t>(now - last_step_) > static_cast<int32_t>(kFrame)) last_step_ = now - kFrame;
}

void RAOPath::OnPathsResumed(uint32_t paused_at, uint32_t now) {
  last_step_ += PausedSince(last_step_, paused_at, now);
}

void RAOPath::OnDestroy() {
  Paths().Leave(this);
  RMultiTrinket::OnDestroy();
}

int32_t RAOPath::PixelX() const { return WholePixels(x_); }
int32_t RAOPath::PixelY() const { return WholePixels(y_); }

void RAOPath::SetPosition(int32_t x, int32_t y) {
  x_ = Fixed(x);
  y_ = Fixed(y);
}

void RAOPath::MovePositionTo(int64_t x, int64_t y) {
  // The shift is the difference of the two whole-pixel positions, not the rounded difference of
  // the exact ones. Going from 1.75 to 2.25 moves the members by 1, and many small steps add up
  // without drift.
  const int64_t dx = (x >> 16) - (x_ >> 16);
  const int64_t dy = (y >> 16) - (y_ >> 16);
  x_ = x;
  y_ = y;
  if (dx == 0 && dy == 0) return;
  MoveBy(ZQSaturate(dx), ZQSaturate(dy));
}

bool RAOPath::FireFinished() {
  ZQDispatchScope dispatch;
  FireScriptEvent("finished");
  return !IsGone();
}

void RAOPath::RegisterMembers() {
  RMultiTrinket::RegisterMembers();
  ZQScriptMembers<RAOPath> members(*this);
  members.Event("finished").ReadOnlyProperty("x", &RAOPath::PixelX).ReadOnlyProperty("y", &RAOPath::PixelY);
}

// ---- RLine ----

RLine::RLine(int32_t x, int32_t y, int32_t duration) : RAOPath(x, y) { motion_.Begin(x, y, duration); }

void RLine::SetTarget(int32_t tx, int32_t ty) { motion_.Aim(tx, ty); }

void RLine::Step() {
  // While the paths are paused the step time stands with them; their resume moves it on.
  if (motion_.HasEnded() || ArePathsPaused()) return;
  const uint32_t now = Now();
  if (!running_) return StepStanding(now);
  StepMoving(now);
  const LineMotion::Outcome outcome = motion_.Advance(now - last_step_);
  MovePositionTo(motion_.x, motion_.y);
  // The target is shown before the event, and nothing of the line is touched after it, since the
  // handler may have destroyed it.
  if (outcome == LineMotion::Outcome::kEnded) {
    FireFinished();
    return;
  }
  last_step_ = now;
}

uint32_t RLine::MillisecondsUntilStep(uint32_t) const {
  return motion_.HasEnded() || ArePathsPaused() || !running_ ? kIdleNotDue : kIdleDueNextFrame;
}

void RLine::RegisterMembers() {
  RAOPath::RegisterMembers();
  ZQScriptMembers<RLine> members(*this);
  members.Method("pause", [](RLine& line) { line.SetRunning(false); }).Method("resume", [](RLine& line) {
    line.SetRunning(true);
  });
}

// ---- RBounce ----

RBounce::RBounce(int32_t x, int32_t y, int32_t speed) : RAOPath(x, y), speed_(speed) {}

void RBounce::SetDirection(int32_t dx, int32_t dy) {
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const int64_t ux = length > 0 ? static_cast<int64_t>(dx / length * 65536) : 0;
  const int64_t uy = length > 0 ? static_cast<int64_t>(dy / length * 65536) : 0;
  const int64_t divisor = speed_ == 0 ? 1 : speed_;
  vx_ = ux / divisor;
  vy_ = uy / divisor;
  bounces_ = 0;
}

void RBounce::SetBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left_ = Fixed(left);
  top_ = Fixed(top);
  right_ = Fixed(right);
  bottom_ = Fixed(bottom);
}

// Leaves the bounce stopped until Start. speed_ is set before SetDirection because the velocity is
// divided by it, and a start_time_ of 0 tells Step to take the start of a new run.
void RBounce::ResetAll(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t speed) {
  vx_ = vy_ = 0;
  bounces_ = 0;
  start_time_ = 0;
  SetPosition(x, y);
  speed_ = speed;
  SetDirection(dx, dy);
  stopped_ = true;
}

// Time spent stopped is not motion, so the step time begins again here. The bounce count and the
// run's start stay, and a start after a stop goes on with the same run.
void RBounce::Start() {
  stopped_ = false;
  last_step_ = Now();
}

uint32_t RBounce::MillisecondsUntilStep(uint32_t) const {
  return ArePathsPaused() || stopped_ ? kIdleNotDue : kIdleDueNextFrame;
}

void RBounce::Step() {
  if (ArePathsPaused() || stopped_) return;
  const uint32_t now = Now();
  if (start_time_ == 0) start_time_ = last_step_;
  const int64_t elapsed = now - last_step_;
  const int64_t x = X16();
  const int64_t y = Y16();
  int64_t extra_x = 0;
  int64_t extra_y = 0;
  bool bounced = false;
  // The walls are tested where the bounce stood before this step.
  if (y > bottom_) {
    vy_ = -vy_;
    // Brings the bounce back to the wall on top of the turned motion. At 103 with the bottom at
    // 100, moving 0.1 a millisecond for 16 milliseconds, the result is 103 - 1.6 - 3 = 98.4.
    extra_y = bottom_ - y;
    // Only the bottom counts towards the end. Without a time limit the first two hits turn back
    // and the third stops the run; with a limit of 2000, hits before 2000 milliseconds are not
    // counted and the first one from then on ends it, with no further move.
    if (time_limit_ == 0 || static_cast<int64_t>(now - start_time_) >= time_limit_) ++bounces_;
    if ((time_limit_ != 0 && bounces_ > 0) || (time_limit_ == 0 && bounces_ >= 3)) {
      stopped_ = true;
      FireFinished();
      return;
    }
    bounced = true;
  }
  if (y < top_) {
    vy_ = -vy_;
    extra_y = top_ - y;
    bounced = true;
  }
  if (x > right_) {
    vx_ = -vx_;
    extra_x = right_ - x;
    bounced = true;
  }
  if (x < left_) {
    vx_ = -vx_;
    extra_x = left_ - x;
    bounced = true;
  }
  MovePositionTo(x + vx_ * elapsed + extra_x, y + vy_ * elapsed + extra_y);
  const auto play_sound_effect = Services().play_sound_effect;
  if (sound_effect_ != 0 && bounced && play_sound_effect) {
    ZQDispatchScope dispatch;
    play_sound_effect(sound_effect_);
    if (IsGone()) return;
  }
  last_step_ = now;
}

// Moves the start of the run on as well, so that a pause does not use up the time limit.
void RBounce::OnPathsResumed(uint32_t paused_at, uint32_t now) {
  // A run whose start is not yet taken takes it after the pause anyway.
  if (start_time_ != 0) start_time_ += PausedSince(start_time_, paused_at, now);
  RAOPath::OnPathsResumed(paused_at, now);
}

void RBounce::RegisterMembers() {
  RAOPath::RegisterMembers();
  ZQScriptMembers<RBounce> members(*this);
  members
      .WriteOnlyProperty("boundingBox",
                         [](RBounce& bounce, int32_t bottom) {
                           const auto box = ReadScriptArgs<BoxStartArgs>();
                           bounce.SetBox(box.left, box.top, box.right, bottom);
                         })
      .WriteOnlyProperty("SFX", &RBounce::SetSoundEffect)
      .WriteOnlyProperty("timeLimit", &RBounce::SetTimeLimit)
      .WriteOnlyProperty("resetAll",
                         [](RBounce& bounce, int32_t speed) {
                           const auto points = ReadScriptArgs<TwoPointArgs>();
                           bounce.ResetAll(points.from.x, points.from.y, points.to.x, points.to.y, speed);
                         })
      .Method("start", [](RBounce& bounce) { bounce.Start(); })
      .Method("stop", [](RBounce& bounce) { bounce.Stop(); });
}

// ---- RCurve ----

RCurve::RCurve(int32_t x, int32_t y, int32_t amplitude, int32_t n)
    : RAOPath(x, y), n_(std::clamp(n, 1, kMostSteps)), current_step_(n_ + 1) {
  // The per-step changes of height of a half sine wave: up (negative) and down again.
  constexpr double kPi = 3.14159265359;
  const double height = static_cast<double>(amplitude) * 65536;
  // Each entry is a difference between truncated heights, so rounding does not pile up and the
  // changes add up to a return to the starting height. An amplitude of 10 pixels over 2 steps
  // gives -655360 and then 655360.
  int64_t previous = 0;
  arc_.reserve(static_cast<size_t>(n_));
  for (int32_t i = 1; i <= n_; ++i) {
    const auto m = static_cast<int64_t>(-std::sin(i * (180.0 / n_) / 180 * kPi) * height);
    arc_.push_back(m - previous);
    previous = m;
  }
}

void RCurve::SetEndStep(int32_t step) {
  end_step_ = step;
  current_step_ = ZQSaturatedSum(step, 1);
}

// skip_ must have its value before this call, because the way is shared among the steps left after
// it. With 10 steps and a skip of 2, each of 8 steps covers an eighth; Step adds 1 to
// first_moving_step_ as the run begins, so steps 3 to 10 move.
void RCurve::AimAt(int32_t x, int32_t y) {
  const int64_t steps = static_cast<int64_t>(n_) - skip_;
  vx_ = steps > 0 ? (Fixed(x) - X16()) / steps : 0;
  vy_ = steps > 0 ? (Fixed(y) - Y16()) / steps : 0;
  first_moving_step_ = skip_;
}

void RCurve::Start() {
  running_ = true;
  current_step_ = 0;
  last_step_ = Now();
}

void RCurve::Step() {
  if (ArePathsPaused()) return;
  const uint32_t now = Now();
  if (!running_) return StepStanding(now);
  StepMoving(now);
  ZQDispatchScope dispatch;
  if (current_step_ > end_step_) {
    RewindFrames();
    if (IsGone()) return;
    // Cleared before the event, so that a handler that starts the curve again is not undone.
    running_ = false;
    FireFinished();
    return;
  }
  if (current_step_ == 0) {
    current_step_ = 1;
    first_moving_step_ = ZQSaturatedSum(first_moving_step_, 1);
    if (applied_direction_ != 0) {
      SetDrawDirection(0);
      applied_direction_ = 0;
    }
    // Flag 1 lets a move to the left set the draw direction, and flag 2 a move down. With flags 3,
    // a negative vx_ and a positive vy_ give direction 3, while moving right and up gives 0.
    // Returning here lets the first step wait a full interval from the turn.
    if (flip_flags_ != 0) {
      applied_direction_ =
          static_cast<uint8_t>(((flip_flags_ & 1) && vx_ < 0 ? 1 : 0) + ((flip_flags_ & 2) && vy_ > 0 ? 2 : 0));
      SetDrawDirection(applied_direction_);
      last_step_ = now;
      return;
    }
  }
  if (static_cast<int64_t>(now - last_step_) < step_interval_) return;
  // Steps outside this range only advance the frames: the skipped ones at the front, and those
  // between n_ and end_step_. current_step_ is at least 1 here, so the index into arc_ is valid.
  if (first_moving_step_ <= current_step_ && current_step_ <= n_) {
    MovePositionTo(X16() + vx_, Y16() + vy_ + arc_[static_cast<size_t>(current_step_ - 1)]);
  }
  // Every step shows the members' next frames, moving or not.
  StepFrames();
  if (IsGone()) return;
  ++current_step_;
  last_step_ = now;
}

uint32_t RCurve::MillisecondsUntilStep(uint32_t now) const {
  if (ArePathsPaused() || !running_) return kIdleNotDue;
  if (current_step_ == 0 || current_step_ > end_step_) return kIdleDueNextFrame;
  // Last step at 1000, now 1010 and an interval of 50 give -10 + 50 = 40. The signed difference
  // holds across a wrap of the clock.
  const int64_t left = static_cast<int32_t>(last_step_ - now) + step_interval_;
  return left <= 0 ? kIdleDueNextFrame : static_cast<uint32_t>(std::min<int64_t>(left, INT32_MAX));
}

void RCurve::RegisterMembers() {
  RAOPath::RegisterMembers();
  ZQScriptMembers<RCurve> members(*this);
  members.WriteOnlyProperty("skip", &RCurve::SetSkip)
      .WriteOnlyProperty("moveTo", [](RCurve& curve, int32_t y) { curve.AimAt(ReadScriptArgs<CurveAimArgs>().x, y); })
      .WriteOnlyProperty("flipDirection", &RCurve::SetFlipFlags)
      .Method("start", [](RCurve& curve) { curve.Start(); });
}

// ---- RSimpleLine ----

RSimpleLine::RSimpleLine(int32_t x, int32_t y, int32_t duration, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), last_step_(Now()) {
  motion_.Begin(x, y, duration);
  Paths().JoinLines(this);
}

RSimpleLine::~RSimpleLine() = default;

void RSimpleLine::OnDestroy() {
  Paths().LeaveLines(this);
  DestroyObject(animation_.Get());
  ZQTrinket::OnDestroy();
}

void RSimpleLine::OnSimpleLinesResumed(uint32_t paused_at, uint32_t now) {
  last_step_ += PausedSince(last_step_, paused_at, now);
}

uint32_t RSimpleLine::MillisecondsUntilTick(uint32_t) const {
  return motion_.HasEnded() || AreSimpleLinesPaused() || !running_ ? kIdleNotDue : kIdleDueNextFrame;
}

void RSimpleLine::SetTarget(int32_t tx, int32_t ty) { motion_.Aim(tx, ty); }

// Takes ownership: the animation held before is destroyed here, and the new one goes when the line
// does.
void RSimpleLine::SetAnimation(RAnimation* animation) {
  DestroyObject(animation_.Get());
  animation_.Reset(animation);
  PlaceAnimation();
}

void RSimpleLine::PlaceAnimation() {
  RAnimation* animation = animation_.Get();
  if (!animation) return;
  animation->MoveTo(WholePixels(motion_.x), WholePixels(motion_.y));
  animation->SetVisible(0);
}

void RSimpleLine::SetRunning(bool running) {
  // Its time runs from the resume: the time it stood is not motion.
  if (running && !running_) last_step_ = Now();
  running_ = running;
  if (RAnimation* animation = animation_.Get()) animation->SetVisible(running ? 1 : 0);
}

// Begin must come before SetTarget, which reads the new start and time. The line is left stopped
// with its animation hidden, until a resume.
void RSimpleLine::ResetAll(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t duration) {
  motion_.Begin(x, y, duration);
  last_step_ = Now();
  running_ = false;
  SetTarget(tx, ty);
  PlaceAnimation();
}

void RSimpleLine::Tick() {
  // Stopped or paused, the step time stands: a resume moves it on.
  if (motion_.HasEnded() || AreSimpleLinesPaused() || !running_) return;
  const uint32_t now = Now();
  const int64_t old_x = motion_.x;
  const int64_t old_y = motion_.y;
  const LineMotion::Outcome outcome = motion_.Advance(now - last_step_);
  int32_t dx = static_cast<int32_t>((motion_.x >> 16) - (old_x >> 16));
  int32_t dy = static_cast<int32_t>((motion_.y >> 16) - (old_y >> 16));
  if (RAnimation* animation = animation_.Get(); animation && (dx != 0 || dy != 0)) {
    animation->MoveBy(dx, dy);
  }
  if (outcome == LineMotion::Outcome::kEnded) {
    ZQDispatchScope dispatch;
    FireScriptEvent("finished");
    return;
  }
  last_step_ = now;
}

void RSimpleLine::RegisterMembers() {
  ZQScriptMembers<RSimpleLine> members(*this);
  members.Event("finished")
      .ReadOnlyProperty("x", [](RSimpleLine& line) { return WholePixels(line.motion_.x); })
      .ReadOnlyProperty("y", [](RSimpleLine& line) { return WholePixels(line.motion_.y); })
      .WriteOnlyProperty("resetAll",
                         [](RSimpleLine& line, int32_t duration) {
                           const auto points = ReadScriptArgs<TwoPointArgs>();
                           line.ResetAll(points.from.x, points.from.y, points.to.x, points.to.y, duration);
                         })
      .Method("pause", [](RSimpleLine& line) { line.SetRunning(false); })
      .Method("resume", [](RSimpleLine& line) { line.SetRunning(true); });
}

// ---- Script classes ----

namespace {

ZQScriptObject* MakeLine() {
  const auto args = ReadScriptArgs<PathArgs>();
  const TwoPointArgs& points = args.points;
  auto* line = new RLine(points.from.x, points.from.y, args.value);
  line->SetTarget(points.to.x, points.to.y);
  return line;
}

ZQScriptObject* MakeBounce() {
  const auto args = ReadScriptArgs<PathArgs>();
  const TwoPointArgs& points = args.points;
  auto* bounce = new RBounce(points.from.x, points.from.y, args.value);
  bounce->SetDirection(points.to.x, points.to.y);
  return bounce;
}

ZQScriptObject* MakeCurve() {
  const auto args = ReadScriptArgs<CurveArgs>();
  const int32_t n = args.steps;
  // A hop of no steps has nothing to divide its time among.
  if (n <= 0) return nullptr;
  auto* curve = new RCurve(args.at.x, args.at.y, args.amplitude, n);
  // The time is in tenths of a second and spread over the steps: 12 over 10 steps gives 1200 / 10
  // = 120 milliseconds each. The same upper bound as in the constructor keeps the divisor equal to
  // its n_.
  curve->SetStepInterval(static_cast<int64_t>(args.time) * 100 / std::min(n, RCurve::kMostSteps));
  curve->SetEndStep(args.end_step);
  return curve;
}

ZQScriptObject* MakeSimpleLine() {
  const auto args = ReadScriptArgs<SimpleLineArgs>();
  const TwoPointArgs& points = args.path.points;
  auto* source = dynamic_cast<RAnimation*>(args.source);
  if (!source) return nullptr;
  auto* line = new RSimpleLine(points.from.x, points.from.y, args.path.value, ZQTrinketStage::CurrentStage());
  line->SetTarget(points.to.x, points.to.y);
  line->SetAnimation(source->PlainCopy());
  return line;
}

}  // namespace

void RegisterMotionPathClasses() {
  // The base class is registered by name, but its maker returns null, so a script cannot build a
  // bare path.
  RegisterScriptClass(&path_class, RAOPath::kClassName, []() -> ZQScriptObject* { return nullptr; });
  RegisterScriptClass(&line_class, RLine::kClassName, MakeLine);
  RegisterScriptClass(&bounce_class, RBounce::kClassName, MakeBounce);
  RegisterScriptClass(&curve_class, RCurve::kClassName, MakeCurve);
  RegisterScriptClass(&simple_line_class, RSimpleLine::kClassName, MakeSimpleLine);
}

void UnregisterMotionPathClasses() {
  for (ZQScriptClassRecord* record : {&path_class, &line_class, &bounce_class, &curve_class, &simple_line_class}) {
    UnregisterScriptClass(record);
  }
}
