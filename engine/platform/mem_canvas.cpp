// ZQMemCanvas: an off-screen picture buffer, a bitmap of its own under GDI or
// a surface of the display stand-in in exclusive full screen.
#include <optional>

#include "engine/platform/canvas.h"

ZQMemCanvas::ZQMemCanvas(int32_t width, int32_t height, int32_t depth, uint32_t surface_flags)
    : ZQCanvas(depth), height_(height), width_(width), surface_flags_(surface_flags) {
  // Exactly one backing is used: a surface in DirectDraw mode, else the bitmap. An unsupported
  // depth, or one below 8, leaves the canvas without pixels, which HasPixels reports and the
  // drawing methods check.
  if (UsesDirectDraw()) {
    MakeOwnSurface();
  } else if (depth >= 8 && host::IsSupportedDepth(depth) && bitmap_.Create(width, height, depth)) {
    ApplyPalette(nullptr);
    Context().SetTarget(&bitmap_);
  }
  // Runs even without pixels: the background colour is stored first, and the fill is skipped when
  // no context can be taken.
  Erase(GetBackgroundColor());
}

ZQMemCanvas::~ZQMemCanvas() {
  if (flip_chain_) flip_chain_->ForgetBackBuffer(this);
}

void ZQMemCanvas::MakeOwnSurface() {
  std::shared_ptr<host::DirectDrawSurface> surface;
  if (Depth() >= 8 && host::IsSupportedDepth(Depth())) {
    // Flag 2 asks for video memory and flag 1 for system memory. With 3, system memory is the
    // fallback when video memory gives no surface; with neither flag no surface is made.
    if (surface_flags_ & 2)
      surface = host::DirectDrawSurface::CreateOffscreen(width_, height_, Depth(), host::SurfaceMemory::kVideo);
    if (!surface && (surface_flags_ & 1)) {
      surface = host::DirectDrawSurface::CreateOffscreen(width_, height_, Depth(), host::SurfaceMemory::kSystem);
    }
  }
  SetSurface(std::move(surface));
}

bool ZQMemCanvas::HasPixels() const { return UsesDirectDraw() ? Surface() != nullptr : !bitmap_.IsEmpty(); }

const host::Bitmap& ZQMemCanvas::Pixels() const {
  // The function returns a reference, so the empty bitmap for a missing surface has to outlive the
  // call.
  static const host::Bitmap none;
  if (!UsesDirectDraw()) return bitmap_;
  return Surface() ? Surface()->Pixels() : none;
}

bool ZQMemCanvas::TakeContext() {
  if (!UsesDirectDraw()) return HasPixels();
  // The device context is requested only once the surface is restored, and the request is repeated
  // while the surface is busy. After a success the caller must call ReleaseContext.
  return RestoreSurface() && RetryWhileBusy([&] { return Surface()->GetDC(Context()); }) == host::kDdOk;
}

void ZQMemCanvas::ReleaseContext() {
  if (UsesDirectDraw() && Surface()) Surface()->ReleaseDC(Context());
}

void ZQMemCanvas::Erase(const ZQColor& color) {
  SetBackgroundColor(color);
  if (color.IsNoColor() || !TakeContext()) return;
  FillWhole(color);
  ReleaseContext();
}

bool ZQMemCanvas::BeginDraw() {
  if (!TakeContext()) return false;
  Context().SetClipRegion(ClipRegion().ToHost());
  return true;
}

void ZQMemCanvas::EndDraw() {
  // The clip region goes before the context is released, so it does not carry over into the next
  // use of the context.
  Context().SetClipRegion(std::nullopt);
  ReleaseContext();
}

bool ZQMemCanvas::BeginBlit(const host::Region* region, bool /*select_palette*/) {
  if (UsesDirectDraw()) {
    if (!RestoreSurface()) return false;
    // Surface blits are clipped by a clip list attached to the surface, bitmap blits by the
    // context's region. EndBlit undoes whichever was set, so it must follow each successful
    // BeginBlit.
    AttachClipList(region);
    return true;
  }
  if (!HasPixels()) return false;
  Context().SetClipRegion(region ? std::optional<host::Region>(*region) : std::nullopt);
  return true;
}

void ZQMemCanvas::EndBlit() {
  if (UsesDirectDraw()) {
    DetachClipList();
  } else {
    Context().SetClipRegion(std::nullopt);
  }
}

void ZQMemCanvas::ApplyPalette(const host::LogicalPaletteEntry* entries) {
  // Only 8-bit pixels are indexes into a colour table; at other depths there is nothing to set.
  if (Depth() != 8 || !HasPixels()) return;
  std::array<host::Rgb, host::kPaletteSize> colors;
  for (int i = 0; i < host::kPaletteSize; ++i) {
    // Null entries select the logical palette, as in the constructor's call.
    colors[static_cast<size_t>(i)] = entries ? entries[i].Color() : LogicalPalette().Color(i);
  }
  if (UsesDirectDraw()) {
    if (DirectDrawPalette()) DirectDrawPalette()->SetEntries(0, colors);
  } else {
    std::copy(colors.begin(), colors.end(), bitmap_.Colors().begin());
  }
}

bool ZQMemCanvas::LockBits(uint8_t*& bits, int32_t& pitch) {
  if (UsesDirectDraw()) {
    // A successful lock holds the surface until UnlockBits; the bitmap branch hands out its memory
    // directly and needs no unlocking.
    return RestoreSurface() && RetryWhileBusy([&] { return Surface()->Lock(bits, pitch); }) == host::kDdOk;
  }
  if (!HasPixels()) return false;
  bits = bitmap_.Pixels();
  pitch = static_cast<int32_t>(bitmap_.Pitch());
  return true;
}

void ZQMemCanvas::UnlockBits() {
  if (UsesDirectDraw() && Surface()) Surface()->Unlock();
}
