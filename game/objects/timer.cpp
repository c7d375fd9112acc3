/*
 * Drives periodic script timers from idle tasks, all gated by one shared switch that the game's
 * pause also works. A timer lists itself with the switch when built and leaves it in OnDestroy, so
 * that ending a hold can move its last firing time on. MillisecondsUntilFire tells the idle task
 * when a tick is due, and Tick tests the same conditions again before it fires the script event or
 * rotates the palette.
 */
#include "game/objects/timer.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/pause.h"
#include "engine/script/members.h"
#include "engine/script/stage.h"
#include "host/clock.h"

namespace {

ZQScriptClassRecord timer_class;

// The class-wide run switch, which follows the game's pause, and the timers it holds.
struct TimerSwitch {
  void Stop() {
    // A second stop during a hold keeps the first moment, so the whole hold is counted.
    if (!stopped_at) stopped_at = host::NowMilliseconds();
  }
  void Start() {
    // Cleared before the timers are told; a start without a stop before it ends here.
    const std::optional<uint32_t> since = std::exchange(stopped_at, std::nullopt);
    if (!since) return;
    for (RTimer* timer : timers) timer->OnTimersStarted(*since, host::NowMilliseconds());
  }

  // The moment the timers were stopped, while they are.
  std::optional<uint32_t> stopped_at;
  std::vector<RTimer*> timers;
  // Declared after the state its callbacks use, so it is built last and destroyed first.
  ZQPauseMember pause{kPauseMotion, [this] { Stop(); }, [this](uint32_t) { Start(); }};
};

TimerSwitch& Timers() {
  static TimerSwitch timers;
  return timers;
}

struct PeriodArgs {
  int32_t period = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("period", period);
  }
};

struct ColorCyclingArgs {
  int32_t first = 0;
  int32_t blocks = 0;
  int32_t step = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("first", first);
    visit("blocks", blocks);
    visit("step", step);
  }
};

}  // namespace

void StopTimers() { Timers().Stop(); }
void StartTimers() { Timers().Start(); }
bool AreTimersRunning() { return !Timers().stopped_at; }

RTimer::RTimer(int32_t period) : period_(period), last_fire_(host::NowMilliseconds()) {
  const ZQMemberBinder<RTimer> tick(this, &RTimer::Tick);
  task_ = StartIdleTask(tick);
  task_->SetDue([this](uint32_t now) { return MillisecondsUntilFire(now); });
  Timers().timers.push_back(this);
}

RTimer::~RTimer() = default;

void RTimer::OnDestroy() {
  // The switch holds plain pointers, so a timer must leave the list before the next start walks
  // it.
  std::erase(Timers().timers, this);
  task_.reset();
}

void RTimer::OnTimersStarted(uint32_t stopped_at, uint32_t now) {
  last_fire_ += PausedSince(last_fire_, stopped_at, now);
}

void RTimer::Start() {
  running_ = true;
  // Starting a timer that already runs also begins a full new period.
  last_fire_ = host::NowMilliseconds();
}

bool RTimer::SetColorCycling(int32_t first, int32_t blocks, int32_t step) {
  // Computed in 64 bits so that large script values cannot overflow past the check. First 250 with
  // 3 blocks of 2 ends at 256 and passes.
  const int64_t end = first + static_cast<int64_t>(blocks) * step;
  if (first < 0 || blocks < 1 || step < 1 || end > 256) return false;
  cycle_ = Cycle{first, blocks, step};
  return true;
}

void RTimer::Tick() {
  if (!running_ || !AreTimersRunning() || IsGone()) return;
  // Fires only once the period has been exceeded.
  const uint32_t period = static_cast<uint32_t>(std::max(period_, 0));
  // With a period of 100, an elapsed 100 does not fire and 101 does; the unsigned difference stays
  // right when the clock wraps.
  if (host::NowMilliseconds() - last_fire_ <= period) return;
  if (cycle_) {
    RotatePalette();
  } else {
    ZQDispatchScope dispatch;
    FireScriptEvent("execute");
    if (IsGone()) return;
  }
  // The handler's own time does not count towards the next period.
  last_fire_ = host::NowMilliseconds();
}

uint32_t RTimer::MillisecondsUntilFire(uint32_t now) const {
  if (!running_ || !AreTimersRunning()) return kIdleNotDue;
  // Due once the period has been exceeded.
  return IdleDueAt(now, last_fire_ + static_cast<uint32_t>(std::max(period_, 0)) + 1);
}

void RTimer::RotatePalette() const {
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return;
  ZQPalette palette;
  stage->OffscreenCanvas()->GetPalette(palette);
  const auto first = static_cast<size_t>(cycle_->first);
  const auto step = static_cast<size_t>(cycle_->step);
  const size_t last_block = first + static_cast<size_t>(cycle_->blocks - 1) * step;
  // With first 10, 3 blocks and step 2, last_block is 14: entries 14 and 15 are saved, 10 to 13
  // move to 12 to 15, and the saved pair lands in 10 and 11. The loop runs downwards so that no
  // entry is overwritten before it has been copied.
  const std::vector<ZQColor> wrapped(palette.begin() + static_cast<ptrdiff_t>(last_block),
                                     palette.begin() + static_cast<ptrdiff_t>(last_block + step));
  for (size_t i = last_block; i-- > first;) palette[i + step] = palette[i];
  std::copy(wrapped.begin(), wrapped.end(), palette.begin() + static_cast<ptrdiff_t>(first));
  stage->SetPalette(palette, false);
  stage->BlitAll();
}

void RTimer::RegisterMembers() {
  ZQScriptMembers<RTimer> members(*this);
  members.Event("execute")
      .WriteOnlyProperty("frameCount", &RTimer::SetPeriod)
      .Method("colorCycling",
              [](RTimer& timer, const ColorCyclingArgs& args) {
                timer.SetColorCycling(args.first, args.blocks, args.step);
              })
      .Method("start", [](RTimer& timer) { timer.Start(); })
      .Method("pause", [](RTimer& timer) { timer.Pause(); });
}

void RegisterTimerClass() {
  RegisterScriptClass(&timer_class, RTimer::kClassName,
                      []() -> ZQScriptObject* { return new RTimer(ReadScriptArgs<PeriodArgs>().period); });
}

void UnregisterTimerClass() { UnregisterScriptClass(&timer_class); }
