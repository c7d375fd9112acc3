#pragma once
// The scripts' sound commands: one background music that loops and fades in
// and out at 60 ticks a second, and sound effects played once or looped and
// stopped by resource id. Whether the music may sound at all is the music
// flag (on until the player's progress says otherwise).
#include <cstdint>

void RegisterSoundCommands();

// What "StartBackgroundMusic" and "StopBackgroundMusic" do. A volume below 1
// means the default volume; a fade of no time (0, negative, or a text that
// reads 0) sets the end volume at once; at most one fade runs.
void StartBackgroundMusic(int16_t id, int32_t volume, int32_t fade_seconds, bool chunked);
// `fade` is the script's argument: empty or starting with "0" stops at once.
void StopBackgroundMusic(const char* fade);
void SetDefaultVolume(int32_t volume);

// While the flag is clear new music is only remembered, and the end of a
// pause of everything keeps the music paused.
void SetMusicFlag(bool on);
bool MusicFlag();
// The default volume and the music switch as at the program's start.
void ResetMusicSettings();
// After pausing or resuming every sound: the music follows the music flag
// (plays on, starts when it was only remembered, or stays paused).
void ResumeMusicAfterPause();
// Stops the effects and deletes the music and its fade.
void ShutDownGameSound();

// What tests read: the music's volume (-1 without music), whether a fade
// runs, and whether the music plays (exists and is not paused).
int32_t MusicVolume();
bool IsMusicFading();
bool IsMusicPlaying();
