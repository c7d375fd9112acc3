// ZQWndCanvas: a child window's canvas, drawing into the window's part of the
// virtual screen, or in exclusive full screen on the primary surface with an
// optional flip chain.
#include <optional>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/window_child.h"
#include "host/screen_drawing.h"
#include "host/window.h"

ZQWndCanvas::ZQWndCanvas(ZQWindowChild* window) : ZQCanvas(GetScreenDepth()), window_(window) {
  // Without DirectDraw the canvas holds no surface; TakeWindowContext points the context at the
  // window for each drawing instead.
  if (UsesDirectDraw()) SetSurface(host::DirectDrawSurface::CreatePrimary(0));
}

ZQWndCanvas::~ZQWndCanvas() {
  // Attached canvases point back here through flip_chain_, so those pointers are cleared before
  // this canvas goes.
  back_buffers_.ForEach([](ZQMemCanvas* canvas) { canvas->flip_chain_ = nullptr; });
  back_buffers_.RemoveAll();
}

int32_t ZQWndCanvas::Height() const {
  return window_ && window_->Window() ? host::GetClientRect(window_->Window()).Height() : 0;
}

int32_t ZQWndCanvas::Width() const {
  return window_ && window_->Window() ? host::GetClientRect(window_->Window()).Width() : 0;
}

bool ZQWndCanvas::InExclusiveFullScreen() const {
  ZQApplication* app = GetApplication();
  return UsesDirectDraw() && app && app->DisplayMode() == kDisplayExclusive;
}

// Takes the window's context for drawing. After true the caller must call EndDraw, which gives the
// surface's DC or the target back. On a minimised window it still returns true, but the empty clip
// region lets no drawing through.
bool ZQWndCanvas::TakeWindowContext(const host::Region* clip) {
  if (!window_ || !window_->Window()) return false;
  if (UsesDirectDraw()) {
    if (!RestoreSurface() || RetryWhileBusy([&] { return Surface()->GetDC(Context()); }) != host::kDdOk) return false;
  } else if (!host::TargetWindow(Context(), window_->Window())) {
    return false;
  }
  // A minimised window shows nothing.
  if (host::IsMinimized(window_->Window())) {
    Context().SetClipRegion(host::Region());
  } else {
    // An empty optional lifts the clipping, unlike the empty region above, which clips everything
    // away.
    Context().SetClipRegion(clip ? std::optional<host::Region>(*clip) : std::nullopt);
  }
  return true;
}

// The colour is remembered even when nothing can be filled, so a later EraseBackground uses it.
void ZQWndCanvas::Erase(const ZQColor& color) {
  SetBackgroundColor(color);
  if (color.IsNoColor() || !TakeWindowContext(nullptr)) return;
  FillWhole(color);
  EndDraw();
}

bool ZQWndCanvas::BeginDraw() {
  const std::optional<host::Region> clip = ClipRegion().ToHost();
  return TakeWindowContext(clip ? &*clip : nullptr);
}

void ZQWndCanvas::EndDraw() {
  // The clip region is lifted while the context is still held, so that the next user does not
  // inherit it.
  Context().SetClipRegion(std::nullopt);
  if (UsesDirectDraw() && Surface()) {
    Surface()->ReleaseDC(Context());
  } else {
    Context().SetTarget(nullptr);
  }
}

// With DirectDraw a blit takes no device context: the region becomes the surface's clip list.
// EndBlit branches on the same condition to undo whichever of the two was done here.
bool ZQWndCanvas::BeginBlit(const host::Region* region, bool /*select_palette*/) {
  if (UsesDirectDraw()) {
    if (!RestoreSurface()) return false;
    AttachClipList(region);
    return true;
  }
  return TakeWindowContext(region);
}

void ZQWndCanvas::EndBlit() {
  if (UsesDirectDraw()) {
    DetachClipList();
  } else {
    EndDraw();
  }
}

// Non-null entries must number host::kPaletteSize, as all of them are copied. They reach the
// hardware palette only at 8 bits of depth; null entries just realise the logical palette, which
// exclusive mode skips.
void ZQWndCanvas::ApplyPalette(const host::LogicalPaletteEntry* entries) {
  if (UsesDirectDraw() && Depth() == 8 && entries && DirectDrawPalette()) {
    std::array<host::Rgb, host::kPaletteSize> colors;
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = entries[i].Color();
    DirectDrawPalette()->SetEntries(0, colors);
  }
  ZQApplication* app = GetApplication();
  if (app && app->DisplayMode() == kDisplayExclusive) return;
  host::RealizePalette(LogicalPalette());
}

void ZQWndCanvas::SetCursor(ZQCursor* cursor) {
  // Null is let through even when no cursor is set, so that the active window still drops the
  // current cursor.
  if (cursor && cursor == cursor_) return;
  cursor_ = cursor;
  if (cursor) {
    cursor->Select(this);
    return;
  }
  ZQWindowChild* active = GetActiveChildWindow();
  if (active && active->Canvas() == this) SetCurrentCursor(nullptr);
}

void ZQWndCanvas::EraseBackground(const ZQWndCanvas& palette_source) {
  const host::ColorRef color = ColorRef(GetBackgroundColor());
  if (GetBackgroundColor().IsNoColor() || color == host::kInvalidColor || !TakeWindowContext(nullptr)) return;
  // The fill uses this canvas's background colour with the source's palette selected; its own
  // palette must be back in the context before EndDraw.
  Context().SelectPalette(&palette_source.LogicalPalette());
  Context().FillRect(host::IntRect{0, 0, Width(), Height()}, color);
  Context().SelectPalette(&LogicalPalette());
  EndDraw();
}

// Cuts both rectangles to the application window's client area and then to the screen, each first
// expressed in this window's client coordinates. With the client area at (100, 50) on the screen,
// an application area of (0, 0)-(640, 480) becomes (-100, -50)-(540, 430).
bool ZQWndCanvas::CutToScreen(host::IntRect& from, host::IntRect& to) const {
  if (!window_ || !window_->Window()) return false;
  const host::IntRect client = host::ClientRectOnScreen(window_->Window());
  auto in_client = [&](host::IntRect r) {
    return host::IntRect{r.left - client.left, r.top - client.top, r.right - client.left, r.bottom - client.top};
  };
  ZQApplication* app = GetApplication();
  if (app && app->Window() && !CutRects(from, to, in_client(host::ClientRectOnScreen(app->Window())))) return false;
  return CutRects(from, to, in_client(GetScreenRect(app ? app->DisplayIndex() : 0).ToHost()));
}

bool ZQWndCanvas::PrimaryAvailable() { return !UsesDirectDraw() || RestoreSurface(); }

// Makes a primary surface with the given number of back buffers and hands them to the attached
// canvases in list order. Canvases beyond the end of the chain keep the surface they had.
bool ZQWndCanvas::RebuildPrimary(int back_buffers) {
  SetSurface(host::DirectDrawSurface::CreatePrimary(back_buffers));
  if (!Surface()) return false;
  size_t next = 0;
  const auto& chain = Surface()->BackBuffers();
  back_buffers_.ForEach([&](ZQMemCanvas* canvas) {
    if (next < chain.size()) canvas->SetSurface(chain[next++]);
  });
  return true;
}

bool ZQWndCanvas::AttachBackBuffer(ZQMemCanvas* canvas) {
  if (!InExclusiveFullScreen() || !canvas || !RestoreSurface() || !canvas->RestoreSurface()) return false;
  if (RetryWhileBusy([&] { return Surface()->AddAttachedSurface(*canvas->Surface()); }) == host::kDdOk) return true;
  if (!(canvas->SurfaceFlags() & 2)) return false;
  // The stand-in, like many displays, makes flip chains only whole: build one with a buffer more.
  const int count = back_buffers_.Count();
  // Both surfaces are let go before the longer chain is made. With one canvas attached, count is 1
  // and the new chain has 2 buffers; if that fails, the canvas leaves the list, the chain of 1 is
  // built again and the canvas returns to a surface of its own.
  canvas->SetSurface(nullptr);
  SetSurface(nullptr);
  back_buffers_.Append(canvas);
  if (RebuildPrimary(count + 1)) {
    canvas->flip_chain_ = this;
    return true;
  }
  back_buffers_.Remove(canvas);
  RebuildPrimary(count);
  canvas->MakeOwnSurface();
  return false;
}

void ZQWndCanvas::DetachBackBuffer(ZQMemCanvas* canvas) {
  if (!InExclusiveFullScreen() || !canvas || !RestoreSurface()) return;
  canvas->RestoreSurface();
  if (!back_buffers_.Contains(canvas)) return;  // nothing is attached any other way
  // The canvas leaves the list before the rebuild, so that the shorter chain is counted and shared
  // out among the remaining ones only.
  back_buffers_.Remove(canvas);
  canvas->flip_chain_ = nullptr;
  SetSurface(nullptr);
  RebuildPrimary(back_buffers_.Count());
  canvas->MakeOwnSurface();
}

void ZQWndCanvas::Flip() {
  if (!InExclusiveFullScreen() || !RestoreSurface()) return;
  RetryWhileBusy([&] { return Surface()->Flip(); });
}
