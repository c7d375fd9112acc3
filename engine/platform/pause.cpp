#include "engine/platform/pause.h"

#include <array>
#include <bit>
#include <utility>

#include "engine/platform/list.h"
#include "host/clock.h"

// The holds of each cause and the members that follow them.
class ZQPauseCounter {
 public:
  static ZQPauseCounter& Get() {
    static ZQPauseCounter counter;
    return counter;
  }

  void Join(ZQPauseMember* member) {
    members_.Insert(member);
    member->Follow(HeldCauses());
  }
  void Leave(ZQPauseMember* member) { members_.Remove(member); }

  void Hold(ZQPauseCause cause) {
    if (depths_[Index(cause)]++ == 0) Tell();
  }
  void Release(ZQPauseCause cause) {
    int& depth = depths_[Index(cause)];
    if (depth == 0) return;
    if (--depth == 0) Tell();
  }
  void ReleaseWhole(ZQPauseCause cause) {
    if (std::exchange(depths_[Index(cause)], 0) != 0) Tell();
  }
  int Depth(ZQPauseCause cause) const { return depths_[Index(cause)]; }

 private:
  static size_t Index(ZQPauseCause cause) {
    return static_cast<size_t>(std::countr_zero(static_cast<uint32_t>(cause)));
  }

  uint32_t HeldCauses() const {
    uint32_t held = 0;
    for (size_t i = 0; i < depths_.size(); ++i) {
      if (depths_[i] > 0) held |= 1u << i;
    }
    return held;
  }
  // Each member compares the causes held now with its own state: a member
  // made or ended by another's callback is handled by the same walk, and the
  // state never goes out of step with the holds.
  void Tell() {
    members_.ForEach([this](ZQPauseMember* member) { member->Follow(HeldCauses()); });
  }

  std::array<int, 3> depths_{};
  ZQList<ZQPauseMember> members_;
};

ZQPauseMember::ZQPauseMember(uint32_t causes, Pause pause, Resume resume)
    : causes_(causes), pause_(std::move(pause)), resume_(std::move(resume)) {
  ZQPauseCounter::Get().Join(this);
}

ZQPauseMember::~ZQPauseMember() { ZQPauseCounter::Get().Leave(this); }

void ZQPauseMember::Follow(uint32_t held_causes) {
  const bool paused = (held_causes & causes_) != 0;
  if (paused == paused_) return;
  paused_ = paused;
  // Called through copies: a callback may end the member that holds it.
  if (paused) {
    paused_at_ = host::NowMilliseconds();
    if (Pause pause = pause_) pause();
  } else if (Resume resume = resume_) {
    resume(host::NowMilliseconds() - paused_at_);
  }
}

void HoldPause(ZQPauseCause cause) { ZQPauseCounter::Get().Hold(cause); }
void ReleasePause(ZQPauseCause cause) { ZQPauseCounter::Get().Release(cause); }
int PauseDepth(ZQPauseCause cause) { return ZQPauseCounter::Get().Depth(cause); }
bool IsPauseHeld(ZQPauseCause cause) { return PauseDepth(cause) > 0; }
void ReleaseWholePause(ZQPauseCause cause) { ZQPauseCounter::Get().ReleaseWhole(cause); }

void ReleaseEveryPause() {
  for (ZQPauseCause cause : {kPauseForApplication, kPauseForScripts, kPauseForDialog}) ReleaseWholePause(cause);
}
