#pragma once
// RAnimation: the game's general sprite, and the script class "RAnimation".
// It is a ZQAnimation with what the game's scripts and game code add: a
// cursor pair chosen by resource id, the event "finished" (whenever playing
// pauses or ends, and at the end frame), an end frame, per-frame notification
// for scripts and native code, mouse tracking, painting its frame into the
// scene background, colour replacement, added sound cues, reversed copies of
// sequences, a remembered origin, and native watchers of its destruction.
//
// For native owners (groups, motion paths, characters, actions):
// - Destroy watchers: AddDestroyWatcher(key, handler) registers a handler
//   that runs once, without argument, when the animation is destroyed (at
//   DestroyObject, or at deletion when it is deleted directly); one handler
//   per key. Holders that keep a plain pointer to the animation register one
//   and clear their pointer in it; they remove it with RemoveDestroyWatcher
//   when they let the animation go first. Handlers may add or remove
//   watchers, or destroy other objects, while they run.
// - The group-removal handler belongs to the RMultiTrinket that holds the
//   animation; it runs with the animation as argument when it is destroyed.
// - SetFrameNotification(1, handler) runs the handler, with the animation as
//   argument, at every entry advance (after "frameNotify" on frame entries);
//   any other value turns it off. It shares ZQAnimation's one frame callback
//   with the end frame: whichever was set last is in force.
// - Destruction fires no "finished": the paused callback goes first.
//
// Every handler, event and callback may destroy the animation; the code
// checks IsGone after each before touching the object again.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/script/animation.h"
#include "game/objects/destroy_watchers.h"

class ZQCursor;

class RAnimation : public ZQAnimation {
 public:
  static constexpr const char* kClassName = "RAnimation";

  // ---- Class-wide values ----
  // The cursors that new RAnimations take; the trinket defaults until the game sets its own.
  static void SetDefaultGrabCursor(ZQCursor* cursor);
  static void SetDefaultHoverCursor(ZQCursor* cursor);
  // No cursors of their own, as at the program's start.
  static void ResetDefaultCursors();
  static ZQCursor* DefaultGrabCursor();
  static ZQCursor* DefaultHoverCursor();

  // An animation of ASEQ resource `id` through ZQAnimation's loader hook, at
  // (x, y) on the stage (kEmbeddedPosition: the stored position); null when
  // no hook, resource or sound data gives it.
  static RAnimation* Load(int32_t id, int32_t x, int32_t y, ZQTrinketStage* stage);

  // The ZQAnimation at (x, y), with the class default cursors, notification
  // off, and "finished" fired whenever it pauses; its origin is where it stands.
  RAnimation(ZQAseqRef data, int32_t x, int32_t y, ZQTrinketStage* stage);

  // A copy without script members (the moved picture of a simple line):
  // cursors, origin, end frame, notification, tracking and frame handler are
  // copied, destroy watchers and group membership are not.
  RAnimation* PlainCopy();

  ZQScriptObject* Clone() override;
  // ZQAnimation's members, then "frameCount", "framerate",
  // "frameNotification", "endFrame", "attachSound", "replaceColor",
  // "reverseSequence", "tracking", "height", "width", "repeatCount",
  // "cursor", "orgX", "orgY", the methods "hide", "paint", "play", "pause"
  // and the events "frameNotify", "finished", "startTracking", "endTracking".
  void RegisterMembers() override;

  // ---- Native operations ----
  // Puts back the paused callback that fires "finished", after a native
  // owner (an action playing the animation) borrowed the paused callback.
  void RestorePausedCallback();
  void AddDestroyWatcher(const void* key, const ZQFunctor* handler);
  void RemoveDestroyWatcher(const void* key);
  // Replaces the group-removal handler with a clone (null clears it).
  void SetGroupRemovalHandler(const ZQFunctor* handler);
  // Exactly 1 turns notification on, any other value off; the frame handler
  // becomes a clone of `handler` (null: none).
  void SetFrameNotification(int32_t value, const ZQFunctor* handler = nullptr);
  int32_t FrameNotificationValue() const { return notification_value_; }
  // Fires "frameNotify" on a frame entry, then runs the frame handler.
  void OnFrame();
  void GetOrigin(int32_t& x, int32_t& y) const {
    x = origin_x_;
    y = origin_y_;
  }
  void SetOriginX(int32_t x) { origin_x_ = x; }
  void SetOriginY(int32_t y) { origin_y_ = y; }
  // Stops and fires "finished" when the frame of entry code `frame` is reached; 0 or less: none.
  void SetEndFrame(int32_t frame);
  int32_t EndFrame() const { return end_frame_; }
  // Appends sequence n (from 1, clamped) with its frames in reverse order,
  // between a hold and a loop; the current sequence and frame stay.
  void ReverseSequence(int32_t n);
  // A cue of sound `sound_id` before the frame-th frame entry of sequence
  // `sequence` (from 0, clamped); the current sequence stays.
  void AttachSound(int32_t frame, int32_t sound_id, int32_t sequence);
  // The values of `replaceColor`, palette indices counted from 1: a pair
  // (old, new), or a count k followed by k old and k new indices.
  void ReplaceColorValues(std::span<const int32_t> values);
  // Cursors by id through the cursor service; an id of 0 leaves that cursor.
  void SetCursorIds(int32_t hover_id, int32_t grab_id);
  ZQCursor* ChosenGrabCursor() const { return chosen_grab_cursor_; }
  ZQCursor* ChosenHoverCursor() const { return chosen_hover_cursor_; }
  // A mouse down takes the mouse (or lets it go), a mouse up outside the
  // move limits lets it go.
  void SetTracking(bool on);
  bool IsTracking() const { return tracking_; }
  // Shows the animation and draws its frame into the scene background, at
  // (x, y) or where it stands; nothing is drawn before a scene has a picture.
  void Paint(std::optional<ZQPoint> at);

 protected:
  ~RAnimation() override;
  RAnimation(const RAnimation& other);
  // Runs the destroy watchers and leaves the group, then leaves the stage.
  void OnDestroy() override;

 private:
  // The paused callback.
  void FireFinished();
  // The frame callback of the end frame.
  void CheckEndFrame();
  // Tracking's mouse-down and mouse-up handlers.
  void ToggleTracking();
  void CheckTracking();

  DestroyWatchers destroy_watchers_;
  std::unique_ptr<ZQFunctor> group_removal_;
  ZQCallbackSlot frame_handler_;
  ZQCursor* chosen_grab_cursor_ = nullptr;
  ZQCursor* chosen_hover_cursor_ = nullptr;
  int32_t origin_x_ = 0;
  int32_t origin_y_ = 0;
  int32_t end_frame_ = 0;
  int32_t notification_value_ = 0;
  bool tracking_ = false;
};

// The script class "RAnimation": `name=RAnimation id` at the position stored
// in resource id, or `name=RAnimation x y id`.
void RegisterGameAnimationClass();
void UnregisterGameAnimationClass();
