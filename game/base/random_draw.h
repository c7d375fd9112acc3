#pragma once
// The game's random draws on the one random generator (host/random.h), which
// the scene commands, the progress ledger and the activities share.
#include <cstdint>
#include <vector>

// A draw in [0, n): 0 when n is 0; a draw equal to `excluded` becomes the
// next value (wrapping). -1 excludes nothing.
int32_t RandomExcept(int32_t n, int32_t excluded);
// A value from low to high that is none of `excluded`; the exclusions are
// ignored when they leave no value.
int32_t RandomBetween(int32_t low, int32_t high, const std::vector<int32_t>& excluded);
