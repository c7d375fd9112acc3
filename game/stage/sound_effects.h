#pragma once
// Sound effects: "WAVE" resources played through the mixer, each kept until
// it has played out (effects played once) or all are stopped.
#include <cstdint>

// Plays resource `id` (nothing for -1 or a missing resource) `loop_count`
// times (-1 for ever). Without `no_wait` the call returns once the sound has
// finished; a looping effect is never waited for.
void PlaySoundEffect(int16_t id, bool no_wait, int32_t loop_count);
// Stops and frees the first effect of resource `id` still listed.
void StopSoundEffect(int16_t id);
// Stops and frees every effect.
void StopAllSoundEffects();
// Stops every effect and numbers the next as the first: the module as at the program's start.
void ResetSoundEffects();
// Effects not yet freed.
int SoundEffectCount();
