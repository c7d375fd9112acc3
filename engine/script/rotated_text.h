#pragma once
// RVText: a label that reads across the page the other way. The text is
// drawn once into an 8-bit canvas whose sides are the box's swapped, that
// picture becomes a one-frame sprite (white, the colour of a new canvas, is
// transparent), and an animation of it, kept off the stage, is drawn turned
// (mirrored both ways and transposed) at the box's corner. It neither takes
// the mouse nor changes after it is made.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"

class ZQAnimation;
class ZQFont;

class RVText : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RVText";

  // The script class "RVText" (arguments: x1, y1, x2, y2, text, colour index,
  // then a font id, or a face name, style and size).
  static void Register();
  static void Unregister();
  // In an NFNT font of the font service (without it, the stage window's font).
  static RVText* WithFontId(const ZQRect& box, std::string_view text, int16_t color_index, int32_t font_id,
                            ZQTrinketStage* stage);
  // In a face by name from the font service; without it the stage window's font,
  // which takes the size and style while the text is drawn (a TrueType font
  // only) and gets its own back afterwards.
  static RVText* WithFaceName(const ZQRect& box, std::string_view text, int16_t color_index, std::string_view face_name,
                              int32_t style, int32_t size, ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  void Draw() override;

  // Whether a box can be drawn: sides from 1 to the largest sprite side.
  static bool IsDrawableBox(const ZQRect& box);
  // The animation that holds the turned picture; null when the text could not be drawn.
  ZQAnimation* Inner() const { return inner_.Get(); }

 protected:
  // Gives the font back.
  ~RVText() override;
  // The inner animation goes with the text.
  void OnDestroy() override;

 private:
  RVText(const ZQRect& box, ZQFont* font, ZQTrinketStage* stage);
  // Draws the text into the picture and makes the inner animation of it.
  void Render(std::string_view text, int16_t color_index);

  ZQFont* font_;
  std::vector<uint8_t> picture_;  // the encoded sprite, kept as long as the animation lives
  ZQWeak<ZQAnimation> inner_;
};
