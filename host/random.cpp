#include "host/random.h"

namespace host {
namespace {
uint32_t state = 1;
}

void SeedRandom(uint32_t seed) { state = seed; }

int Random() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace host
