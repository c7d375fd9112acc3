/*
 * Steps one shared 32-bit state with wrapping arithmetic and returns bits 16 to 30, so equal seeds
 * give equal sequences; unseeded, it starts from 1.
 */
#include "host/random.h"

#include <time.h>
#include <unistd.h>

namespace host {
namespace {
uint32_t state = 1;
}

void SeedRandom(uint32_t seed) { state = seed; }

uint32_t RunSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mixed = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  mixed ^= static_cast<uint64_t>(getpid()) << 40;
  // Spreads every input bit over the 32 bits kept.
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDu;
  mixed ^= mixed >> 33;
  return static_cast<uint32_t>(mixed);
}

int Random() {
  state = state * 214013u + 2531011u;
  // From state 1 the first step gives 2745024, and 2745024 >> 16 is 41.
  return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace host
