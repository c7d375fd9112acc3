#pragma once
// The controls that script dialogs draw themselves on the stage: a bevelled
// push button with an optional mnemonic ("&" before a letter) or an arrow
// glyph, and a static text that wraps its words inside its box. Both stay
// where their dialog put them (dragging does not move them) and neither
// owns its font (null: the stage canvas's current font).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/callback_slot.h"
#include "engine/script/canvas_scopes.h"
#include "engine/script/trinket.h"

class ZQCanvas;
class ZQFont;

// The bevels of dialog panels and buttons: four colours by their channels,
// rectangles that exclude their right and bottom edges, lines that include
// both end points.
namespace dialog_drawing {
inline const ZQColor kBlack(0, 0, 0);
inline const ZQColor kGrey(0x8000, 0x8000, 0x8000);
inline const ZQColor kLightGrey(0xC000, 0xC000, 0xC000);
inline const ZQColor kWhite(0xFF00, 0xFF00, 0xFF00);

void FillOnly(ZQCanvas& canvas, const ZQRect& rect, const ZQColor& color);
void FrameOnly(ZQCanvas& canvas, const ZQRect& rect, const ZQColor& color);
void Line(ZQCanvas& canvas, const ZQColor& color, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
}  // namespace dialog_drawing

class ZQDialogButton : public ZQTrinket {
 public:
  // The control id is the trinket id.
  ZQDialogButton(const ZQRect& rect, std::string_view text, int32_t control_id, ZQFont* font, ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  // The mnemonic character, or 0.
  int32_t AcceleratorKey() override;
  // A held button shows its hover cursor.
  void ShowGrabCursor() override { ShowHoverCursor(); }
  void Resort() override {}
  void MouseDown() override;
  void MouseUp() override;
  void MouseMove() override;
  void MoveBy(int32_t&, int32_t&) override {}
  void Draw() override;

  // The label without its "&" marker (and without enclosing quotes).
  void SetText(std::string_view text);
  const std::string& Label() const { return label_; }
  // The index in the label of the mnemonic character; -1 without one.
  int32_t MnemonicPosition() const { return mnemonic_; }
  bool IsPressed() const { return pressed_; }
  // Called with a completed click instead of firing "hit"; a clone is kept.
  void SetReceiver(const ZQFunctor* receiver) { receiver_.Set(receiver); }

 private:
  void SetPressed(bool pressed);
  void DrawBevel(ZQCanvas& canvas);
  void DrawLabel(ZQCanvas& canvas);
  // A filled triangle for a label that starts with "<", ">", "^" or "v"; false for any other label.
  bool DrawArrow(ZQCanvas& canvas, int32_t press_offset);

  ZQFont* font_;
  bool pressed_ = false;
  std::string label_;
  ZQCallbackSlot receiver_;
  int32_t mnemonic_ = -1;
};

class ZQDialogText : public ZQTrinket {
 public:
  ZQDialogText(const ZQRect& rect, const char* text, ZQFont* font, ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  void ShowGrabCursor() override { ShowHoverCursor(); }
  void Resort() override {}
  void MoveBy(int32_t&, int32_t&) override {}
  void Draw() override;

  // Breaks the text into lines that fit the box; null is ignored.
  void SetText(const char* text);
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  ZQFont* DrawingFont() const;

  ZQFont* font_;
  std::vector<std::string> lines_;
};
