#pragma once
// The inner records of RCharacter, shared by its speech and fidget sources.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"

// A group's bounds in seconds when a script gives 0.
inline constexpr int32_t kDefaultFidgetPause = 30;

// Characters join the fidget pause while they live: its end moves their groups' turns on.
void JoinFidgetPause(RCharacter* character);
void LeaveFidgetPause(RCharacter* character);

struct RCharacter::SpeechElement {
  // The part sequences of this recording's lip sync; -1 where none was added.
  std::array<int32_t, kPartCount> sequences{-1, -1, -1};
  std::unique_ptr<ZQIStream> stream;
  std::unique_ptr<ZQWaveSound> sound;  // after the stream it reads, so deleted before it
};

struct RCharacter::Fidget {
  int32_t variable = -1;         // object fidgets: the variable that holds the object
  ZQWeak<RAnimation> animation;  // while it plays
  int32_t id = 0;                // animation or speech id; 0 plays nothing
  int32_t x = 0;
  int32_t y = 0;
  int32_t part = kPartCount;  // the part it stands in for; kPartCount: none
  bool hide_parts = false;
  bool object = false;
  bool speech = false;
};

struct RCharacter::FidgetGroup {
  // Draws the next turn from now.
  void Schedule();

  std::vector<Fidget> fidgets;
  uint32_t next_time = 0;
  uint32_t scheduled_at = 0;  // the tick at which next_time was drawn
  int32_t minimum = kDefaultFidgetPause;
  int32_t maximum = kDefaultFidgetPause;
  int32_t id = 0;
  bool together = false;
  bool speech = false;  // the fidget playing is a speech
};
