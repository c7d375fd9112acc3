#pragma once
// Draws the splash window's check box, a ticked or empty box followed by its
// text, with FreeType from an installed face.
#include <cstdint>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace lumiscreen {

struct cVSXRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool Contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
  bool operator==(const cVSXRect&) const = default;
};

class cVSXCheckBoxPainter {
 public:
  cVSXCheckBoxPainter();
  ~cVSXCheckBoxPainter();
  cVSXCheckBoxPainter(const cVSXCheckBoxPainter&) = delete;
  cVSXCheckBoxPainter& operator=(const cVSXCheckBoxPainter&) = delete;

  // Paints the control into a 0xRRGGBB frame `frame_width` pixels wide, clipped
  // to it; without an installed face the box is drawn without its text.
  void Draw(std::vector<uint32_t>& frame, int frame_width, const cVSXRect& area, std::string_view utf8_text,
            bool ticked) const;

 private:
  void DrawText(std::vector<uint32_t>& frame, int frame_width, const cVSXRect& clip, int x, int baseline,
                std::string_view utf8_text) const;

  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
};

inline constexpr uint32_t kDialogFaceColor = 0xC0C0C0;

}  // namespace lumiscreen
