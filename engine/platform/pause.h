#pragma once
// The game's one pause. Three causes stop the game, each counted on its own:
// - kPauseForApplication: the program is not in front, or a system modal loop
//   runs (the application's hooks; they alternate and never nest);
// - kPauseForScripts: the scripts' PauseEverything (nests: the last release ends it);
// - kPauseForDialog: a script dialog is up (there is only ever one).
// Whatever stands still while the game is paused joins as a ZQPauseMember
// naming the causes it follows. Its pause callback runs when the first of
// them begins, its resume callback, with the milliseconds the member stood
// still, when the last of them ends; the two always alternate, starting with
// a pause. A member that joins while one of its causes is held is paused at
// once. Members are told in the order they joined; one may leave, or make or
// end others, from inside its callback.
//
// A class joins in one line. An action's delay, say:
//
//   class RDelay : public ZQScriptObject {
//     ...
//     void Tick() {
//       if (pause_.IsPaused()) return;  // its time does not run while the game stands still
//       if (host::NowMilliseconds() - start_ < remaining_) return;
//       task_.reset();  // the one way an idle task ends, also from inside its own run
//       ...
//     }
//     ZQOwned<ZQIdleTask> task_ = StartIdleTask(ZQMemberBinder<RDelay>(this, &RDelay::Tick));
//     // Declared last: its callbacks may use every other member.
//     ZQPauseMember pause_{kPauseMotion, [] {}, [this](uint32_t paused_ms) { start_ += paused_ms; }};
//   };
//
// Whoever pauses the game holds a cause and releases it once for each hold:
//
//   HoldPause(kPauseForScripts);
//   ...
//   ReleasePause(kPauseForScripts);
//
// A dialog also suspends every idle task but the stage's frame update through
// the task's own suspended flag; a class with a pause of its own (an action
// paused by a script) keeps its own flag rather than that one.
#include <cstdint>
#include <functional>

enum ZQPauseCause : uint32_t {
  kPauseForApplication = 1,
  kPauseForScripts = 2,
  kPauseForDialog = 4,
};
// What moves on its own (fidgets, motion paths, simple lines, timers, the
// actions' delays, the activities' idle work) stands still while the program
// is not in front, while the scripts pause everything and while a dialog is
// up, and goes on from where it stood.
constexpr uint32_t kPauseMotion = kPauseForApplication | kPauseForScripts | kPauseForDialog;
// The sound device stops while the program is not in front and under a
// dialog; the scripts' pause stops each sound instead, so that music may play on.
constexpr uint32_t kPauseSoundDevice = kPauseForApplication | kPauseForDialog;

// How much of a pause that began at `paused_at` and ends at `now` came after
// `time` (times of one clock, compared across its wrap): the whole pause for a
// time taken before it began, the part since `time` for one taken during it.
// A time moved on by this goes on after the pause from where it stood.
constexpr uint32_t PausedSince(uint32_t time, uint32_t paused_at, uint32_t now) {
  return now - (static_cast<int32_t>(time - paused_at) < 0 ? paused_at : time);
}

class ZQPauseMember {
 public:
  using Pause = std::function<void()>;
  using Resume = std::function<void(uint32_t paused_milliseconds)>;

  // Joins the pause for `causes` (a mask of ZQPauseCause).
  ZQPauseMember(uint32_t causes, Pause pause, Resume resume);
  // Leaves without a call of either callback.
  ~ZQPauseMember();
  ZQPauseMember(const ZQPauseMember&) = delete;
  ZQPauseMember& operator=(const ZQPauseMember&) = delete;

  bool IsPaused() const { return paused_; }

 private:
  friend class ZQPauseCounter;

  // Pauses or resumes the member when the held causes call for it.
  void Follow(uint32_t held_causes);

  uint32_t causes_;
  Pause pause_;
  Resume resume_;
  bool paused_ = false;
  uint32_t paused_at_ = 0;
};

// Holds the cause once more; its first hold pauses the members that follow it.
void HoldPause(ZQPauseCause cause);
// Takes one hold back; the last resumes the members no other held cause keeps
// paused. A release without a hold does nothing.
void ReleasePause(ZQPauseCause cause);
// How many holds of the cause are taken.
int PauseDepth(ZQPauseCause cause);
bool IsPauseHeld(ZQPauseCause cause);
// Releases every hold of the cause at once (a new run in one process, tests).
void ReleaseWholePause(ZQPauseCause cause);
// Releases every cause at once, as at the program's start.
void ReleaseEveryPause();
