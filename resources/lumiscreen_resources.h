#pragma once
// The splash-screen library's own resources: its dialog, its string and its
// version. They are kept here as plain constants, not as a compiled resource
// script, because the library draws its window itself and must not carry a
// resource reader (it shares no code with the game program); this header is
// the one place where they are defined.
namespace lumiscreen_resources {

// Dialog 101: a popup of 123 x 11 dialog units in "MS Sans Serif" 8 points,
// holding one automatic check box (id 1000) at (0, 1), 123 x 8 dialog units,
// with this text.
inline constexpr int kCheckBoxHeightDialogUnits = 8;
inline constexpr char kCheckBoxText[] = "Deactivate Glimmerpost for this product";

// String 100: the check box's text while the application's splashes are off.
inline constexpr char kActivateText[] = "Activate Glimmerpost for this product";

// The dialog font's height in pixels: "MS Sans Serif" 8 points is 13 pixels
// high, so a vertical dialog unit is 13/8 pixels. (The window's width is the
// picture's, so horizontal units are not needed.)
inline constexpr int kBaseUnitY = 13;
// The pixel size at which the check box text is drawn.
inline constexpr int kTextPixelSize = 11;

// Version block. The build names the library's file after it
// (liblumiscreen.so.<major>.<minor>.<patch>, soname liblumiscreen.so.<major>),
// which is how a host asks for a version it knows.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 0;

}  // namespace lumiscreen_resources
