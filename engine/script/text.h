#pragma once
// RText: a text on the trinket stage, one string in one font and one palette
// colour. Box form: the bounds are the box; the text is centred in it
// (vertically always, horizontally with the centre flag) or, with wrap, laid
// out in lines that break between words (text_layout.h). Point form: the
// bounds are fitted to the text's ink around an anchor point (centred on it,
// or with the top-left corner on it).
//
// Fonts: a text draws with the font it was given, a font of the font service
// by id (services.h), or a TrueType face it made itself by name; null stands
// for the stage canvas's current font at construction. The text holds one
// reference to its font and gives it back when it takes another or goes: a
// font it made is freed with the last text that shares it, any other goes
// back to the font service. A font the text did not get from its maker or by
// id (the canvas's, or a copy's of its source's) is counted through the
// service's share; a font the service does not know is used, never given back.
//
// Lifetime: the destroy callback (RMultiTrinket's removal) runs once, when
// the text is destroyed, detached first so that it cannot run again.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/script/trinket.h"

class ZQCanvas;
class ZQCursor;
class ZQFont;
class ZQFunctor;

class RText : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RText";
  // Box form: centred, not wrapped unless `wrap`.
  RText(std::string_view text, const ZQRect& box, ZQFont* font, int16_t color_index, int32_t wrap,
        ZQTrinketStage* stage);
  // Point form: centred on the anchor when `centre`, else hanging from it.
  RText(std::string_view text, const ZQPoint& anchor, ZQFont* font, int16_t color_index, int32_t centre,
        ZQTrinketStage* stage);

  // The script class "RText" (arguments: text, colour index, x, y, then
  // either the centre flag for a point text, or width, height and wrap).
  static void Register();
  static void Unregister();

  ZQScriptObject* Clone() override;
  void WriteArgs(std::string& out) const override;
  void RegisterMembers() override;
  // Draws the text into the backdrop's picture and hides the trinket.
  void Stamp() override;
  void Unstamp() override;
  void Draw() override;
  // The bounds joined with the text's ink, which may run past them.
  ZQRect PaintedArea() const override;

  // Null is ignored; one pair of enclosing double quotes is dropped.
  void SetText(const char* text);
  const std::string& Text() const { return text_; }
  void SetCenter(int32_t centre);
  void SetColorIndex(int32_t index);
  void SetWrap(int32_t wrap);
  // 0 (and no change) without the font service.
  int SetFontById(int32_t id);
  void SetFontByName(std::string_view face_name, int32_t style, int32_t size);
  // Keeps a clone (null clears); it is called with the text as argument.
  void SetDestroyCallback(const ZQFunctor* callback);
  // Gives back the font the text holds.
  void ReleaseFont();
  int32_t ColorIndex() const { return color_index_; }
  int32_t Wrap() const { return wrap_; }
  int32_t Center() const { return centre_; }
  bool IsPointAnchored() const { return point_anchored_; }
  int32_t PointX() const { return point_x_; }
  int32_t PointY() const { return point_y_; }
  // The font measured and drawn with: the text's own, else the stage canvas's current one.
  ZQFont* Font() const;
  // Point form: fits the bounds to the text around the anchor. Both forms
  // note the ink's left edge and ask for a repaint.
  void Layout();
  // Draws into any canvas, within the bounds.
  void DrawInto(ZQCanvas* canvas);

 protected:
  // Gives the font back.
  ~RText() override;
  RText(const RText& other);
  void DrawStamp(ZQCanvas& picture) override;
  ZQRect StampArea(ZQCanvas* picture) override;
  // Runs the destroy callback (detached first: it never runs again), then leaves the stage.
  void OnDestroy() override;

 private:
  // The parts both forms share; `font` is the maker's reference.
  RText(ZQTrinketStage* stage, ZQFont* font, int16_t color_index);
  // Uses `font`, holding a reference of its own when the font service counts one.
  void ShareFont(ZQFont* font);
  void SetPointX(int32_t x);
  void SetPointY(int32_t y);
  void SetUserData(std::string_view data) { user_data_ = std::string(data); }
  void SetLinefeed(int32_t linefeed);
  void SetCursorById(int32_t value);
  // The "font" property's four forms.
  void SetFontProperty(const std::vector<std::string>& values);
  // Each string the text draws with `font`, at its x and baseline. Nothing
  // cuts them to the box: a long line runs past it.
  using RunSink = std::function<void(int32_t x, int32_t baseline, std::string_view run)>;
  void ForEachRun(const ZQFont& font, const RunSink& put) const;
  void ForEachWrappedRun(const ZQFont& font, const RunSink& put) const;
  // The area the text's pixels may cover, with the bounds.
  ZQRect InkArea(const ZQFont& font) const;
  // Where a line of a box text starts: centred in the box, or at its left edge.
  int32_t LineX(const ZQFont& font, std::string_view run) const;
  // The painted area is measured again after the layout changes.
  void ForgetPaintedArea() { painted_.reset(); }

  std::unique_ptr<ZQFunctor> destroy_callback_;
  int32_t centre_ = 1;
  bool point_anchored_ = false;
  int32_t wrap_ = 0;
  int32_t linefeed_ = 0;
  std::string text_;
  bool has_text_ = false;
  std::string user_data_;
  ZQFont* font_ = nullptr;
  // Set for a font the text made itself; copies share it.
  std::shared_ptr<ZQFont> made_font_;
  // The id of a font the font service handed out, so that a copy can ask for its own reference.
  std::optional<int32_t> font_id_;
  // Whether the font goes back to the font service when the text gives it back.
  bool releases_font_ = true;
  ZQCursor* cursor_ = nullptr;
  std::unique_ptr<ZQCursor> made_cursor_;
  int32_t point_x_ = 0;
  int32_t point_y_ = 0;
  int16_t color_index_ = 0;
  int32_t ink_left_ = 0;
  // The painted area's edges measured from the bounds' top left, for bounds
  // of one size: the text is laid out from there, so a move keeps them.
  struct PaintedExtent {
    int32_t width;
    int32_t height;
    int64_t left, top, right, bottom;
  };
  mutable std::optional<PaintedExtent> painted_;
};
