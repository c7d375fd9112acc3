#include "engine/script/movie.h"

#include <algorithm>
#include <array>

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/file_cache.h"
#include "engine/platform/search_path.h"
#include "engine/platform/sound.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "host/movie/smacker_player.h"

namespace {

ZQScriptClassRecord movie_class;
ZQWeak<RSmackerMovie> current_movie;
int32_t sound_holders = 0;

// Every movie from construction to teardown, so that a movie can tell whether another still holds its stage.
std::vector<const RSmackerMovie*>& LiveMovies() {
  static std::vector<const RSmackerMovie*> movies;
  return movies;
}

constexpr std::array<const char*, 21> kSummaryTexts = {
    "Total playback time in milliseconds (not including open time)",
    "Milliseconds*100 per frame (15 frames/sec = 6666)",
    "Time to open the file",
    "Total frames actually played",
    "Frames that were skipped to keep up with the audio",
    "Total number of sound skips",
    "Time necessary to blit to the screen",
    "Time necessary to read from the device",
    "Time necessary to decompress the frames",
    "Time necessary to read from the device during SmackWaits (normally idle time)",
    "Speed of the device in bytes/second (usually around 2x the spin speed)",
    "Time in milliseconds of the slowest frame",
    "Time in milliseconds of the second slowest frame",
    "The number of the slowest frame",
    "The number of the second slowest frame",
    "The size of the average frame in bytes",
    "",
    "",
    "The highest amount of memory used to playback this animation",
    "Total amount of memory allocated for the extra buffer",
    "Highest amount of data used in the extra buffer",
};

struct SummaryIndexArgs {
  std::optional<int32_t> index;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("index", index);
  }
};

// Reads the index a "summary" get statement may give, then moves past the
// entry read. A negative index names no entry; the largest stays put.
int32_t TakeSummaryIndex(int32_t& index) {
  if (const std::optional<int32_t> given = ReadScriptArgs<SummaryIndexArgs>().index) index = *given;
  const int32_t read = index;
  index = ZQSaturatedSum(index, 1);
  return read;
}

struct MovieArgs {
  std::string file_name;
  ScriptPointArgs at;
  int32_t extra = -1;
  int32_t palette_flag = 1;
  // Exactly "1": the movie starts collecting its frames off the stage.
  std::string collecting;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("fileName", file_name);
    at.Visit(visit);
    visit("extra", extra);
    visit("paletteFlag", palette_flag);
    visit("collecting", collecting);
  }
};

// The frame numbers (from 1) that "addSignals" and "removeSignals" take; -1 for every frame.
struct SignalArgs {
  ScriptArgsRest frames;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("frames", frames);
  }
};

ZQScriptObject* CreateMovie() {
  const auto args = ReadScriptArgs<MovieArgs>();
  if (!ZQTrinketStage::CurrentStage()) return nullptr;
  auto* movie = new RSmackerMovie(args.file_name, args.at.x, args.at.y, nullptr, args.extra, args.palette_flag, 0);
  if (args.collecting == "1") movie->BeginCollecting();
  return movie;
}

}  // namespace

RSmackerMovie* GetCurrentMovie() { return current_movie.Get(); }

int32_t RSmackerMovie::SoundHolders() { return sound_holders; }

void RSmackerMovie::Register() { RegisterScriptClass(&movie_class, kClassName, CreateMovie); }
void RSmackerMovie::Unregister() { UnregisterScriptClass(&movie_class); }

// ---- Construction and destruction ----

RSmackerMovie::RSmackerMovie(std::string_view file_name, int32_t x, int32_t y, const ZQFunctor* receiver, int32_t extra,
                             int32_t palette_flag, int32_t open_flag)
    : ZQTrinket(ZQTrinketStage::CurrentStage(), kRedrawExactRegion),
      open_flag_(open_flag),
      palette_flag_(palette_flag),
      extra_(extra),
      file_name_(file_name) {
  SetTopLayer(kTopLayerMovie);
  SetMovable(0);
  receiver_.Set(receiver);
  LiveMovies().push_back(this);
  // The first movie takes the wave device from the other sounds before it
  // opens its file, so that its own sound finds the device free.
  if (sound_holders++ == 0) {
    PauseAllSounds();
    CloseWaveOut();
  }
  holds_sound_ = true;
  // Each movie keeps the palette it restores.
  if (palette_flag_ && StageCanvas()) StageCanvas()->GetPalette(saved_palette_);

  const std::string path = ResolvePath(file_name_);
  if (!path.empty()) movie_ = host::SmackerOpen(path);
  if (movie_) {
    SetBoundsRect(ZQRect::Placed(x, y, movie_->width, movie_->height));
    BoundsChanged();
  } else {
    // Told on the first tick, once the caller holds the movie and can destroy it.
    failure_pending_ = true;
  }
  SetUpdateState(kUpdateClean);
}

RSmackerMovie::~RSmackerMovie() = default;

void RSmackerMovie::OnDestroy() {
  if (current_movie.Get() == this) current_movie.Reset();
  SetScriptEventHandler("finished", nullptr, nullptr);
  SetScriptEventHandler("signal", nullptr, nullptr);
  failure_pending_ = false;
  Release();
  GiveStageBack();
  receiver_.Clear();
  collecting_canvas_.reset();
  tick_task_.reset();
  std::erase(LiveMovies(), this);
  if (holds_sound_) {
    holds_sound_ = false;
    // The last movie gives the wave device back to the other sounds.
    if (--sound_holders == 0) {
      TestAudioDevice(1);
      ResumeAllSounds();
    }
  }
  ZQTrinket::OnDestroy();
}

void RSmackerMovie::WriteArgs(std::string& out) const {
  out += file_name_ + " " + std::to_string(Bounds().Left()) + " " + std::to_string(Bounds().Top()) + " " +
         std::to_string(extra_) + " " + std::to_string(palette_flag_) + " " + (IsCollecting() ? "1" : "0");
}

// ---- Playing ----

void RSmackerMovie::Start() {
  if (!movie_ || playing_) return;
  if (!collecting_canvas_) {
    TakeStage();
    current_movie.Reset(this);
  }
  if (!open_flag_) SuspendFileCaching();
  next_signal_ = signals_.empty() ? std::nullopt : std::optional<int32_t>(signals_.front());
  playing_ = true;
  host::SmackerPauseSound(*movie_, false);
}

void RSmackerMovie::Stop() {
  if (!movie_) return;
  // A movie that holds the stage gives it back even when it is not playing
  // (switched to direct mode while stopped), so that the stage never stays frozen.
  GiveStageBack();
  if (!playing_) return;
  playing_ = false;
  if (current_movie.Get() == this) current_movie.Reset();
  // The sound already queued (the last frame's) plays out.
  if (!open_flag_) ResumeFileCaching();
  if (ZQTrinketStage* stage = Stage(); stage && restore_palette_ && palette_flag_) {
    // The palette's change blacks the window out: the whole scene is shown again in it.
    stage->SetPalette(saved_palette_, true);
    stage->ResetRegions();
  }
  TellEnd();
}

void RSmackerMovie::Release() {
  // The movie stays in memory while Stop's handlers run, even if they destroy it.
  ZQDispatchScope dispatch;
  Stop();
  movie_.reset();
}

void RSmackerMovie::TellEnd() {
  ZQDispatchScope dispatch;
  if (!receiver_.Invoke()) FireScriptEvent("finished");
}

void RSmackerMovie::Tick() {
  ZQDispatchScope dispatch;
  if (failure_pending_) {
    failure_pending_ = false;
    receiver_.Invoke();
    return;
  }
  if (!playing_ || !movie_ || host::SmackerWait(*movie_)) return;
  ApplyNewPalette();
  ShowFrame();
  const auto frame = static_cast<int32_t>(movie_->frame);
  // The last frame ends the movie: no signal fires on it.
  if (movie_->frame + 1 >= movie_->frames) return Stop();
  if (next_signal_ && *next_signal_ == frame) {
    auto after = std::upper_bound(signals_.begin(), signals_.end(), frame);
    next_signal_ = after == signals_.end() ? std::nullopt : std::optional<int32_t>(*after);
    FireScriptEvent("signal");
    if (IsGone()) return;
  }
  if (movie_) host::SmackerNextFrame(*movie_);
}

void RSmackerMovie::ApplyNewPalette() {
  if (!palette_flag_ || !movie_->new_palette) return;
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    const uint8_t* entry = movie_->palette + i * 3;
    palette[i] = ZQColor(static_cast<uint16_t>(entry[0] * 257), static_cast<uint16_t>(entry[1] * 257),
                         static_cast<uint16_t>(entry[2] * 257));
  }
  if (const auto filter = Services().filter_palette) filter(palette, 0);
  if (ZQTrinketStage* stage = Stage()) stage->SetPalette(palette, true);
  if (collecting_canvas_) collecting_canvas_->SetPalette(palette);
  movie_->new_palette = 0;
}

void RSmackerMovie::ShowFrame() {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  ZQMemCanvas* target = collecting_canvas_ ? collecting_canvas_.get() : stage->OffscreenCanvas();
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // The player writes 8-bit pixels; a canvas it cannot take still counts the frame as shown.
  const bool locked = target->Depth() == 8 && target->LockBits(bits, pitch);
  const int32_t left = collecting_canvas_ ? 0 : X(), top = collecting_canvas_ ? 0 : Y();
  host::SmackerToBuffer(*movie_, left, top, pitch, target->Width(), target->Height(), locked ? bits : nullptr,
                        !ZQMemCanvas::IsTopDown());
  host::SmackerDoFrame(*movie_);
  if (locked) target->UnlockBits();
  if (!locked) return;
  while (host::SmackerToBufferRect(*movie_)) {
    ZQRect rect(static_cast<int32_t>(movie_->last_rect_left), static_cast<int32_t>(movie_->last_rect_top),
                static_cast<int32_t>(movie_->last_rect_left + movie_->last_rect_width),
                static_cast<int32_t>(movie_->last_rect_top + movie_->last_rect_height));
    if (collecting_canvas_) {
      rect.Offset(X(), Y());
      AddRegionForRedraw(RegionOfRect(rect));
    } else {
      stage->Canvas()->CopyRect(*target, rect, rect.Left() - stage->ScrollX(), rect.Top() - stage->ScrollY(),
                                kSourceCopy);
    }
  }
}

// ---- The stage ----

bool RSmackerMovie::AnotherHolds(const ZQTrinketStage* stage) const {
  return std::any_of(LiveMovies().begin(), LiveMovies().end(), [&](const RSmackerMovie* movie) {
    return movie != this && movie->holds_stage_ && (!stage || movie->Stage() == stage);
  });
}

void RSmackerMovie::TakeStage() {
  ZQTrinketStage* stage = Stage();
  if (holds_stage_ || !stage) return;
  HideCurrentCursor();
  stage->Suspend();
  holds_stage_ = true;
  const ZQMemberBinder<RSmackerMovie> tick(this, &RSmackerMovie::TickFromTask);
  tick_task_ = StartIdleTask(tick);
}

void RSmackerMovie::GiveStageBack() {
  if (!holds_stage_) return;
  holds_stage_ = false;
  tick_task_.reset();  // leaves the idle list, also from inside its own run
  ZQTrinketStage* stage = Stage();
  // The frame update comes back (behind the tasks added meanwhile) when the
  // last movie that plays directly on this stage lets go.
  if (stage && !AnotherHolds(stage)) stage->Resume();
  if (stage) stage->ResetRegions();
  if (!AnotherHolds(nullptr)) ShowCurrentCursor();
}

void RSmackerMovie::BeginCollecting() {
  ZQTrinketStage* stage = Stage();
  if (!movie_ || collecting_canvas_ || !stage) return;
  if (current_movie.Get() == this) current_movie.Reset();
  GiveStageBack();
  ZQMemCanvas* offscreen = stage->OffscreenCanvas();
  collecting_canvas_ = std::make_unique<ZQMemCanvas>(static_cast<int32_t>(movie_->width),
                                                     static_cast<int32_t>(movie_->height), offscreen->Depth(), 1);
  ZQPalette palette;
  offscreen->GetPalette(palette);
  collecting_canvas_->SetPalette(palette);
  // The last frame shown carries over.
  collecting_canvas_->CopyRect(*offscreen, Bounds(), 0, 0, kSourceCopy);
  MarkForRedraw();
}

void RSmackerMovie::EndCollecting() {
  ZQTrinketStage* stage = Stage();
  if (!movie_ || !collecting_canvas_ || GetCurrentMovie() || !stage) return;
  const ZQRect whole(0, 0, collecting_canvas_->Width(), collecting_canvas_->Height());
  stage->OffscreenCanvas()->CopyRect(*collecting_canvas_, whole, X(), Y(), kSourceCopy);
  stage->Canvas()->CopyRect(*collecting_canvas_, whole, X() - stage->ScrollX(), Y() - stage->ScrollY(), kSourceCopy);
  collecting_canvas_.reset();
  // A stopped movie never holds the stage: Start takes it when it plays again.
  if (playing_) TakeStage();
  current_movie.Reset(this);
}

void RSmackerMovie::Draw() {
  ZQTrinketStage* stage = Stage();
  if (!collecting_canvas_ || !stage) return;
  const int buffer = stage->BufferIndex();
  ZQRect box = Bounds();
  if (UpdateState(buffer) == kUpdateRegion && !IsEmptyRegion(UpdateRegion(buffer))) {
    box = UpdateRegion(buffer).Bounds().Intersection(Bounds());
  }
  ZQRect source = box;
  source.Offset(-X(), -Y());
  stage->OffscreenCanvas()->CopyRect(*collecting_canvas_, source, box.Left(), box.Top(), kSourceCopy);
}

bool RSmackerMovie::HitTest(const ZQPoint& point) {
  return (playing_ || collecting_canvas_) && ZQTrinket::HitTest(point);
}

void RSmackerMovie::ShowGrabCursor() {
  if (collecting_canvas_) ZQTrinket::ShowGrabCursor();
}

void RSmackerMovie::ShowHoverCursor() {
  if (collecting_canvas_) ZQTrinket::ShowHoverCursor();
}

// ---- Signals ----

void RSmackerMovie::AddSignal(int32_t index) {
  auto place = std::lower_bound(signals_.begin(), signals_.end(), index);
  if (place == signals_.end() || *place != index) signals_.insert(place, index);
}

void RSmackerMovie::RemoveSignal(int32_t index) {
  auto place = std::lower_bound(signals_.begin(), signals_.end(), index);
  if (place == signals_.end() || *place != index) return;
  place = signals_.erase(place);
  if (next_signal_ == index) next_signal_ = place == signals_.end() ? std::nullopt : std::optional<int32_t>(*place);
}

void RSmackerMovie::AddSignals(const std::vector<int32_t>& numbers) {
  for (const int32_t number : numbers) {
    if (number == -1) {
      // Every frame of the movie, as many as it had when it opened.
      const int32_t frames = movie_ ? static_cast<int32_t>(movie_->frames) : 0;
      for (int32_t frame = 0; frame < frames; ++frame) AddSignal(frame);
      return;
    }
    AddSignal(std::max(number, 1) - 1);
  }
}

void RSmackerMovie::RemoveSignals(const std::vector<int32_t>& numbers) {
  for (const int32_t number : numbers) {
    if (number == -1) {
      signals_.clear();
      next_signal_.reset();
      return;
    }
    RemoveSignal(std::max(number, 1) - 1);
  }
}

// ---- Script members ----

int32_t RSmackerMovie::FrameNumber() const { return movie_ ? static_cast<int32_t>(movie_->frame) + 1 : 0; }

void RSmackerMovie::SetFrame(int32_t frame) {
  // The player keeps the frame within the movie opened.
  if (movie_) host::SmackerGoto(*movie_, static_cast<uint32_t>(std::max(frame, 0)));
}

std::string RSmackerMovie::Summary() {
  const int32_t index = TakeSummaryIndex(summary_index_);
  if (!movie_) return "0";
  host::SmackerSummary summary;
  host::SmackerGetSummary(*movie_, summary);
  // Entries 16 and 17 have no statistic; 18 to 20 are the block's last three.
  uint32_t value = 0;
  if (index >= 0 && index <= 15) value = summary.values[index];
  if (index >= 18 && index <= 20) value = summary.values[index - 2];
  return std::to_string(value);
}

std::string RSmackerMovie::SummaryText() {
  const int32_t index = TakeSummaryIndex(summary_text_index_);
  return index >= 0 && index < static_cast<int32_t>(kSummaryTexts.size()) ? kSummaryTexts[static_cast<size_t>(index)]
                                                                          : "";
}

void RSmackerMovie::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RSmackerMovie> members(*this);
  auto size = [](const RSmackerMovie& movie, uint32_t host::SmackerHandle::*field) -> uint32_t {
    return movie.movie_ ? (*movie.movie_).*field : 0;
  };
  members.Property("frame", &RSmackerMovie::SetFrame, &RSmackerMovie::FrameNumber)
      .ReadOnlyProperty("frames", [size](RSmackerMovie& movie) { return size(movie, &host::SmackerHandle::frames); })
      .ReadOnlyProperty("rate",
                        [](RSmackerMovie& movie) -> uint32_t {
                          if (!movie.movie_ || movie.movie_->milliseconds100_per_frame == 0) return 0;
                          return 100000 / movie.movie_->milliseconds100_per_frame;
                        })
      .ReadOnlyProperty("height", [size](RSmackerMovie& movie) { return size(movie, &host::SmackerHandle::height); })
      .ReadOnlyProperty("width", [size](RSmackerMovie& movie) { return size(movie, &host::SmackerHandle::width); })
      .ReadOnlyProperty("summary", &RSmackerMovie::Summary)
      .ReadOnlyProperty("summaryText", &RSmackerMovie::SummaryText)
      .Property(
          "collecting",
          [](RSmackerMovie& movie, int32_t collecting) {
            if (collecting != 0) {
              movie.BeginCollecting();
            } else {
              movie.EndCollecting();
            }
          },
          [](RSmackerMovie& movie) { return movie.IsCollecting() ? 1 : 0; })
      .DefaultMethod([](RSmackerMovie& movie) { movie.Start(); })
      .Method("start", [](RSmackerMovie& movie) { movie.Start(); })
      .Method("stop", [](RSmackerMovie& movie) { movie.Stop(); })
      .Method("release", [](RSmackerMovie& movie) { movie.Release(); })
      .Method("addSignals",
              [](RSmackerMovie& movie, const SignalArgs& args) { movie.AddSignals(args.frames.IntegersUpToEmpty()); })
      .Method("removeSignals", [](RSmackerMovie& movie,
                                  const SignalArgs& args) { movie.RemoveSignals(args.frames.IntegersUpToEmpty()); })
      .Event("finished")
      .Event("signal");
}
