/*
 * Implements surfaces, palettes and flipping on ordinary bitmaps. A primary surface has no pixels
 * of its own but works on the screen's bitmap, while an off-screen surface owns its bitmap. GetDC,
 * Lock, Blt and Flip first ask Usable whether the surface is lost or busy, and the first three
 * then refresh the colour table. Changes to a palette held by a primary surface go on to the
 * screen. Each surface registers itself in a global list, through which LoseAllSurfaces reaches
 * them.
 */
#include "host/direct_draw_surface.h"

#include <algorithm>
#include <cstring>

#include "host/direct_draw.h"
#include "host/screen.h"
#include "host/screen_drawing.h"

namespace host {
namespace {

// The pointers are not owned: the constructor adds a surface and the destructor removes it, so no
// entry outlives its surface.
std::vector<DirectDrawSurface*>& LiveSurfaces() {
  static std::vector<DirectDrawSurface*> surfaces;
  return surfaces;
}

// How many of the coming usability checks report a busy surface; shared by all surfaces.
int busy_operations = 0;

size_t PixelBytes(const Bitmap& bitmap) { return bitmap.Pitch() * static_cast<size_t>(bitmap.Height()); }

}  // namespace

DirectDrawPalette::DirectDrawPalette(std::span<const Rgb, 256> colors) {
  std::copy(colors.begin(), colors.end(), entries_.begin());
}

void DirectDrawPalette::SetEntries(int first, std::span<const Rgb> colors) {
  if (first < 0 || first >= 256) return;
  // Entries past the end are dropped: 10 colours from index 250 fill only 250 to 255.
  const size_t count = std::min(colors.size(), static_cast<size_t>(256 - first));
  std::copy_n(colors.begin(), count, entries_.begin() + first);
  // screens_ counts the primary surfaces that hold this palette; with none, the change stays in
  // the palette.
  if (screens_ > 0) TheScreen().SetPaletteEntries(first, colors.first(count));
}

DirectDrawSurface::DirectDrawSurface() { LiveSurfaces().push_back(this); }

std::shared_ptr<DirectDrawSurface> DirectDrawSurface::CreateOffscreen(int width, int height, int bits,
                                                                      SurfaceMemory memory) {
  // Only video memory can be made to fail, so a caller can fall back to the other kind.
  if (memory == SurfaceMemory::kVideo && DirectDrawStepFails(DirectDrawStep::kVideoMemorySurface)) return nullptr;
  std::shared_ptr<DirectDrawSurface> surface(new DirectDrawSurface());
  if (!surface->own_pixels_.Create(width, height, bits)) return nullptr;
  return surface;
}

std::shared_ptr<DirectDrawSurface> DirectDrawSurface::CreatePrimary(int back_buffers) {
  if (DirectDrawStepFails(DirectDrawStep::kPrimarySurface)) return nullptr;
  if (back_buffers > 0 && DirectDrawStepFails(DirectDrawStep::kFlipChain)) return nullptr;
  std::shared_ptr<DirectDrawSurface> surface(new DirectDrawSurface());
  surface->primary_ = true;
  for (int i = 0; i < back_buffers; ++i) {
    // The buffers share the screen's size and depth, which Flip relies on when it copies whole
    // bitmaps.
    auto buffer = CreateOffscreen(Screen::kWidth, Screen::kHeight, Screen::kDepth, SurfaceMemory::kVideo);
    if (!buffer) return nullptr;
    surface->back_buffers_.push_back(std::move(buffer));
  }
  return surface;
}

DirectDrawSurface::~DirectDrawSurface() {
  // Takes a primary surface out of its palette's screens_ count; otherwise a palette that lives on
  // would keep changing the screen.
  SetPalette(nullptr);
  std::erase(LiveSurfaces(), this);
}

Bitmap& DirectDrawSurface::MutablePixels() { return primary_ ? TheScreen().Pixels() : own_pixels_; }
const Bitmap& DirectDrawSurface::Pixels() const { return primary_ ? TheScreen().Pixels() : own_pixels_; }

int32_t DirectDrawSurface::IsLost() const { return lost_ ? kDdErrSurfaceLost : kDdOk; }

int32_t DirectDrawSurface::Restore() {
  // Only the mark is cleared; the pixels stay as they are.
  lost_ = false;
  return kDdOk;
}

int32_t DirectDrawSurface::Usable() const {
  if (lost_) return kDdErrSurfaceLost;
  if (busy_operations > 0) {
    // Each refusal uses up one count, so a caller that retries gets through in the end. A lost
    // surface returns earlier and uses none.
    --busy_operations;
    return kDdErrWasStillDrawing;
  }
  return kDdOk;
}

void DirectDrawSurface::SyncColors() {
  // Done before each use because the palette may have changed since the last one. The primary
  // surface is left out, as its bitmap is the screen's.
  if (primary_ || own_pixels_.Bits() != 8) return;
  // An 8-bit surface without a palette of its own shows the display's colours.
  const auto colors = palette_ ? std::span<const Rgb>(palette_->Entries()) : TheScreen().SystemPalette();
  std::copy(colors.begin(), colors.end(), own_pixels_.Colors().begin());
}

int32_t DirectDrawSurface::GetDC(DeviceContext& context) {
  if (const int32_t result = Usable()) return result;
  SyncColors();
  if (primary_) {
    TargetScreen(context);
  } else {
    context.SetTarget(&own_pixels_);
  }
  return kDdOk;
}

void DirectDrawSurface::ReleaseDC(DeviceContext& context) { context.SetTarget(nullptr); }

int32_t DirectDrawSurface::Lock(uint8_t*& bits, int32_t& pitch) {
  if (const int32_t result = Usable()) return result;
  SyncColors();
  bits = MutablePixels().Pixels();
  pitch = static_cast<int32_t>(Pixels().Pitch());
  return kDdOk;
}

int32_t DirectDrawSurface::Unlock() {
  // What was written through the lock is not known, so the whole screen counts as changed.
  if (primary_) TheScreen().MarkChanged(Screen::Bounds());
  return kDdOk;
}

int32_t DirectDrawSurface::Blt(const IntRect& to, DirectDrawSurface& source, const IntRect& from_rect,
                               bool source_key) {
  // Copies are 1:1 only; rectangles of different sizes are refused, not stretched.
  if (to.Width() != from_rect.Width() || to.Height() != from_rect.Height()) return kDdErrInvalidParams;
  // The source is checked first and an error ends the call, so a busy count of 2 makes two calls
  // fail and the third one copy.
  if (const int32_t result = source.Usable()) return result;
  if (const int32_t result = Usable()) return result;
  source.SyncColors();
  SyncColors();
  DeviceContext context;
  if (primary_) {
    TargetScreen(context);
  } else {
    context.SetTarget(&own_pixels_);
  }
  if (clipper_) context.SetClipRegion(clipper_->ClipList());
  const std::optional<uint32_t> key = source_key ? source.color_key_ : std::nullopt;
  // Pixel values are copied unchanged between 8-bit surfaces, so their colours follow the target's
  // palette.
  context.BitBlt(to.left, to.top, to.Width(), to.Height(), source.Pixels(), IntPoint{}, from_rect.left, from_rect.top,
                 kRopSourceCopy, key, DeviceContext::IndexMatching::kByIndex);
  return kDdOk;
}

int32_t DirectDrawSurface::BltFast(int x, int y, DirectDrawSurface& source, const IntRect& from_rect, bool source_key) {
  const DirectDrawClipper* clipper = clipper_;
  // Blt would apply the clipper, so it is set aside for this call and put back whatever the
  // result.
  clipper_ = nullptr;
  const int32_t result =
      Blt(IntRect{x, y, x + from_rect.Width(), y + from_rect.Height()}, source, from_rect, source_key);
  clipper_ = clipper;
  return result;
}

void DirectDrawSurface::SetPalette(std::shared_ptr<DirectDrawPalette> palette) {
  // The old palette is uncounted before the new one is counted, so setting the same palette again
  // leaves its count unchanged. Setting null leaves the screen's colours as they were.
  if (primary_ && palette_) --palette_->screens_;
  palette_ = std::move(palette);
  if (primary_ && palette_) {
    ++palette_->screens_;
    TheScreen().SetPaletteEntries(0, palette_->Entries());
  }
}

int32_t DirectDrawSurface::AddAttachedSurface(DirectDrawSurface& /*surface*/) { return kDdErrCannotAttachSurface; }

int32_t DirectDrawSurface::Flip() {
  if (!primary_ || back_buffers_.empty()) return kDdErrInvalidParams;
  if (const int32_t result = Usable()) return result;
  Bitmap& screen = TheScreen().Pixels();
  // The contents rotate while each surface keeps its bitmap. With back buffers A and B, the screen
  // gets A, A gets B, and B gets what the screen showed, which must be saved before the first copy
  // overwrites it.
  std::vector<uint8_t> shown(screen.Pixels(), screen.Pixels() + PixelBytes(screen));
  Bitmap* previous = &screen;
  for (const auto& buffer : back_buffers_) {
    std::memcpy(previous->Pixels(), buffer->own_pixels_.Pixels(), PixelBytes(screen));
    previous = &buffer->own_pixels_;
  }
  std::memcpy(previous->Pixels(), shown.data(), shown.size());
  TheScreen().MarkChanged(Screen::Bounds());
  return kDdOk;
}

void LoseAllSurfaces() {
  // Marks the surfaces alive now; those created later start usable, and each marked one needs its
  // own Restore.
  for (DirectDrawSurface* surface : LiveSurfaces()) surface->lost_ = true;
}

void MakeSurfacesBusy(int count) { busy_operations = count; }

}  // namespace host
