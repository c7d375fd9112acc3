#pragma once
// The game's one play area and its scenes. A scene is a full-stage picture
// (an ASEQ resource) with its palette (an RRGB resource); the scene
// background keeps the picture in a canvas of its own, repaints the stage
// from it, and keeps the pixels under pictures stamped into it so that they
// can be put back.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/stage.h"

class ZQFunctor;
class ZQIStream;

class SceneBackground : public ZQBackdrop {
 public:
  // A canvas of the rectangle's size (8 bits, or the screen's depth under the
  // exclusive display) with the picture drawn in.
  SceneBackground(const ZQRect& rect, ZQIStream& picture);

  // Draws a new picture; the patches of the old one are dropped.
  void LoadPicture(ZQIStream& stream) override;
  // Takes the block.
  void LoadPictureResource(ZQResourceBlock* block) override;
  ZQCanvas* Canvas() override { return canvas_.get(); }
  void SavePatch(const ZQRect& rect, const ZQTrinket* stamper) override;
  void RestorePatch(const ZQTrinket* stamper) override;
  int DrawRegion(ZQCanvas& target, const ZQRegion& region, ZQRect& painted) override;
  void SetPalette(const ZQPalette& palette) override;

  int PatchCount() const { return static_cast<int>(patches_.size()); }

 private:
  // The pixels under one stamp, in the order the stamps were made.
  struct SavedPatch {
    const ZQTrinket* stamper = nullptr;
    ZQRect rect;                        // on the canvas; the empty rectangle for a stamp off the stage
    std::unique_ptr<ZQMemCanvas> copy;  // null for a stamp off the stage
  };

  std::unique_ptr<ZQMemCanvas> canvas_;
  std::vector<SavedPatch> patches_;
};

class GameStage : public ZQTrinketStage {
 public:
  // Fills the rectangle, black, shown and active; every repaint of its window
  // copies the whole stage there.
  explicit GameStage(const ZQRect& rect);

  // Puts the scene on the stage, the click handler (cloned, may be null) on
  // empty stage space. False, with the stage as it was, when the picture or
  // its palette is missing or unsound.
  bool LoadScene(int16_t picture_id, int16_t palette_id, const ZQFunctor* click_handler);
  // Blanks the stage and its picture, ignores clicks on the picture and keeps
  // frames off the window.
  void GoToBlack();
  void EnableBlit() { SetBlitEnabled(true); }
  void DisableBlit() { SetBlitEnabled(false); }

 private:
  void PaintBlack(ZQCanvas& canvas, int32_t width, int32_t height);
};

// The game's stage, or null outside the game.
GameStage* TheGameStage();
void SetGameStage(GameStage* stage);
