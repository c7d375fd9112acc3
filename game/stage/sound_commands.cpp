/*
 * Plays one piece of background music at a time for the scripts and passes their sound effect
 * commands on. StartBackgroundMusic writes the request into a single shared record, and StartMusic
 * opens the stream and sound from it; the request stays even with music switched off, so
 * ResumeMusicAfterPause can start it later. Volume fades run as an idle task, held by the record,
 * that calls FadeTick until the target is reached. The fade is ended before the sound is deleted
 * or replaced, or its ticks would act on the next sound.
 */
#include "game/stage/sound_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/application.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/command.h"
#include "engine/script/script_args.h"
#include "game/stage/sound_effects.h"

namespace {

constexpr int32_t kTicksPerSecond = 60;

// A volume change from `from` to `to` over `duration` ticks from `start`.
struct Fade {
  ZQOwned<ZQIdleTask> task;
  uint32_t start = 0;
  int32_t duration = 0;
  int32_t from = 0;
  int32_t to = 0;
};

struct Music {
  std::unique_ptr<ZQIStream> stream;
  std::unique_ptr<ZQWaveSound> sound;  // declared after the stream it reads, so deleted before it
  int16_t id = 0;
  int32_t volume = 0;
  int32_t fade_in_seconds = 0;
  int32_t chunk_size = ZQIStream::kWholeData;
  std::unique_ptr<Fade> fade;
};

Music& TheMusic() {
  static Music music;
  return music;
}

// The volume music takes when its command names none, and whether music plays at all.
struct MusicSettings {
  int32_t default_volume = 100;
  bool music_flag = true;
};

MusicSettings& Settings() {
  static MusicSettings settings;
  return settings;
}

void EndFade() { TheMusic().fade.reset(); }

void DeleteMusicSound() {
  Music& music = TheMusic();
  music.sound.reset();
  music.stream.reset();
}

void FadeTick() {
  Music& music = TheMusic();
  Fade& fade = *music.fade;
  if (!music.sound) return EndFade();
  // The cast of the difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
  // 32 ticks.
  const int32_t elapsed = static_cast<int32_t>(GetTicks() - fade.start);
  const bool done = elapsed >= fade.duration;
  int32_t volume = fade.to;
  // Worked out from elapsed time, not step by step, so late ticks don't stretch the fade: 0 to 100
  // over 120 ticks gives 30 * 100 / 120 = 25 at tick 30. The product is 64 bits wide because a
  // long fade could overflow 32.
  if (!done) volume = static_cast<int32_t>(int64_t{elapsed} * (fade.to - fade.from) / fade.duration + fade.from);
  const bool reached = done || (fade.to >= fade.from ? volume >= fade.to : volume <= fade.to);
  if (reached) volume = fade.to;
  // Every change remixes the queued buffers: set only what differs.
  if (volume != music.sound->Volume()) music.sound->SetVolume(volume);
  // Frees the fade that `fade` refers to, so nothing may use it after this.
  if (reached) EndFade();
}

// Fades the music from `from` to `to`; a fade of no time sets the volume at once.
void BeginFade(int32_t from, int32_t to, int32_t seconds) {
  Music& music = TheMusic();
  EndFade();
  // 3 seconds become 180 ticks. Negative times count as 0, and the cap of 35791394 seconds keeps
  // the product within 32 bits.
  const int32_t duration = std::clamp(seconds, 0, INT32_MAX / kTicksPerSecond) * kTicksPerSecond;
  if (duration == 0 || from == to) {
    if (music.sound) music.sound->SetVolume(to);
    return;
  }
  // Needs a sound: StartMusic has just made one, and StopBackgroundMusic returns early without
  // one.
  music.sound->SetVolume(from);
  music.fade = std::make_unique<Fade>();
  music.fade->start = GetTicks();
  music.fade->duration = duration;
  music.fade->from = from;
  music.fade->to = to;
  const ZQFunctionBinder tick([](ZQValue) { FadeTick(); }, 0);
  music.fade->task = StartIdleTask(tick);
}

void StartMusic() {
  Music& music = TheMusic();
  // Callers leave no sound in the record, so no old sound can lose its stream here. If the
  // resource does not open, the id and volume stay, and ResumeMusicAfterPause can try again.
  std::unique_ptr<ZQIStream> stream(OpenResourceStream(music.id, "WAVE", music.chunk_size));
  if (!stream) return;
  music.stream = std::move(stream);
  music.sound = std::make_unique<ZQWaveSound>(music.stream.get(), false);
  music.sound->SetLoopCount(-1);
  const int32_t volume = music.volume != 0 ? music.volume : Settings().default_volume;
  // Set before Play, so the music does not start at a wrong volume. At volume 80 a 3 second fade
  // runs from 0 to 80; without a fade both ends are 80 and it is set at once.
  BeginFade(music.fade_in_seconds != 0 ? 0 : volume, volume, music.fade_in_seconds);
  music.sound->Play(1);
}

struct VolumeArgs {
  int32_t volume = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("volume", volume);
  }
};

void DefaultVolumeCommand(const VolumeArgs& args) { SetDefaultVolume(args.volume); }

struct StartMusicArgs {
  int32_t id = 0;
  int32_t volume = 0;
  int32_t fade_seconds = 0;
  // Any text: the music is read in chunks as it plays.
  std::optional<std::string> chunked;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("volume", volume);
    visit("fadeSeconds", fade_seconds);
    visit("chunked", chunked);
  }
};

void StartBackgroundMusicCommand(const StartMusicArgs& args) {
  StartBackgroundMusic(static_cast<int16_t>(args.id), args.volume, args.fade_seconds, args.chunked.has_value());
}

struct StopMusicArgs {
  std::string fade;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("fade", fade);
  }
};

void StopBackgroundMusicCommand(const StopMusicArgs& args) { StopBackgroundMusic(args.fade.c_str()); }

void PauseBackgroundMusicCommand(ZQValue) {
  // Only mutes: the music runs on, so resuming picks it up further along.
  if (TheMusic().sound) TheMusic().sound->SetVolume(0);
}

void ResumeBackgroundMusicCommand(ZQValue) {
  if (TheMusic().sound) TheMusic().sound->SetVolume(TheMusic().volume);
}

struct PlaySFXArgs {
  int32_t id = 0;
  int32_t wait = 0;
  // Any text: the effect repeats until stopped.
  std::optional<std::string> loop;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("wait", wait);
    visit("loop", loop);
  }
};

void PlaySFXCommand(const PlaySFXArgs& args) {
  PlaySoundEffect(static_cast<int16_t>(args.id), args.wait == 0, args.loop ? -1 : 1);
}

struct StopSFXArgs {
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

void StopSFXCommand(const StopSFXArgs& args) { StopSoundEffect(static_cast<int16_t>(args.id)); }
void StopAllSFXCommand(ZQValue) { StopAllSoundEffects(); }

}  // namespace

void RegisterSoundCommands() {
  RegisterScriptCommand("DefaultVolume", DefaultVolumeCommand);
  RegisterScriptCommand("StartBackgroundMusic", StartBackgroundMusicCommand);
  RegisterScriptCommand("StopBackgroundMusic", StopBackgroundMusicCommand);
  RegisterScriptFunction("PauseBackgroundMusic", PauseBackgroundMusicCommand);
  RegisterScriptFunction("ResumeBackgroundMusic", ResumeBackgroundMusicCommand);
  RegisterScriptCommand("PlaySFX", PlaySFXCommand);
  RegisterScriptCommand("StopSFX", StopSFXCommand);
  RegisterScriptFunction("StopAllSFX", StopAllSFXCommand);
}

void StartBackgroundMusic(int16_t id, int32_t volume, int32_t fade_seconds, bool chunked) {
  Music& music = TheMusic();
  // A fade left from the music before would pull the new one towards its target.
  EndFade();
  DeleteMusicSound();
  music.id = id;
  music.volume = volume < 1 ? Settings().default_volume : volume;
  music.fade_in_seconds = std::max(fade_seconds, 0);
  music.chunk_size = chunked ? 0 : ZQIStream::kWholeData;
  if (Settings().music_flag) StartMusic();
}

void StopBackgroundMusic(const char* fade) {
  Music& music = TheMusic();
  // Cleared even when there is no sound, as with music switched off, so that a later
  // ResumeMusicAfterPause does not start it.
  music.id = 0;
  music.volume = 0;
  music.fade_in_seconds = 0;
  if (!music.sound) return;
  const std::string_view argument = fade ? fade : "";
  // "3" fades out over 3 seconds; an empty text, one that begins with 0, or music already paused
  // stops at once.
  if (!music.sound->IsPaused() && !argument.empty() && argument.front() != '0') {
    // A fade-out during a fade starts from where that fade was going.
    const int32_t from = music.fade ? music.fade->to : music.sound->Volume();
    BeginFade(from, 0, script_args::ReadInteger(argument));
    return;
  }
  EndFade();
  DeleteMusicSound();
}

void SetDefaultVolume(int32_t volume) { Settings().default_volume = volume; }

void SetMusicFlag(bool on) { Settings().music_flag = on; }
bool MusicFlag() { return Settings().music_flag; }
void ResetMusicSettings() { Settings() = MusicSettings{}; }

// Also called while pausing, when PauseEverything keeps the music. With the flag on it resumes the
// sound, or starts the one requested while music was off; with the flag off it pauses the sound
// again, which ResumeAllSounds may just have set going.
void ResumeMusicAfterPause() {
  Music& music = TheMusic();
  if (Settings().music_flag) {
    if (music.sound) {
      music.sound->SetVolume(music.volume);
      music.sound->Resume();
    } else if (music.id != 0) {
      StartMusic();
    }
  } else if (music.sound) {
    music.sound->Pause();
    music.sound->SetVolume(music.volume);
  }
}

void ShutDownGameSound() {
  StopAllSoundEffects();
  EndFade();
  // Deleted by hand before the assignment below, which would replace the stream first and leave
  // the sound with a freed one.
  DeleteMusicSound();
  TheMusic() = Music();
}

int32_t MusicVolume() { return TheMusic().sound ? TheMusic().sound->Volume() : -1; }
bool IsMusicFading() { return TheMusic().fade != nullptr; }
bool IsMusicPlaying() { return TheMusic().sound && !TheMusic().sound->IsPaused(); }
