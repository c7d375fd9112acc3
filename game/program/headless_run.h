#pragma once
// Runs of the game without a display, for tests and reviews:
//
//   Tamsel --headless [--ms-per-pass N] [--run-for MS] [--seed N]
//                     [--input FILE] [--say] [--counts] [--shot MS:FILE.png]...
//
// The game starts as it always does, in the current folder's data tree, but
// on the headless display, the null sound device (for movies too) and a fake
// clock that advances N ms (default 10) per pass of the loop, until the game
// ends or MS ms (default 600000) have passed. Input lines of FILE ("MS down X Y",
// "MS up X Y", "MS move X Y", "MS key [MODIFIER+]NAME", "MS char C", "MS close"; "#"
// starts a comment) reach the game at the first pass at or past their time;
// each shot writes the screen after the first pass at or past its time as an
// 8-bit indexed PNG. With --say the scripts' say lines go to stdout; with
// --counts each scene shown writes a line there of what the engine holds for
// the scenes' objects ("counts idle N capture N hooks N trinkets N fonts N").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HeadlessShot {
  uint32_t at = 0;
  std::string path;
};

struct HeadlessInput {
  enum Kind { kDown, kUp, kMove, kKey, kChar, kClose };
  uint32_t at = 0;
  Kind kind = kMove;
  int x = 0, y = 0;
  uint32_t virtual_key = 0;
  uint32_t character = 0;           // Mac Roman, or the control code a key types
  std::vector<uint32_t> modifiers;  // kKey: the virtual keys held around it (Ctrl, Alt, Shift)
  std::string text;                 // kChar: Mac Roman
};

struct HeadlessOptions {
  uint32_t ms_per_pass = 10;
  uint32_t run_for = 600000;
  std::optional<uint32_t> seed;
  std::optional<std::string> input_file;
  bool say = false;
  bool counts = false;
  std::vector<HeadlessShot> shots;
};

// The options after "--headless"; false with a one-line reason.
bool ParseHeadlessOptions(const std::vector<std::string>& arguments, HeadlessOptions& options, std::string& error);
// The input lines, sorted by time; false with the reason (and the line).
bool ParseHeadlessInput(std::string_view text, std::vector<HeadlessInput>& inputs, std::string& error);
// The key of a name ("Escape", "Return", "space", "Pause", "Left", "F1", a
// letter or a digit), after any of the modifiers "ctrl+", "alt+" and "shift+"
// ("ctrl+a"), each at most once; nothing for an unknown name.
std::optional<HeadlessInput> KeyNamed(std::string_view name);

// Runs the game; its exit status: 0, or 1 after a fatal message, a shot that
// cannot be written or an input file that cannot be read (one line on stderr).
int RunHeadless(const HeadlessOptions& options);
