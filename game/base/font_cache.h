#pragma once
// The fonts that texts share: one font object per NFNT resource id (read
// through the resource service), counted by its users. A font that cannot be
// had (no resource service, no resource, a record that does not read) is
// stood in for by the system font, so that text still shows.
#include <cstdint>

class ZQFont;

// Never null. Each call is one more user of the font.
ZQFont* GetFontById(int16_t id);
// Registers a font object the cache then owns, or counts one more user of it.
ZQFont* GetFontByObject(ZQFont* font);
// One more user of a font the cache holds; false (and nothing counted) for any other.
bool ShareFont(ZQFont* font);
// One user fewer; the last one deletes the font. Unknown fonts are ignored.
void ReleaseFont(ZQFont* font);
// Deletes every font (at shutdown).
void DestroyFontCache();
// How many fonts the cache holds.
int CachedFontCount();
// How many users the fonts of the cache have, all told.
int CachedFontUsers();

// One user of a font of the cache for as long as it lives.
class CachedFont {
 public:
  explicit CachedFont(int16_t id) : font_(GetFontById(id)) {}
  ~CachedFont() { ReleaseFont(font_); }
  CachedFont(const CachedFont&) = delete;
  CachedFont& operator=(const CachedFont&) = delete;

  ZQFont* Get() const { return font_; }
  const ZQFont& operator*() const { return *font_; }
  const ZQFont* operator->() const { return font_; }

 private:
  ZQFont* font_;
};
