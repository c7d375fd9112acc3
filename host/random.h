#pragma once
// The game's one random generator. The game's scripts and activities assume the
// classic 15-bit linear congruential sequence: values from 0 to 32767.
#include <cstdint>

namespace host {

constexpr int kRandomMax = 32767;

void SeedRandom(uint32_t seed);
// A seed that differs from run to run: the wall-clock time, to the nanosecond,
// mixed with the process id. The program seeds with it at start-up; tools and
// tests seed with fixed values.
uint32_t RunSeed();
// The next value of the sequence, 0 to kRandomMax.
int Random();

}  // namespace host
