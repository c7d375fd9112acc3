#include "game/stage/sound_effects.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/platform/functor.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"

namespace {

struct Effect {
  uint64_t serial;
  int16_t id;
  std::unique_ptr<ZQIStream> stream;
  std::unique_ptr<ZQWaveSound> sound;  // declared after the stream it reads, so deleted before it
};

// The effects still listed, and the serial the next one takes.
struct EffectsState {
  std::vector<std::unique_ptr<Effect>> effects;
  uint64_t next_serial = 1;
};

EffectsState& State() {
  static EffectsState state;
  return state;
}

std::vector<std::unique_ptr<Effect>>& Effects() { return State().effects; }

// Frees the effect when it is still listed; its sound may be the one whose finished hook runs.
void RemoveEffect(ZQValue serial) {
  std::erase_if(Effects(), [serial](const std::unique_ptr<Effect>& effect) {
    return effect->serial == static_cast<uint64_t>(serial);
  });
}

bool IsListed(uint64_t serial) {
  return std::any_of(Effects().begin(), Effects().end(),
                     [serial](const std::unique_ptr<Effect>& effect) { return effect->serial == serial; });
}

}  // namespace

void PlaySoundEffect(int16_t id, bool no_wait, int32_t loop_count) {
  if (id == -1) return;
  std::unique_ptr<ZQIStream> stream(OpenResourceStream(id, "WAVE", ZQIStream::kWholeData));
  if (!stream) return;
  auto effect = std::make_unique<Effect>();
  const uint64_t serial = State().next_serial++;
  effect->serial = serial;
  effect->id = id;
  effect->stream = std::move(stream);
  effect->sound = std::make_unique<ZQWaveSound>(effect->stream.get(), false);
  ZQWaveSound& sound = *effect->sound;
  Effects().push_back(std::move(effect));
  if (loop_count == 1) {
    const ZQFunctionBinder remove(RemoveEffect, static_cast<ZQValue>(serial));
    sound.SetFinishedHook(&remove);
  }
  sound.SetLoopCount(loop_count);
  // Waiting on a sound that loops for ever would never return.
  const bool waits = !no_wait && loop_count != -1;
  if (!sound.Play(waits ? 0 : 1) && IsListed(serial)) RemoveEffect(static_cast<ZQValue>(serial));
}

void StopSoundEffect(int16_t id) {
  std::vector<std::unique_ptr<Effect>>& effects = Effects();
  const auto first = std::find_if(effects.begin(), effects.end(),
                                  [id](const std::unique_ptr<Effect>& effect) { return effect->id == id; });
  if (first == effects.end()) return;
  // Unlinked before it is freed: stopping runs its finished hook, which looks the list up.
  std::unique_ptr<Effect> stopped = std::move(*first);
  effects.erase(first);
}

void StopAllSoundEffects() {
  // Taken out first: stopping runs finished hooks, which look the list up.
  std::vector<std::unique_ptr<Effect>> stopped = std::move(Effects());
  Effects().clear();
  stopped.clear();
}

void ResetSoundEffects() {
  StopAllSoundEffects();
  State().next_serial = 1;
}

int SoundEffectCount() { return static_cast<int>(Effects().size()); }
