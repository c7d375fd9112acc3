/*
 * Draws by remainder from the host generator; RandomBetween draws offsets from `low` until one is
 * allowed, after checking that one exists.
 */
#include "game/base/random_draw.h"

#include <algorithm>

#include "host/random.h"

int32_t RandomExcept(int32_t n, int32_t excluded) {
  if (n == 0) return 0;
  const int32_t c = host::Random() % n;
  // With n = 5 and 4 excluded, a 4 becomes 0. With n = 1 the result is 0 even when 0 is excluded.
  return c == excluded ? (c + 1) % n : c;
}

int32_t RandomBetween(int32_t low, int32_t high, const std::vector<int32_t>& excluded) {
  const int64_t n = int64_t{high} - low + 1;
  if (n <= 1) return low;
  const auto count = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  const auto is_excluded = [&](int32_t offset) {
    return std::find(excluded.begin(), excluded.end(), low + offset) != excluded.end();
  };
  // More values than exclusions always leave one to draw; with fewer, look.
  bool any_left = static_cast<size_t>(count) > excluded.size();
  // Repeated exclusions make the size test too strict: 3 to 5 without {3, 3, 4} fails it, yet this
  // scan finds 5.
  for (int32_t offset = 0; !any_left && offset < count; ++offset) any_left = !is_excluded(offset);
  if (!any_left) return low + RandomExcept(count, -1);
  for (;;) {
    const int32_t r = RandomExcept(count, -1);
    if (!is_excluded(r)) return low + r;
  }
}
