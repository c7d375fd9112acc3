/*
 * Makes each cursor at its first request and keeps it in a static list that owns it, so the plain
 * pointers handed out stay good until DestroyCursorCache. A request searches the list, then opens
 * the ASEQ stream, looks up the hot spot and calls the installed maker. The hot spot is read only
 * at that moment: one declared later does not change a cursor already made.
 */
#include "game/base/cursor_cache.h"

#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/resource_registry.h"
#include "engine/script/button.h"
#include "engine/script/stage.h"
#include "engine/script/trinket.h"
#include "game/objects/game_animation.h"

namespace {

struct CachedCursor {
  int16_t id;
  ZQOwnedCursor cursor;
};

struct HotSpotEntry {
  int16_t id;
  ZQPoint hot_spot;
};

const ZQPoint kGrabCursorHotSpot(7, 0);

std::vector<CachedCursor>& Cursors() {
  static std::vector<CachedCursor> cursors;
  return cursors;
}

std::vector<HotSpotEntry>& HotSpots() {
  static std::vector<HotSpotEntry> hot_spots;
  return hot_spots;
}

ZQAnimatedCursorMaker cursor_maker = nullptr;

std::optional<ZQPoint> HotSpotFor(int16_t id) {
  if (id == kGrabCursorId) return kGrabCursorHotSpot;
  // Declarations are appended without a check for duplicates, so a second one for the same id has
  // no effect until the list is cleared.
  for (const HotSpotEntry& entry : HotSpots()) {
    if (entry.id == id) return entry.hot_spot;
  }
  return std::nullopt;
}

}  // namespace

void SetAnimatedCursorMaker(ZQAnimatedCursorMaker maker) { cursor_maker = maker; }

ZQCursor* GetCursorById(int16_t id) {
  for (const CachedCursor& cached : Cursors()) {
    if (cached.id == id) return cached.cursor.get();
  }
  if (!cursor_maker) return nullptr;
  ZQIStream* stream = OpenResourceStream(id, "ASEQ", -1);
  if (!stream) return nullptr;
  const std::optional<ZQPoint> hot_spot = HotSpotFor(id);
  // The maker takes the stream, so it is not deleted here. The hot spot pointer leads to a local
  // and is good only during the call.
  ZQCursor* cursor = cursor_maker(stream, id, hot_spot ? &*hot_spot : nullptr);
  if (!cursor) return nullptr;
  Cursors().push_back(CachedCursor{id, ZQOwnedCursor(cursor)});
  return cursor;
}

void AddCursorHotSpot(int16_t id, const ZQPoint& hot_spot) { HotSpots().push_back(HotSpotEntry{id, hot_spot}); }

void ClearCursorHotSpots() { HotSpots().clear(); }

void DestroyCursorCache() {
  // Whoever shows a default cursor after this finds none rather than a deleted one.
  ZQTrinketStage::SetStageDefaultCursor(nullptr, false);
  ZQTrinket::SetDefaultGrabCursor(nullptr);
  ZQTrinket::SetDefaultHoverCursor(nullptr);
  RAnimation::SetDefaultGrabCursor(nullptr);
  RAnimation::SetDefaultHoverCursor(nullptr);
  RPButton::SetDefaultGrabCursor(nullptr);
  RPButton::SetDefaultHoverCursor(nullptr);
  Cursors().clear();
}
