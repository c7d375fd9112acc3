/*
 * Loads scenes onto the stage and keeps the picture behind them. LoadScene checks the picture and
 * palette first, then hands the picture to a SceneBackground, which draws it into a canvas of its
 * own; DrawRegion later copies parts from there to the stage. Stamps into that canvas work in
 * pairs: SavePatch before the drawing, RestorePatch to undo it. GoToBlack blackens the offscreen
 * canvas, the picture and the window, then turns blitting off, which lasts until EnableBlit.
 */
#include "game/stage/game_stage.h"

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq.h"
#include "engine/script/color_tables.h"
#include "engine/script/services.h"
#include "engine/script/sprite_renderer.h"

namespace {

// Not owned: SetGameStage only swaps the pointer, so whoever destroys the stage must also set this
// to null, or TheGameStage hands out a dead one.
GameStage* game_stage = nullptr;

constexpr uint32_t kSystemMemorySurface = 1;
const ZQColor kBlack(0);
const ZQColor kNoBackground(ZQColor::kNoColor);

int32_t SceneDepth() { return IsDirectDrawInUse() ? GetScreenDepth(0) : 8; }

void DrawPicture(ZQMemCanvas& canvas, ZQIStream& stream) { DrawSpriteData(canvas, ReadWholeStream(stream), 0); }

std::unique_ptr<ZQIStream> Load(int16_t id, std::string_view type) {
  return std::unique_ptr<ZQIStream>(LoadServedResource(id, type));
}

}  // namespace

SceneBackground::SceneBackground(const ZQRect& rect, ZQIStream& picture)
    : canvas_(std::make_unique<ZQMemCanvas>(rect.Width(), rect.Height(), SceneDepth(), kSystemMemorySurface)) {
  DrawPicture(*canvas_, picture);
}

void SceneBackground::LoadPicture(ZQIStream& stream) {
  // Old patches hold pixels of the old picture; restoring one later would paint a piece of it into
  // the new.
  patches_.clear();
  DrawPicture(*canvas_, stream);
}

void SceneBackground::LoadPictureResource(ZQResourceBlock* block) {
  patches_.clear();
  DrawSpriteFromResource(*canvas_, std::unique_ptr<ZQResourceBlock>(block), 0);
}

void SceneBackground::SavePatch(const ZQRect& rect, const ZQTrinket* stamper) {
  // The rectangle is clipped to the canvas: on 640 by 480, (600, 400, 700, 500) becomes (600, 400,
  // 640, 480), so the copy is 40 by 80.
  SavedPatch patch{stamper, rect.Intersection(ZQRect(0, 0, canvas_->Width(), canvas_->Height())), nullptr};
  if (patch.rect.Width() > 0 && patch.rect.Height() > 0) {
    patch.copy = std::make_unique<ZQMemCanvas>(patch.rect.Width(), patch.rect.Height(), 8, kSystemMemorySurface);
    ZQPalette palette;
    canvas_->GetPalette(palette);
    patch.copy->SetPalette(palette);
    patch.copy->CopyRect(*canvas_, patch.rect, 0, 0, kSourceCopy);
  } else {
    // An empty patch is stored all the same, so the matching RestorePatch removes this entry and
    // not an older one of the same stamper.
    patch.rect = ZQRect::kEmpty;
  }
  patches_.push_back(std::move(patch));
}

void SceneBackground::RestorePatch(const ZQTrinket* stamper) {
  auto latest = patches_.end();
  // The search runs on to the last match, so a stamper that stamped twice is undone newest first;
  // without a match nothing happens.
  for (auto it = patches_.begin(); it != patches_.end(); ++it) {
    if (it->stamper == stamper) latest = it;
  }
  if (latest == patches_.end()) return;
  if (latest->copy) {
    const ZQRect& rect = latest->rect;
    // Stamps made later over the same place keep what lies under them once
    // this one is gone, so that putting theirs back later shows no trace of it.
    for (auto later = latest + 1; later != patches_.end(); ++later) {
      if (!later->copy) continue;
      const ZQRect overlap = rect.Intersection(later->rect);
      if (overlap.Width() <= 0 || overlap.Height() <= 0) continue;
      // Offsets are relative to each copy. With this patch at (0, 0, 10, 10) and a later one at
      // (5, 5, 15, 15), the 5 by 5 overlap is read from (5, 5) here and written to (0, 0) there.
      later->copy->CopyRect(*latest->copy, overlap.Left() - rect.Left(), overlap.Top() - rect.Top(), overlap.Width(),
                            overlap.Height(), overlap.Left() - later->rect.Left(), overlap.Top() - later->rect.Top(),
                            kSourceCopy);
    }
    canvas_->CopyRect(*latest->copy, 0, 0, rect.Width(), rect.Height(), rect.Left(), rect.Top(), kSourceCopy);
  }
  patches_.erase(latest);
}

int SceneBackground::DrawRegion(ZQCanvas& target, const ZQRegion& region, ZQRect& painted) {
  painted = region.Bounds();
  if (!painted.IsNotEmpty()) return 0;
  target.CopyRect(*canvas_, painted, painted.Left(), painted.Top(), kSourceCopy, &region);
  return 0;
}

void SceneBackground::SetPalette(const ZQPalette& palette) { canvas_->SetPalette(palette); }

GameStage::GameStage(const ZQRect& rect) : ZQTrinketStage(rect, nullptr, kFramePlain, rect.Width(), rect.Height()) {
  Canvas()->Erase(kBlack);
  OffscreenCanvas()->Erase(kBlack);
  Show();
  Canvas()->Erase(kNoBackground);
  ZQMemberBinder<ZQTrinketStage> blit_all(this, &ZQTrinketStage::BlitAll);
  SetPaintHook(&blit_all);
  Activate();
}

bool GameStage::LoadScene(int16_t picture_id, int16_t palette_id, const ZQFunctor* click_handler) {
  std::unique_ptr<ZQIStream> picture_stream = Load(picture_id, "ASEQ");
  if (!picture_stream) return false;
  // An unsound picture is refused like a missing one, before anything changes.
  const std::vector<uint8_t> bytes = ReadWholeStream(*picture_stream);
  picture_stream.reset();
  if (!FindFirstFrame(bytes)) return false;
  ZQIStreamMem picture(static_cast<int32_t>(bytes.size()), bytes.data());
  ZQPalette palette;
  GetDefaultPalette(palette);
  // This is the last step that can fail; the stage is touched only below it, which keeps the old
  // scene whole on a false return.
  if (!LoadPaletteColors(Load(palette_id, "RRGB"), palette)) return false;
  if (const auto filter = Services().filter_palette) filter(palette, 0);
  if (Backdrop()) {
    Backdrop()->LoadPicture(picture);
    ResetRegions();
    RedrawBackdrop();
    SetPalette(palette, false);
  } else {
    SetBackdrop(new SceneBackground(ZQRect(0, 0, Canvas()->Width(), Canvas()->Height()), picture));
    SetPalette(palette, false);
    Canvas()->Erase(kNoBackground);
    OffscreenCanvas()->Erase(kBlack);
  }
  Backdrop()->SetMouseDownHandler(click_handler);
  return true;
}

void GameStage::PaintBlack(ZQCanvas& canvas, int32_t width, int32_t height) {
  canvas.SetPenColor(kBlack);
  canvas.SetFillColor(kBlack);
  canvas.DrawRect(ZQRect(0, 0, width, height));
}

void GameStage::GoToBlack() {
  HideCurrentCursor();
  ZQMemCanvas& offscreen = *OffscreenCanvas();
  PaintBlack(offscreen, offscreen.Width(), offscreen.Height());
  if (ZQBackdrop* backdrop = Backdrop()) {
    backdrop->SetIgnoreFlags(kBackdropIgnoresMouseDown);
    // The picture must go black too, or the next DrawRegion would bring the old scene back onto
    // the stage.
    if (ZQCanvas* picture = backdrop->Canvas())
      picture->CopyRect(offscreen, 0, 0, offscreen.Width(), offscreen.Height(), 0, 0, kSourceCopy);
  }
  PaintBlack(*Canvas(), offscreen.Width(), offscreen.Height());
  DisableBlit();
}

GameStage* TheGameStage() { return game_stage; }
void SetGameStage(GameStage* stage) { game_stage = stage; }
