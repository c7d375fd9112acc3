#pragma once
// The display that shows the virtual screen and brings the user's input:
// an SDL window (the real one, host/sdl/) or a headless stand-in for tests.
// It opens when the first top-level window is created. The display also shows
// the mouse cursor and the program's message boxes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/icon.h"
#include "host/screen.h"

namespace host {

class Cursor;

// What a display shows: 0x00RRGGBB pixels at the display's own size, top row first.
struct PresentedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What the window system asks of a display.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  // False with the reason when the display cannot be opened.
  virtual bool Open(std::string& reason) = 0;
  virtual void Close() = 0;
  virtual void Show(bool visible) = 0;
  virtual void SetTitle(std::string_view utf8) = 0;
  virtual void SetIcon(const IconImage* icon) = 0;
  virtual void Minimize() = 0;
  // Restores, brings to the front and asks for the user's focus.
  virtual void Raise() = 0;
  virtual bool SetFullScreen(bool full_screen) = 0;
  virtual bool IsFullScreen() const = 0;
  // Keeps mouse input coming while a button is held outside the display.
  virtual void CaptureMouse(bool capture) = 0;
  // Shows the screen; `changes` says what changed since the last call.
  virtual void Present(const Screen& screen, const ScreenChanges& changes) = 0;
  // Turns device events into input (host/input_events.h); waits up to
  // `timeout_ms` for one when none is pending, and with kWaitForInput until
  // input arrives or a short while has passed.
  virtual void PumpEvents(int timeout_ms) = 0;
  // The picture the display shows now; false when it cannot be read.
  virtual bool ReadPresentedPicture(PresentedPicture& picture) = 0;
  // Ends a wait in PumpEvents at once (or the next one, when none is under
  // way). Called from any thread while the display is open.
  virtual void Wake() {}
  // Shows `cursor` over the open display, or none when it is null or not visible.
  virtual void ShowCursor(const Cursor* cursor, bool visible) {
    (void)cursor;
    (void)visible;
  }
  // Whether the display's windows reach a screen that someone sees (SDL's
  // drivers that show nothing, asked for by name, do not); before it opens,
  // whether they may.
  virtual bool ShowsWindows() const { return false; }
  // Asks the user with a modal box (host/message_box.h flags, UTF-8 texts),
  // also before the display opens; 0 when this display cannot show one.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    (void)text;
    (void)caption;
    (void)flags;
    return 0;
  }

  static constexpr int kWaitForInput = -1;
};

// Chooses the display before it opens (host/sdl/sdl_display.h: UseSdlDisplay).
void UseDisplayBackend(std::unique_ptr<DisplayBackend> backend);
// The chosen display; a headless one until a program chooses.
DisplayBackend& Display();
// Opens the display once; a display that cannot open ends the program with
// one line on stderr that says why, and exit status 1.
void OpenDisplay();
// The same, but a display that cannot open is only reported by the result.
bool TryOpenDisplay();
bool IsDisplayOpen();
// Closes the display at the end of the program.
void CloseDisplay();

// One turn of the display: runs the pump tasks, turns a termination signal
// into a close request, presents the screen when it changed and takes device
// events, waiting up to `timeout_ms` for one (DisplayBackend::kWaitForInput: blocking).
void PumpDisplay(int timeout_ms);

// Ends the open display's wait for input; safe from any thread.
void WakeDisplay();
// An event counter that a display's wait for input watches, so that a long
// wait ends at once: raised by a wake or a termination signal. One per
// process, made at first use; -1 when the system gives none.
int WakeDescriptor();

// Work done at every pump (such as answering a second instance). Returns an id for RemovePumpTask.
int AddPumpTask(std::function<void()> task);
void RemovePumpTask(int id);

// TAMSEL_WINDOWED=1 asks for a window instead of covering the screen.
bool IsWindowedRequested();

// SIGTERM and SIGINT become the forced close request of the program's window.
void HandleTerminationSignals();
// The display's connection to its server is lost (the server ended): says so
// on stderr, naming the display, and ends the program in order as SIGTERM
// does. Once per run.
void EndForLostDisplay(std::string_view display_name);
// Whether the display was lost in this run (the program then ends with status 1).
bool WasDisplayLost();
// Posts the close request (kWmClose) to the active top-level window, or to
// the first visible one; false when there is none. A forced request carries
// kCloseForced: the program ends whatever its scripts want.
bool RequestClose(bool forced = false);

}  // namespace host
