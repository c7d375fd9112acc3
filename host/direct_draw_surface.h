#pragma once
// Surfaces of the exclusive full-screen stand-in: off-screen buffers, the
// primary surface (the virtual screen) with an optional flip chain of back
// buffers, palettes and clippers, with the results the engine tests: a lost
// surface must be restored before use, a busy one asked again. Blits copy
// pixel values as display hardware does.
//
// Our display never takes surfaces away on its own; tests lose them, and make
// them busy, through the hooks at the end.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/bitmap.h"
#include "host/device_context.h"
#include "host/geometry.h"
#include "host/region.h"

namespace host {

// Results of surface operations.
constexpr int32_t kDdOk = 0;
constexpr int32_t kDdErrSurfaceLost = static_cast<int32_t>(0x887601C2);
constexpr int32_t kDdErrWasStillDrawing = static_cast<int32_t>(0x8876021C);
constexpr int32_t kDdErrCannotAttachSurface = static_cast<int32_t>(0x887600E8);
constexpr int32_t kDdErrInvalidParams = static_cast<int32_t>(0x80070057);

// 256 colours for 8-bit surfaces. A palette on the primary surface is the display's palette.
class DirectDrawPalette {
 public:
  explicit DirectDrawPalette(std::span<const Rgb, 256> colors);
  void SetEntries(int first, std::span<const Rgb> colors);
  const std::array<Rgb, 256>& Entries() const { return entries_; }

 private:
  friend class DirectDrawSurface;
  std::array<Rgb, 256> entries_;
  int screens_ = 0;  // primary surfaces it is attached to
};

// The rectangles a blit onto a surface may touch, in the surface's coordinates.
class DirectDrawClipper {
 public:
  void SetClipList(const Region& region) { clip_list_ = region; }
  const Region& ClipList() const { return clip_list_; }

 private:
  Region clip_list_;
};

enum class SurfaceMemory { kVideo, kSystem };

class DirectDrawSurface {
 public:
  // An off-screen buffer, all pixels 0; null when it cannot be made.
  static std::shared_ptr<DirectDrawSurface> CreateOffscreen(int width, int height, int bits, SurfaceMemory memory);
  // The screen, with a flip chain of `back_buffers` buffers behind it when not 0; null when it cannot be made.
  static std::shared_ptr<DirectDrawSurface> CreatePrimary(int back_buffers);
  ~DirectDrawSurface();
  DirectDrawSurface(const DirectDrawSurface&) = delete;
  DirectDrawSurface& operator=(const DirectDrawSurface&) = delete;

  bool IsPrimary() const { return primary_; }
  int Width() const { return Pixels().Width(); }
  int Height() const { return Pixels().Height(); }
  int Bits() const { return Pixels().Bits(); }
  ChannelMasks Masks() const { return MasksForDepth(Bits()); }
  // What the surface holds now (for reading back).
  const Bitmap& Pixels() const;

  // kDdErrSurfaceLost or kDdOk.
  int32_t IsLost() const;
  // Gives a lost surface back its memory (the pixels are kept).
  int32_t Restore();

  // Points a device context at the surface until ReleaseDC.
  int32_t GetDC(DeviceContext& context);
  void ReleaseDC(DeviceContext& context);
  // The pixels and bytes per row until Unlock.
  int32_t Lock(uint8_t*& bits, int32_t& pitch);
  int32_t Unlock();

  // Copies `from_rect` of the source onto `to` (equal sizes) within the
  // attached clipper's list; with `source_key` the source's colour key is left out.
  int32_t Blt(const IntRect& to, DirectDrawSurface& source, const IntRect& from_rect, bool source_key);
  // The same to (x, y) without a clipper.
  int32_t BltFast(int x, int y, DirectDrawSurface& source, const IntRect& from_rect, bool source_key);

  void SetColorKey(std::optional<uint32_t> key) { color_key_ = key; }
  void SetPalette(std::shared_ptr<DirectDrawPalette> palette);
  const std::shared_ptr<DirectDrawPalette>& Palette() const { return palette_; }
  // Null detaches the clipper.
  void SetClipper(const DirectDrawClipper* clipper) { clipper_ = clipper; }

  // The stand-in makes flip chains only whole (CreatePrimary): a surface
  // cannot be attached to a primary afterwards.
  int32_t AddAttachedSurface(DirectDrawSurface& surface);
  // A primary's back buffers, front to back.
  const std::vector<std::shared_ptr<DirectDrawSurface>>& BackBuffers() const { return back_buffers_; }
  // Shows the first back buffer: each buffer takes the next one's picture and
  // the last takes what the screen showed.
  int32_t Flip();

 private:
  friend void LoseAllSurfaces();
  DirectDrawSurface();
  Bitmap& MutablePixels();
  // The colours 8-bit pixels stand for: the palette's, or the screen's.
  void SyncColors();
  // kDdErrSurfaceLost or kDdErrWasStillDrawing when the surface cannot be used now.
  int32_t Usable() const;

  bool primary_ = false;
  Bitmap own_pixels_;  // off-screen surfaces and back buffers
  bool lost_ = false;
  std::optional<uint32_t> color_key_;
  std::shared_ptr<DirectDrawPalette> palette_;
  const DirectDrawClipper* clipper_ = nullptr;
  std::vector<std::shared_ptr<DirectDrawSurface>> back_buffers_;
};

// Test hooks: every surface that exists is lost; the next `count` surface operations report busy.
void LoseAllSurfaces();
void MakeSurfacesBusy(int count);

}  // namespace host
