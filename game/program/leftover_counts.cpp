/*
 * Takes a snapshot of what the engine still holds and turns it into one line of text.
 * CountLeftovers asks the application, the current stage and the font cache in turn; without an
 * application or a stage, their counts stay at 0.
 */
#include "game/program/leftover_counts.h"

#include "engine/platform/application.h"
#include "engine/script/stage.h"
#include "engine/script/trinket.h"
#include "game/base/font_cache.h"

LeftoverCounts CountLeftovers() {
  LeftoverCounts counts;
  if (ZQApplication* application = GetApplication()) counts.idle_tasks = application->IdleTasks().Count();
  if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) {
    // A hook is either set or not, so this is 0 or 1.
    counts.stage_hooks = stage->AfterTickHook() != nullptr;
    counts.trinkets = stage->Trinkets().Count();
    stage->Trinkets().ForEach([&counts](ZQTrinket* trinket) { counts.captures += trinket->IsCaptured(); });
  }
  counts.font_users = CachedFontUsers();
  return counts;
}

std::string DescribeLeftovers(const LeftoverCounts& counts) {
  return "idle " + std::to_string(counts.idle_tasks) + " capture " + std::to_string(counts.captures) + " hooks " +
         std::to_string(counts.stage_hooks) + " trinkets " + std::to_string(counts.trinkets) + " fonts " +
         std::to_string(counts.font_users);
}
