#pragma once
// RSmackerMovie: a ".smk" movie shown on a trinket stage for scripts; the
// host's Smacker player decodes and paces it.
//
// Two modes. Direct: while it plays, the movie holds the stage (the stage's
// frame update stands still and the movie's own idle task ticks instead),
// decodes each frame into the stage's offscreen canvas and copies the
// changed rectangles to the window at once. Collecting: frames go to a
// private canvas that the stage paints in the movie's place among the other
// trinkets (a dialog may cover it); the stage's tick pass drives it.
//
// Each tick shows the next frame when the player says it is due, applying
// its palette (through the palette filter) when the palette flag is set,
// fires "signal" on the frames marked with addSignals, and stops on the last
// frame. Stopping restores the palette saved at construction and tells the
// receiver (a native callback) or fires "finished".
//
// While any movie that opened exists, the other sounds are paused and the
// wave device is closed; the movie's sound plays on the player's own device.
//
// Lifetime: every call that may run a handler (Tick, Stop, Release) keeps the
// movie in memory until it returns, so a handler may destroy the movie it
// serves. Destroy movies with DestroyObject: destruction stops a playing
// movie (telling the receiver) and gives back whatever it holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/callback_slot.h"
#include "engine/script/trinket.h"

class ZQIdleTask;

// The host's Smacker player (host/movie/smacker_player.h), which only the movie's source includes.
namespace host {
struct SmackerHandle;
}

class RSmackerMovie : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RSmackerMovie";

  // Opens the movie (found on the search path) at (x, y) of the current
  // stage. `receiver` (cloned; may be null) is told instead of "finished".
  // `extra` is kept for WriteArgs. With `palette_flag` the movie's palettes
  // go to the stage and the stage's palette comes back when it stops. With
  // `open_flag` file caching goes on while it plays. A movie that cannot be
  // opened tells its receiver on its first tick.
  RSmackerMovie(std::string_view file_name, int32_t x, int32_t y, const ZQFunctor* receiver, int32_t extra,
                int32_t palette_flag, int32_t open_flag);

  // The script class "RSmackerMovie" (arguments: file name, x, y, extra,
  // palette flag, collecting).
  static void Register();
  static void Unregister();

  // Movies are not copied.
  ZQScriptObject* Clone() override { return nullptr; }
  // "file x y extra palette collecting".
  void WriteArgs(std::string& out) const override;
  void RegisterMembers() override;
  // Only in collecting mode; a direct movie shows no cursor.
  void ShowGrabCursor() override;
  void ShowHoverCursor() override;
  // A direct movie draws nothing of its own: it takes clicks only while it plays.
  bool HitTest(const ZQPoint& point) override;
  void Tick() override;
  // A movie on the stage steps every frame.
  uint32_t MillisecondsUntilTick(uint32_t) const override { return kIdleDueNextFrame; }
  // Collecting mode: the movie's canvas under the part being repainted.
  void Draw() override;

  void Start();
  void Stop();
  // Stop, then close the movie.
  void Release();
  void BeginCollecting();
  // Refused while another movie plays directly.
  void EndCollecting();
  // 0-based frame indexes at which "signal" fires.
  void AddSignal(int32_t index);
  void RemoveSignal(int32_t index);

  bool IsOpen() const { return movie_ != nullptr; }
  bool IsPlaying() const { return playing_; }
  bool IsCollecting() const { return collecting_canvas_ != nullptr; }
  const std::vector<int32_t>& Signals() const { return signals_; }
  // The player's handle; null when the movie did not open or was released.
  host::SmackerHandle* Handle() const { return movie_.get(); }

  // Movies that opened and have not been destroyed: while there are any, other sounds stay paused.
  static int32_t SoundHolders();

 protected:
  ~RSmackerMovie() override;
  // Stops, closes, and gives back the stage, the current-movie place and the sound.
  void OnDestroy() override;

 private:
  // Direct mode: the stage's frame update stands still and the tick task runs instead.
  void TakeStage();
  void GiveStageBack();
  // Another live movie holds `stage` (any stage when null).
  bool AnotherHolds(const ZQTrinketStage* stage) const;
  void ApplyNewPalette();
  // Decodes the frame into the target canvas and gets the changed rectangles seen.
  void ShowFrame();
  // The receiver, or "finished".
  void TellEnd();
  void TickFromTask() { Tick(); }

  // Script members.
  int32_t FrameNumber() const;
  void SetFrame(int32_t frame);
  std::string Summary();
  std::string SummaryText();
  // Frame numbers from 1; -1 stands for every frame.
  void AddSignals(const std::vector<int32_t>& numbers);
  void RemoveSignals(const std::vector<int32_t>& numbers);

  ZQOwned<ZQIdleTask> tick_task_;
  std::vector<int32_t> signals_;        // ascending, no duplicates
  std::optional<int32_t> next_signal_;  // the first signal not yet reached in this run
  int32_t open_flag_;
  bool playing_ = false;
  int32_t restore_palette_ = 1;
  int32_t palette_flag_;
  std::unique_ptr<ZQMemCanvas> collecting_canvas_;
  ZQCallbackSlot receiver_;
  std::unique_ptr<host::SmackerHandle> movie_;
  int32_t summary_index_ = 0;
  int32_t summary_text_index_ = 0;
  int32_t extra_;
  std::string file_name_;
  ZQPalette saved_palette_{};
  bool holds_stage_ = false;
  bool holds_sound_ = false;
  bool failure_pending_ = false;
};

// The movie playing directly on the stage, or null.
RSmackerMovie* GetCurrentMovie();
