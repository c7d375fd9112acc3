#pragma once
// RPButton: a push button drawn by an animation whose first frames are its
// looks (1 up, 2 pressed, 3 disabled; a start frame moves "up" and "pressed"
// further on). A press shows the pressed frame and plays the click sound; a
// release over the button is a click, delivered to the native receiver when
// one is set, else as the script event "hit". While the click sound is heard
// the click waits for its end; when the sound cannot be heard (none, no
// device, the device paused by a dialog or a movie) the click comes at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/geometry.h"
#include "engine/script/animation.h"
#include "engine/script/callback_slot.h"

class ZQCursor;
class ZQIStream;
class ZQWaveSound;

class RPButton : public ZQAnimation {
 public:
  static constexpr const char* kClassName = "RPButton";

  // The script class "RPButton": "x y id" at a place, or "id" alone at the place stored in the animation.
  static void Register();
  static void Unregister();
  // The cursors new buttons take (none until the game sets them).
  static void SetDefaultGrabCursor(ZQCursor* cursor);
  static void SetDefaultHoverCursor(ZQCursor* cursor);
  // No default cursors, as at the program's start.
  static void ResetDefaultCursors();

  // A button of ASEQ resource `id` (through the animation loader hook) at
  // `at`, or where the resource places it; null when there is no such animation.
  static RPButton* FromResource(int32_t id, std::optional<ZQPoint> at, ZQTrinketStage* stage);
  RPButton(ZQAseqRef data, const ZQPoint& at, ZQTrinketStage* stage);

  ZQScriptObject* Clone() override;
  // "x y".
  void WriteArgs(std::string& out) const override;
  // The animation's members, then the event "hit", the default method (a
  // press that lets go after the play delay), "enabled", "clickSoundID",
  // "playDelay" and the write-only "startFrame".
  void RegisterMembers() override;
  // A held button shows its hover cursor.
  void ShowGrabCursor() override { ShowHoverCursor(); }
  void MouseDown() override;
  void MouseUp() override;
  void MouseMove() override;
  void DoubleClick() override { MouseDown(); }
  bool TakesDoubleClick() const override { return true; }
  // A button stays where it was put.
  void MoveBy(int32_t&, int32_t&) override {}
  void Tick() override;
  uint32_t MillisecondsUntilTick(uint32_t clock) const override;

  // Called instead of firing "hit"; a clone is kept (null clears).
  void SetReceiver(const ZQFunctor* receiver) { receiver_.Set(receiver); }
  // Shows the pressed frame and plays the click sound; the up frame comes back after the play delay.
  void Press();
  void SetEnabled(int32_t enabled);
  void SetStartFrame(int32_t frame);
  int32_t StartFrame() const { return start_frame_; }
  // Milliseconds, 50 at the least.
  void SetPlayDelay(int32_t milliseconds) { play_delay_ = milliseconds <= 50 ? 50 : milliseconds; }
  int32_t PlayDelay() const { return play_delay_; }
  void SetClickSoundId(int32_t id) { click_sound_id_ = static_cast<int16_t>(id); }
  int32_t ClickSoundId() const { return click_sound_id_; }
  // A click waits for the click sound to end.
  bool IsHitPending() const { return hit_pending_; }

 protected:
  ~RPButton() override;
  RPButton(const RPButton& other);

 private:
  // Grab and hover cursors, hover tracking.
  void TakeDefaultCursors();
  // Replaces any click sound (and the click it held back) by a new one.
  void PlayClickSound();
  void ClickSoundDone();
  void DropClickSound();
  // Whether the click sound is being heard and has not ended.
  bool ClickSoundIsHeard() const;
  // The receiver, else "hit".
  void DeliverClick();
  // Frame n, unless a handler destroyed the button meanwhile; false then.
  bool ShowFrame(int32_t n);

  bool hit_pending_ = false;
  int16_t click_sound_id_ = -1;
  std::unique_ptr<ZQIStream> click_stream_;
  std::unique_ptr<ZQWaveSound> click_sound_;
  bool click_sound_started_ = false;
  uint32_t press_time_ = 0;
  int32_t play_delay_ = 250;
  ZQCallbackSlot receiver_;
  int32_t start_frame_ = 1;
};
