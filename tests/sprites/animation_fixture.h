#pragma once
// Animations on a headless stage with a fake clock: data made from small
// frames, entries written compactly, a log of the script events the
// animations fire, and the steps of the stage's frame update.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/script/animation.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/call_function.h"

// Entries: frame `code` at offset (x, y) with `param`, and the controls.
ZQAseqEntry Show(int16_t code, int16_t x = 0, int16_t y = 0, int16_t param = 0);
inline constexpr ZQAseqEntry kLoop{0, 0, kAseqLoop, 0};
inline constexpr ZQAseqEntry kEnd{0, 0, kAseqEnd, 0};
inline constexpr ZQAseqEntry kHold{0, 0, kAseqHold, 0};
inline constexpr ZQAseqEntry kSpecial{0, 0, kAseqSpecial, 0};
ZQAseqEntry Cue(int16_t sound_id);

// Frame j (of `frame_count`) is 4 pixels wide and 3 high, of palette index
// 100 + j, with its top left pixel transparent (index 0).
ZQAseq TestAseq(std::vector<ZQAseq::Sequence> sequences, uint8_t frames_per_second = 10,
                const ZQAseqPosition& position = {}, int32_t frame_count = 3);
inline constexpr uint8_t kFrameIndex = 100;

// An entry list as text, for comparisons: "hold 0 1 cue7 loop end".
std::string EntriesText(const ZQAnimation& animation);

class AnimationTest : public StageTest {
 protected:
  void SetUp() override;

  // An animation at (x, y) on the stage, a script object of class
  // "ZQAnimation" whose events "paused", "special" and "frameNotify" are logged.
  ZQAnimation* Make(const ZQAseq& aseq, int32_t x = 0, int32_t y = 0);
  // Logs the events of an animation made otherwise (a copy).
  void LogEvents(ZQAnimation* animation, const std::string& name);
  // The clock moves on by `milliseconds`, then the stage runs its frame update.
  void Tick(uint32_t milliseconds = 100);
  // Ticks `count` times, noting after each the frame `animation` shows: "-"
  // while hidden, "." before any frame, "x" once destroyed.
  std::string ShownFrames(ZQAnimation* animation, int count, uint32_t milliseconds = 100);

  // "name paused", "name special", ...
  std::vector<std::string> events_;
  // Run after an event is logged, by event name.
  std::function<void(const std::string& event, ZQAnimation& animation)> on_event_;
};
