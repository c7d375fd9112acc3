// RPButton on the headless stage: its looks as the mouse presses, leaves and
// comes back, the click sound on a fake wave-out device, and when the click
// is delivered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/button.h"
#include "engine/script/command.h"
#include "host/clock.h"
#include "host/window_constants.h"
#include "tests/sprites/animation_fixture.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/wave_files.h"

namespace {

// The scripts in these tests spell the two ids out as "40" and "9", so the numbers must be changed
// in both places.
constexpr int16_t kButtonId = 40;
constexpr int16_t kClickId = 9;
// Counts the streams LoadClick hands out, which is how the tests tell how often the sound was
// started. SetUp sets it back to zero.
int click_loads = 0;

// Five looks, frames 0 to 4, 4 by 3 pixels with a transparent top-left corner.
const std::vector<uint8_t>& ButtonAseq() {
  // Static, because the streams made by LoadButton read straight from these bytes and may be made
  // at any time during the run.
  static const std::vector<uint8_t> bytes =
      WriteAseq(TestAseq({{kHold, Show(0), Show(1), Show(2), Show(3), Show(4), kEnd}}, 10, {}, 5));
  return bytes;
}

ZQIStream* LoadButton(int16_t id) {
  // Any other id fails to load, which the factory test relies on when it asks for animation 41.
  if (id != kButtonId) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(ButtonAseq().size()), ButtonAseq().data());
}

// Three buffers of sound.
ZQIStream* LoadClick(int16_t id) {
  static const std::vector<uint8_t> wave = RiffWave(SamplePattern(3000), 22050);
  if (id != kClickId) return nullptr;
  ++click_loads;
  return new ZQIStreamMem(static_cast<int32_t>(wave.size()), wave.data());
}

class ButtonTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    ZQAnimation::SetLoaderHook(LoadButton);
    ZQAnimation::SetSoundLoaderHook(LoadClick);
    RPButton::Register();
    click_loads = 0;
  }
  void TearDown() override {
    // The stage goes first, while the button class is still registered. The wave device is closed
    // last but still before the fixture's members are destroyed, so device_ is there to take the
    // close.
    stage_.reset();
    RPButton::Unregister();
    AnimationTest::TearDown();
    CloseWaveOut();
  }

  // A button at (10, 10) whose clicks are logged as "hit", or as "receiver" when `receiver` is set.
  RPButton* Button(bool with_sound = true, bool receiver = false) {
    // The arguments are left, top and animation id. The null check lets a failed creation reach
    // the test as a null pointer.
    auto* button = static_cast<RPButton*>(CreateScriptObject("RPButton", {"10", "10", "40"}));
    if (!button) return nullptr;
    const CallFunction hit([this] { log_.push_back("hit"); });
    button->SetScriptEventHandler("hit", &hit, nullptr);
    if (receiver) {
      const CallFunction to_receiver([this] { log_.push_back("receiver"); });
      button->SetReceiver(&to_receiver);
    }
    if (with_sound) button->SetScriptProperty("clickSoundID", "9");
    return button;
  }
  // The device plays every queued buffer and the mixer retires them, as the loop would.
  void PlayOut() {
    ZQDispatchScope dispatch;
    // Each round finishes the queued buffers and then pumps the mixer, which may queue more of the
    // sound. The limit of 20 rounds keeps a sound that goes on queuing from hanging the test.
    for (int round = 0; round < 20 && device_.Queued() > 0; ++round) {
      device_.PlayAll();
      PumpSound();
    }
  }
  // The look shown, counted from 1.
  static int32_t Look(RPButton* button) { return button->ShownFrame() + 1; }

  FakeWaveOut device_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(ButtonTest, PressedLooksFollowTheMouseAndOnlyAReleaseOnTheButtonClicks) {
  // Made without a click sound, so a click has nothing to wait for and is logged during the
  // release.
  RPButton* button = Button(false);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Look(button), 1);
  // The button covers x 10 to 13 and y 10 to 12, and its pixel at (10, 10) is transparent. The
  // tests therefore press at (11, 11) or (12, 11), and use points such as (30, 30) to be off it.
  Send(host::kWmLButtonDown, 11, 11);
  EXPECT_EQ(Look(button), 2);
  Send(host::kWmMouseMove, 30, 30);
  EXPECT_EQ(Look(button), 1) << "off the button: up again";
  EXPECT_EQ(button->Bounds().Left(), 10) << "a button is not dragged";
  Send(host::kWmLButtonUp, 30, 30);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Look(button), 1);

  Click(12, 11);
  EXPECT_EQ(log_, (std::vector<std::string>{"hit"})) << "no click sound: at once";
}

TEST_F(ButtonTest, TheClickWaitsForTheClickSoundWhileItIsHeard) {
  // With a sound the release only marks the click as pending. PlayOut runs the sound to its end,
  // and that is when "hit" is logged.
  RPButton* button = Button();
  Click(11, 11);
  EXPECT_TRUE(button->IsHitPending());
  EXPECT_TRUE(log_.empty());
  PlayOut();
  EXPECT_EQ(log_, (std::vector<std::string>{"hit"}));

  // Pressing again before the sound ends cancels the click it held back.
  Click(11, 11);
  Send(host::kWmLButtonDown, 11, 11);
  // The release is off the button, so this press adds no click of its own. The log still holds
  // just the "hit" of the first round.
  Send(host::kWmLButtonUp, 40, 40);
  PlayOut();
  EXPECT_EQ(log_, (std::vector<std::string>{"hit"}));
  // One load for each press: two from the calls of Click and one from the press that cancelled.
  EXPECT_EQ(click_loads, 3);
}

// If the click waited for a sound that cannot finish, it would never be delivered. In both cases
// it has to arrive during the release itself.
TEST_F(ButtonTest, AClickSoundThatCannotEndHoldsNothingBack) {
  struct Case {
    const char* name;
    std::function<void(FakeWaveOut&)> before;
    std::function<void(FakeWaveOut&)> after;
  };
  const Case cases[] = {
      {"the device is paused (a dialog)", [](FakeWaveOut&) { PauseAudio(); }, [](FakeWaveOut&) { ResumeAudio(); }},
      {"no device opens", [](FakeWaveOut& device) { device.FailOpens(true); },
       [](FakeWaveOut& device) { device.FailOpens(false); }},
  };
  for (const Case& c : cases) {
    log_.clear();
    RPButton* button = Button();
    c.before(device_);
    Click(11, 11);
    EXPECT_EQ(log_, (std::vector<std::string>{"hit"})) << c.name;
    c.after(device_);
    DestroyObject(button);
    // Closing the device makes the next case open it afresh; with one left open, refusing to open
    // would have no effect.
    CloseWaveOut();
  }
}

TEST_F(ButtonTest, TheClickSoundPlaysAgainWhenTheMouseComesBack) {
  RPButton* button = Button(true, true);
  Send(host::kWmLButtonDown, 11, 11);
  Send(host::kWmMouseMove, 30, 30);
  Send(host::kWmMouseMove, 12, 12);
  // One load for the press and one for the return to the button; moving off it loads nothing.
  EXPECT_EQ(click_loads, 2);
  EXPECT_EQ(Look(button), 2);
  Send(host::kWmLButtonUp, 12, 12);
  PlayOut();
  EXPECT_EQ(log_, (std::vector<std::string>{"receiver"})) << "the receiver takes the click instead of \"hit\"";
}

TEST_F(ButtonTest, ScriptMembers) {
  RPButton* button = Button(false);
  button->SetScriptProperty("playDelay", "10");
  // A delay of 10 reads back as 50, and this is the delay that the ticks at the end of the test
  // measure.
  EXPECT_STREQ(button->GetScriptProperty("playDelay"), "50");
  // With start look 4 the released look is 4 and the look while moving is 4 + 1 = 5. With the
  // start at 1 that sum is 2, the same as the pressed look, so the two could not be told apart.
  button->SetScriptProperty("startFrame", "4");
  EXPECT_EQ(Look(button), 4);
  Send(host::kWmLButtonDown, 11, 11);
  EXPECT_EQ(Look(button), 2) << "a press shows look 2";
  Send(host::kWmMouseMove, 12, 11);
  EXPECT_EQ(Look(button), 5) << "moving on it shows the look after the start";
  Send(host::kWmLButtonUp, 12, 11);
  EXPECT_EQ(Look(button), 4);

  button->SetScriptProperty("enabled", "0");
  EXPECT_EQ(Look(button), 3);
  EXPECT_STREQ(button->GetScriptProperty("enabled"), "0");
  log_.clear();
  Click(11, 11);
  EXPECT_TRUE(log_.empty()) << "a disabled button ignores the mouse";
  // The start look is still 4 here, yet enabling shows look 1 in place of the disabled look 3.
  button->SetScriptProperty("enabled", "1");
  EXPECT_EQ(Look(button), 1) << "whatever the start frame";

  // The default method presses it for the play delay.
  button->SetScriptProperty("startFrame", "1");
  button->CallScriptMethod("default", {});
  EXPECT_EQ(Look(button), 2);
  // After 40 the delay of 50 is still running; 20 more make 60, which is past it.
  Tick(40);
  EXPECT_EQ(Look(button), 2);
  Tick(20);
  EXPECT_EQ(Look(button), 1);
}

TEST_F(ButtonTest, TheFactoryNeedsALoaderAndAnAnimation) {
  auto* placed = static_cast<RPButton*>(CreateScriptObject("RPButton", {"30", "20", "40"}));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Bounds().Left(), 30);
  std::string args;
  placed->WriteArgs(args);
  // The place is written without the animation's id.
  EXPECT_EQ(args, "30 20");
  EXPECT_NE(CreateScriptObject("RPButton", {"40"}), nullptr) << "at the place the animation stores";
  // The class is registered in SetUp, so these null results come from the arguments or the loader:
  // an id the loader does not know, no arguments, and then no loader at all.
  EXPECT_EQ(CreateScriptObject("RPButton", {"30", "20", "41"}), nullptr);
  EXPECT_EQ(CreateScriptObject("RPButton", {}), nullptr);
  ZQAnimation::SetLoaderHook(nullptr);
  EXPECT_EQ(CreateScriptObject("RPButton", {"40"}), nullptr);
}
