/*
 * Shares fonts by counting users in a static list that owns them; each successful get or share
 * needs one ReleaseFont. Resource fonts are found by id, and releasing and sharing go by pointer.
 * The system font that stands in is registered as a plain object, so the failed id is not
 * remembered and the next request tries the resource again.
 */
#include "game/base/font_cache.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/platform/font.h"
#include "engine/platform/stream.h"
#include "engine/script/services.h"

namespace {

struct FontCacheEntry {
  // Keeps the filler id 0 of object entries from matching a request for resource 0.
  bool from_resource = false;
  std::unique_ptr<ZQFont> font;
  int16_t id = 0;
  int32_t users = 1;
};

std::vector<FontCacheEntry>& Entries() {
  static std::vector<FontCacheEntry> entries;
  return entries;
}

// The NFNT font of the resource; null when it is missing or does not read.
std::unique_ptr<ZQNFNTFont> LoadFont(int16_t id) {
  std::unique_ptr<ZQIStream> stream(LoadServedResource(id, "NFNT"));
  if (!stream) return nullptr;
  auto font = std::make_unique<ZQNFNTFont>(stream.get());
  if (font->IsEmpty()) return nullptr;
  return font;
}

}  // namespace

ZQFont* GetFontById(int16_t id) {
  for (FontCacheEntry& entry : Entries()) {
    if (entry.from_resource && entry.id == id) {
      ++entry.users;
      return entry.font.get();
    }
  }
  if (std::unique_ptr<ZQNFNTFont> font = LoadFont(id)) {
    // Growing the list moves the entries but not the fonts they point to, so pointers already
    // handed out stay valid.
    Entries().push_back(FontCacheEntry{true, std::move(font), id, 1});
    return Entries().back().font.get();
  }
  return GetFontByObject(new ZQSysFont());
}

ZQFont* GetFontByObject(ZQFont* font) {
  for (FontCacheEntry& entry : Entries()) {
    if (entry.font.get() == font) {
      ++entry.users;
      return font;
    }
  }
  Entries().push_back(FontCacheEntry{false, std::unique_ptr<ZQFont>(font), 0, 1});
  return font;
}

bool ShareFont(ZQFont* font) {
  for (FontCacheEntry& entry : Entries()) {
    if (entry.font.get() == font) {
      ++entry.users;
      return true;
    }
  }
  return false;
}

void ReleaseFont(ZQFont* font) {
  std::vector<FontCacheEntry>& entries = Entries();
  auto found =
      std::find_if(entries.begin(), entries.end(), [font](const FontCacheEntry& e) { return e.font.get() == font; });
  // An unknown font leaves before any count is touched. Going from 2 users to 1 returns here;
  // going from 1 to 0 falls through and erases the entry, which deletes the font.
  if (found == entries.end() || --found->users > 0) return;
  entries.erase(found);
}

// User counts are disregarded; a ReleaseFont that comes later finds no entry and does nothing.
void DestroyFontCache() { Entries().clear(); }

int CachedFontCount() { return static_cast<int>(Entries().size()); }

int CachedFontUsers() {
  int users = 0;
  for (const FontCacheEntry& entry : Entries()) users += entry.users;
  return users;
}
