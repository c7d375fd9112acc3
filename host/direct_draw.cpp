/*
 * Imitates the display library's loading, display object and mode list on top of the host's own
 * display. Entering exclusive full screen remembers the display's state, and leaving it or
 * destroying the object restores that state. One process-wide failing step is consulted by the
 * calls that can fail, which then report failure before changing anything.
 */
#include "host/direct_draw.h"

#include <algorithm>

#include "host/display.h"
#include "host/screen.h"
#include "host/window.h"

namespace host {
namespace {

// Holds a single step, so choosing another one makes the earlier one work again.
DirectDrawStep failing_step = DirectDrawStep::kNone;
bool library_loaded = false;

bool Fails(DirectDrawStep step) { return failing_step == step; }

}  // namespace

void FailDirectDrawStep(DirectDrawStep step) { failing_step = step; }

bool DirectDrawStepFails(DirectDrawStep step) { return Fails(step); }

DirectDrawEntryPoints LoadDirectDrawLibrary() {
  // Counts as loaded even when entry points are missing, until FreeDirectDrawLibrary is called.
  library_loaded = true;
  DirectDrawEntryPoints entry_points;
  entry_points.create = !Fails(DirectDrawStep::kCreateEntryPoint);
  entry_points.enumerate = entry_points.enumerate_ex = !Fails(DirectDrawStep::kEnumerateEntryPoints);
  return entry_points;
}

bool IsDirectDrawLibraryLoaded() { return library_loaded; }

void FreeDirectDrawLibrary() { library_loaded = false; }

std::vector<DisplayMode> OfferedDisplayModes() { return {{Screen::kWidth, Screen::kHeight, Screen::kDepth}}; }

std::unique_ptr<DirectDraw> DirectDraw::Create() {
  if (Fails(DirectDrawStep::kCreate)) return nullptr;
  return std::unique_ptr<DirectDraw>(new DirectDraw());
}

DirectDraw::~DirectDraw() {
  if (exclusive_ && IsDisplayOpen()) Display().SetFullScreen(was_full_screen_);
}

bool DirectDraw::QuerySecondInterface() { return !Fails(DirectDrawStep::kSecondInterface); }

bool DirectDraw::SetCooperativeLevel(Window* window, uint32_t level) {
  if (Fails(DirectDrawStep::kCooperativeLevel)) return false;
  // Both bits are needed; either one alone is treated as the normal level.
  const bool exclusive = (level & kDdsclExclusive) && (level & kDdsclFullScreen);
  if (exclusive && !exclusive_) {
    if (!IsWindow(window) || !IsDisplayOpen()) return false;
    // Saved only on entry: a repeated exclusive call would otherwise record the full screen it had
    // set itself, and leaving would not restore the window.
    was_full_screen_ = Display().IsFullScreen();
    if (!Display().SetFullScreen(true)) return false;
  }
  if (!exclusive && exclusive_ && IsDisplayOpen()) Display().SetFullScreen(was_full_screen_);
  exclusive_ = exclusive;
  return true;
}

bool DirectDraw::SetDisplayMode(int width, int height, int bits_per_pixel) {
  if (Fails(DirectDrawStep::kDisplayMode)) return false;
  const std::vector<DisplayMode> offered = OfferedDisplayModes();
  // Only checks the mode against the offered list; the display itself is not switched.
  return std::find(offered.begin(), offered.end(), DisplayMode{width, height, bits_per_pixel}) != offered.end();
}

void DirectDraw::EnumerateDisplayModes(const DisplayMode& filter,
                                       const std::function<bool(const DisplayMode&)>& visit) const {
  for (const DisplayMode& mode : OfferedDisplayModes()) {
    // A zero field matches every mode, so a filter of {640, 0, 0} tests the width alone.
    if (filter.width && filter.width != mode.width) continue;
    if (filter.height && filter.height != mode.height) continue;
    if (filter.bits_per_pixel && filter.bits_per_pixel != mode.bits_per_pixel) continue;
    if (!visit(mode)) return;
  }
}

bool DirectDraw::CanCreatePrimarySurface() const { return !Fails(DirectDrawStep::kPrimarySurface); }

}  // namespace host
