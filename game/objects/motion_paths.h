#pragma once
// Motion paths: display objects moved along a line, a bouncing course or a
// hop, timed by the millisecond clock so that their speed does not depend on
// the frame rate.
//
// RLine, RBounce and RCurve are groups (RMultiTrinket, RAOPath the abstract
// base): scripts put members in them, and each step moves every member by the
// whole pixels the path's position advanced. One idle task steps every path,
// in order of construction; it exists while at least one path does.
// Positions are 16.16 fixed point in 64 bits; times are host milliseconds,
// compared by unsigned differences. RSimpleLine is a simpler line: an
// invisible trinket that moves its own copy of an RAnimation, stepped by the
// stage's tick pass.
//
// The game pauses them with everything else: PauseAllPaths and ResumeAllPaths
// for the paths (a second pause keeps the first pause's moment, a resume
// while not paused does nothing), PauseSimpleLines and ResumeSimpleLines for
// the simple lines. Paused, they stand; the resume moves their step times on
// by the pause (a bounce's time limit too), so that each goes on from where
// it stood, without a jump.
//
// Each path fires "finished" once per run; a handler may drop the path, or
// any other path, while the shared step walks them.
#include <cstdint>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"
#include "game/objects/group.h"

class RAnimation;

void PauseAllPaths();
void ResumeAllPaths();
bool ArePathsPaused();
void PauseSimpleLines();
void ResumeSimpleLines();
bool AreSimpleLinesPaused();
// The shared step: every living path's Step, in order of construction.
void StepAllPaths();
// When the shared step next has work, in milliseconds from the clock's `now`
// (its idle task's due time).
uint32_t MillisecondsUntilPathStep(uint32_t now);

// A straight move at a constant speed: the part that RLine and RSimpleLine share.
struct LineMotion {
  enum class Outcome { kWaiting, kMoved, kEnded };

  // Stands at (x, y), aimed at it, with duration × 6 ms to go.
  void Begin(int32_t x, int32_t y, int32_t duration);
  // The speed that reaches (tx, ty) in the time left; 0 with no time left.
  void Aim(int32_t tx, int32_t ty);
  // Moves on by `elapsed` ms, arriving exactly at the target when the time
  // is used up. The step after that ends the line at the target (at once
  // for a line of no duration); nothing once ended.
  Outcome Advance(uint32_t elapsed);
  bool HasEnded() const { return remaining < 0; }

  int64_t x = 0;
  int64_t y = 0;
  int64_t target_x = 0;
  int64_t target_y = 0;
  int64_t vx = 0;  // 16.16 pixels per millisecond
  int64_t vy = 0;
  int64_t remaining = 0;  // milliseconds; -1 once ended
};

class RAOPath : public RMultiTrinket {
 public:
  static constexpr const char* kClassName = "RAOPath";

  // The group's members with "x" and "y" read-only, the path's whole pixels; the event "finished".
  void RegisterMembers() override;
  virtual void Step() = 0;
  // When Step next has work, in milliseconds from the clock's `now`
  // (kIdleDueNextFrame, or kIdleNotDue while the path stands).
  virtual uint32_t MillisecondsUntilStep(uint32_t now) const = 0;
  // The paths' pause that began at `paused_at` ends `now`: the step time moves on by what it stood through.
  virtual void OnPathsResumed(uint32_t paused_at, uint32_t now);

  int32_t PixelX() const;
  int32_t PixelY() const;
  uint32_t LastStepTime() const { return last_step_; }

 protected:
  ~RAOPath() override;
  // Joins the path list, creating the shared step with the first path.
  RAOPath(int32_t x, int32_t y);
  // Leaves the path list, then empties the group.
  void OnDestroy() override;
  // Takes the new 16.16 position and moves the members by the whole pixels it changed.
  void MovePositionTo(int64_t x, int64_t y);
  void SetPosition(int32_t x, int32_t y);
  int64_t X16() const { return x_; }
  int64_t Y16() const { return y_; }
  // Fires "finished"; false when a handler destroyed the path.
  bool FireFinished();
  // A step of a path that a script stopped keeps its step time at `now`,
  // so that the time it stood does not count. The loop may
  // sleep through the frames in which it stands: the first step that moves
  // again counts at most one frame since the last.
  void StepStanding(uint32_t now);
  void StepMoving(uint32_t now);

  uint32_t last_step_;

 private:
  bool standing_ = false;
  int64_t x_ = 0;
  int64_t y_ = 0;
};

class RLine : public RAOPath {
 public:
  static constexpr const char* kClassName = "RLine";
  // Made stopped; `resume` starts it.
  RLine(int32_t x, int32_t y, int32_t duration);
  void SetTarget(int32_t tx, int32_t ty);
  void SetRunning(bool running) { running_ = running; }
  bool IsRunning() const { return running_; }
  const LineMotion& Motion() const { return motion_; }

  // The path's members, with "pause" and "resume" of the line in place of the group's.
  void RegisterMembers() override;
  void Step() override;
  uint32_t MillisecondsUntilStep(uint32_t now) const override;

 private:
  LineMotion motion_;
  bool running_ = false;
};

class RBounce : public RAOPath {
 public:
  static constexpr const char* kClassName = "RBounce";
  // Made stopped, with the box (0, 0, 0, 0); a speed of 0 counts as 1.
  RBounce(int32_t x, int32_t y, int32_t speed);
  // The velocity of the unit vector (dx, dy) over the speed; 0 for (0, 0).
  void SetDirection(int32_t dx, int32_t dy);
  void SetBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Played through the sound-effect service at each bounce; 0: none.
  void SetSoundEffect(int32_t id) { sound_effect_ = static_cast<int16_t>(id); }
  // In tenths of a second; 0: none.
  void SetTimeLimit(int32_t tenths) { time_limit_ = static_cast<int64_t>(tenths) * 100; }
  // A new run from (x, y), stopped; the members stay where they are.
  void ResetAll(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t speed);
  void Start();
  void Stop() { stopped_ = true; }
  bool IsStopped() const { return stopped_; }
  int32_t BounceCount() const { return bounces_; }

  void RegisterMembers() override;
  // Off the walls of its box; the floor ends the run at its third contact,
  // or with a time limit at its first contact once the limit has passed.
  void Step() override;
  uint32_t MillisecondsUntilStep(uint32_t now) const override;
  // The time limit counts playing time only.
  void OnPathsResumed(uint32_t paused_at, uint32_t now) override;

 private:
  int64_t vx_ = 0;
  int64_t vy_ = 0;
  int32_t bounces_ = 0;
  int64_t left_ = 0;
  int64_t top_ = 0;
  int64_t right_ = 0;
  int64_t bottom_ = 0;
  int32_t speed_;
  int64_t time_limit_ = 0;
  uint32_t start_time_ = 0;  // 0: taken at the first step
  int16_t sound_effect_ = 0;
  bool stopped_ = true;
};

class RCurve : public RAOPath {
 public:
  static constexpr const char* kClassName = "RCurve";
  // Hops of more steps are cut to this many.
  static constexpr int32_t kMostSteps = 10000;

  // A hop of n steps (1 to kMostSteps) of a half sine wave `amplitude`
  // pixels high; made idle, and in place until a target is given.
  RCurve(int32_t x, int32_t y, int32_t amplitude, int32_t n);
  void SetStepInterval(int64_t milliseconds) { step_interval_ = milliseconds; }
  // The last step; the curve stands idle past it.
  void SetEndStep(int32_t step);
  void SetSkip(int32_t skip) { skip_ = skip; }
  // Aims the hop at (x, y) over the steps after the skipped ones; no steps left: in place.
  void AimAt(int32_t x, int32_t y);
  // Bit 0: mirror while moving left; bit 1: mirror while moving down.
  void SetFlipFlags(int32_t flags) { flip_flags_ = static_cast<uint8_t>(flags); }
  void Start();
  bool IsRunning() const { return running_; }
  int32_t CurrentStep() const { return current_step_; }
  const std::vector<int64_t>& ArcTable() const { return arc_; }

  void RegisterMembers() override;
  // One step per interval: the members move and show their next frames.
  void Step() override;
  uint32_t MillisecondsUntilStep(uint32_t now) const override;

 private:
  int64_t vx_ = 0;
  int64_t vy_ = 0;
  std::vector<int64_t> arc_;  // per-step change of height, 16.16
  int64_t step_interval_ = 0;
  int32_t n_;
  int32_t current_step_;
  int32_t end_step_ = 0;
  int32_t skip_ = 0;
  int32_t first_moving_step_ = 0;
  bool running_ = false;
  uint8_t flip_flags_ = 0;
  uint8_t applied_direction_ = 0;
};

class RSimpleLine : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RSimpleLine";
  // An invisible trinket on the stage; made stopped, without animation.
  RSimpleLine(int32_t x, int32_t y, int32_t duration, ZQTrinketStage* stage);

  void SetTarget(int32_t tx, int32_t ty);
  // Takes the animation it moves (destroyed with the line), placed at the
  // line's start and hidden.
  void SetAnimation(RAnimation* animation);
  RAnimation* Animation() const { return animation_.Get(); }
  // Running shows the animation, stopping hides it.
  void SetRunning(bool running);
  bool IsRunning() const { return running_; }
  void ResetAll(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t duration);
  uint32_t LastStepTime() const { return last_step_; }
  const LineMotion& Motion() const { return motion_; }

  ZQScriptObject* Clone() override { return nullptr; }
  // Only "x", "y", "resetAll", "pause", "resume" and "finished".
  void RegisterMembers() override;
  void Tick() override;
  // Every frame while it runs; never while it stands, stopped or paused.
  uint32_t MillisecondsUntilTick(uint32_t) const override;
  void Draw() override {}
  // The simple lines' pause that began at `paused_at` ends `now`: the step time moves on by what it stood through.
  void OnSimpleLinesResumed(uint32_t paused_at, uint32_t now);

 protected:
  ~RSimpleLine() override;
  void OnDestroy() override;

 private:
  void PlaceAnimation();

  ZQWeak<RAnimation> animation_;
  LineMotion motion_;
  uint32_t last_step_;
  bool running_ = false;
};

// The script classes "RAOPath" (makes nothing), "RLine", "RBounce", "RCurve" and "RSimpleLine".
void RegisterMotionPathClasses();
void UnregisterMotionPathClasses();
