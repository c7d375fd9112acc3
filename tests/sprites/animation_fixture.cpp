/*
 * Builds small animation data, puts animations on the test stage and plays them step by step.
 * Tests compose sequences with TestAseq, hand them to Make and read the outcome as text, from
 * EntriesText for the data and from ShownFrames for playback. Script events reach events_ through
 * the handlers that LogEvents sets. The fixture moves time only in Tick, which ShownFrames calls
 * once for each frame it notes.
 */
#include "tests/sprites/animation_fixture.h"

#include "engine/script/aseq_writer.h"
#include "host/clock.h"

ZQAseqEntry Show(int16_t code, int16_t x, int16_t y, int16_t param) { return ZQAseqEntry{x, y, code, param}; }

ZQAseqEntry Cue(int16_t sound_id) { return ZQAseqEntry{0, 0, kAseqSoundCue, sound_id}; }

ZQAseq TestAseq(std::vector<ZQAseq::Sequence> sequences, uint8_t frames_per_second, const ZQAseqPosition& position,
                int32_t frame_count) {
  std::vector<ZQSpriteFrame> frames;
  for (int32_t j = 0; j < frame_count; ++j) {
    std::vector<uint8_t> pixels(4 * 3, static_cast<uint8_t>(kFrameIndex + j));
    pixels[0] = 0;
    frames.push_back(*EncodeFrame(pixels.data(), 4, 4, 3, 0));
  }
  std::optional<ZQAseq> aseq = ZQAseq::Compose(frames_per_second, position, std::move(sequences), std::move(frames));
  EXPECT_TRUE(aseq.has_value());
  return *aseq;
}

// Codes without a word here appear as plain numbers, kSpecial's among them.
std::string EntriesText(const ZQAnimation& animation) {
  std::string text;
  for (const ZQAseqEntry& entry : animation.Data().Entries(animation.SequenceIndex())) {
    if (!text.empty()) text += ' ';
    switch (entry.code) {
      case kAseqLoop: text += "loop"; break;
      case kAseqEnd: text += "end"; break;
      case kAseqHold: text += "hold"; break;
      case kAseqSoundCue: text += "cue" + std::to_string(entry.param); break;
      default: text += std::to_string(entry.code);
    }
  }
  return text;
}

void AnimationTest::SetUp() {
  StageTest::SetUp();
  events_.clear();
  on_event_ = nullptr;
}

ZQAnimation* AnimationTest::Make(const ZQAseq& aseq, int32_t x, int32_t y) {
  auto* animation = new ZQAnimation(ZQAseqRef(aseq), x, y, &Stage());
  animation->SetClassName(ZQAnimation::kClassName);
  animation->RegisterMembers();
  LogEvents(animation, "a");
  return animation;
}

// The handler holds the animation weakly, because a handler may destroy it: the event is logged
// either way, but on_event_ runs only while the animation lives. on_event_ is read when the event
// fires, so a test can set it after Make.
void AnimationTest::LogEvents(ZQAnimation* animation, const std::string& name) {
  for (const char* event : {"paused", "special", "frameNotify"}) {
    const ZQWeak<ZQAnimation> held(animation);
    const CallFunction log([this, held, name, event] {
      events_.push_back(name + " " + event);
      if (on_event_ && held.Get()) on_event_(event, *held.Get());
    });
    animation->SetScriptEventHandler(event, &log, nullptr);
  }
}

void AnimationTest::Tick(uint32_t milliseconds) {
  // The clock goes first, so that the update sees the new time.
  host::AdvanceFakeClock(milliseconds);
  Stage().Update();
}

std::string AnimationTest::ShownFrames(ZQAnimation* animation, int count, uint32_t milliseconds) {
  const ZQWeak<ZQAnimation> held(animation);
  std::string shown;
  for (int i = 0; i < count; ++i) {
    Tick(milliseconds);
    if (!shown.empty()) shown += ' ';
    // Looked up afresh after each tick, since a handler run during the tick may have destroyed the
    // animation.
    ZQAnimation* alive = held.Get();
    shown += !alive                    ? "x"
             : !alive->IsVisible()     ? "-"
             : alive->ShownFrame() < 0 ? "."
                                       : std::to_string(alive->ShownFrame());
  }
  return shown;
}
