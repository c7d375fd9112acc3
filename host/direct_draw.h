#pragma once
// Our stand-in for the exclusive full-screen display library: loading it,
// the display object of the default driver with its second interface, the
// cooperative level (exclusive full screen makes the display cover the
// screen) and the display modes. The display offers exactly one mode, the
// virtual screen's 640 by 480 pixels of 8 bits. Surfaces, palettes and
// clippers build on this with the canvases.
//
// Tests can make one step fail, to check that every failure falls back.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace host {

class Window;

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// The steps that can fail.
enum class DirectDrawStep {
  kNone,
  kCreateEntryPoint,      // the library lacks its create function
  kEnumerateEntryPoints,  // the library lacks both enumerate functions
  kCreate,                // creating the display object
  kSecondInterface,       // asking it for its second interface
  kCooperativeLevel,
  kDisplayMode,
  kPrimarySurface,
  kVideoMemorySurface,  // an off-screen surface in video memory
  kFlipChain,           // a primary surface with back buffers
};
// Whether the step was made to fail.
bool DirectDrawStepFails(DirectDrawStep step);
// From now on the step fails (kNone: none does).
void FailDirectDrawStep(DirectDrawStep step);

struct DirectDrawEntryPoints {
  bool create = false;
  bool enumerate = false;
  bool enumerate_ex = false;
};
// Loads the library once per process and looks up its entry points.
DirectDrawEntryPoints LoadDirectDrawLibrary();
bool IsDirectDrawLibraryLoaded();
void FreeDirectDrawLibrary();

// Cooperative levels.
enum : uint32_t {
  kDdsclFullScreen = 0x0001,
  kDdsclNormal = 0x0008,
  kDdsclExclusive = 0x0010,
};

class DirectDraw {
 public:
  // The display object of the default display driver; null when creating it fails.
  static std::unique_ptr<DirectDraw> Create();
  // Leaving exclusive full screen puts the display back as it was.
  ~DirectDraw();
  DirectDraw(const DirectDraw&) = delete;
  DirectDraw& operator=(const DirectDraw&) = delete;

  // The second interface, through which the program works.
  bool QuerySecondInterface();
  // Exclusive full screen asks the display to cover the screen; the window may be null at the normal level.
  bool SetCooperativeLevel(Window* window, uint32_t level);
  // Only a mode the display offers can be set (refresh rate 0, no flags).
  bool SetDisplayMode(int width, int height, int bits_per_pixel);
  // Calls `visit` for every offered mode that matches the non-zero fields of
  // `filter`, until it returns false.
  void EnumerateDisplayModes(const DisplayMode& filter, const std::function<bool(const DisplayMode&)>& visit) const;
  // Whether a primary surface can be made on the display.
  bool CanCreatePrimarySurface() const;

 private:
  DirectDraw() = default;
  bool exclusive_ = false;
  bool was_full_screen_ = false;
};

// The modes of the display.
std::vector<DisplayMode> OfferedDisplayModes();

}  // namespace host
