// Feeds arbitrary text to the level hand-off reader of "LoadQMD" and hands
// what it reads to a ledger of activities with and without levels: at most
// nine pairs, and every level of an activity with levels within them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/progress/progress_ledger.h"

namespace {

// Activities 1 (no levels), 2 (one level), 3 (five levels) and a second 3.
void DefineActivities() {
  LedgerState& ledger = Ledger();
  ledger = LedgerState();
  for (const auto& [id, levels] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 5}, std::pair{3, 2}}) {
    ActivityEntry activity;
    activity.id = id;
    activity.levels.resize(static_cast<size_t>(levels));
    ledger.activities.push_back(activity);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<LevelHandOff> pairs = ParseLevelHandOff(text);
  if (pairs.size() > 9) std::abort();
  DefineActivities();
  ApplyLevelHandOff(pairs);
  for (const ActivityEntry& activity : Ledger().activities) {
    if (activity.LevelCount() > 0 && (activity.current_level < 0 || activity.current_level >= activity.LevelCount())) {
      std::abort();
    }
  }
  if (Ledger().activities[3].current_level != 0) std::abort();  // lookups find the first 3
  return 0;
}
