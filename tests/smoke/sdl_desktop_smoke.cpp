// What the desktop tells the real SDL display (run under Xvfb by
// with_xvfb.sh), as SDL's events: keypad keys become the keys NumLock makes of
// them, and the desktop's minimise and restore of the window take the path of
// the program's own system commands, hooks and all.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "host/display.h"
#include "host/message_queue.h"
#include "host/resource_image.h"
#include "host/sdl/sdl_display.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "resources/program_resources.h"
#include "tests/smoke/the_sdl_window.h"

namespace {

// The temporary functor lives until the end of the full expression that makes it, so the returned
// pointer is good only inside the call it is an argument of and must not be stored in a variable.
const ZQFunctor* Pass(const ZQFunctor& functor) { return &functor; }

// Filled by the hooks while messages are dispatched, and shared by the rows of a test, so a row
// clears it before it delivers its events.
std::vector<std::string> hooks_run;
// The value is a string literal's address cast to ZQValue. Literals live as long as the program,
// so the name can still be read whenever the hook runs.
void LogHook(ZQValue name) { hooks_run.emplace_back(reinterpret_cast<const char*>(name)); }

// One application and one window serve the whole suite, so what a test leaves minimised, inactive
// or queued is what the next one starts from.
class SdlDesktopSmokeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TAMSEL_WINDOWED", "1", 1);
    host::InstallProgramResources(EmbeddedProgramResources());
    host::UseSdlDisplay();
    app_ = new ZQApplication(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  }
  // The application goes first, while the window system and the display it was made on are still
  // there.
  static void TearDownTestSuite() {
    delete app_;
    // The next suite (a repeated run) starts with no window active, as the program does.
    host::ResetWindowSystem();
    host::CloseDisplay();
  }
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
    ASSERT_TRUE(host::IsDisplayOpen());
    window_ = TheSdlWindow();
    ASSERT_NE(window_, nullptr);
    // Events from the window's opening, or left by an earlier test, are taken here so that they do
    // not mix with the messages a test counts.
    host::PumpDisplay(0);
    DispatchMessages();
  }

  // The events as SDL queues them, then one turn of the display; the key
  // messages it posted.
  static std::vector<host::Message> Deliver(std::vector<SDL_Event> events) {
    // SDL_PushEvent gives 1 for an event that was queued, 0 for one a filter dropped and a
    // negative number on failure, so a lost event shows here and not as a puzzling mismatch later.
    for (SDL_Event& event : events) EXPECT_EQ(SDL_PushEvent(&event), 1);
    host::PumpDisplay(0);
    return DispatchMessages();
  }
  // Dispatches what is queued (painting too, which would otherwise stay asked for); the key messages.
  static std::vector<host::Message> DispatchMessages() {
    std::vector<host::Message> keys;
    host::Message message;
    while (host::TakeMessage(message)) {
      // The copy is kept before the message is dispatched. Nothing here calls TranslateMessage, so
      // a test reads the typed character from the key message itself.
      if (message.message >= host::kWmKeyDown && message.message <= host::kWmSysKeyUp) keys.push_back(message);
      host::DispatchMessage(message);
    }
    return keys;
  }
  // Fields not set here stay zero; the window's id is what ties the event to the program's window.
  SDL_Event WindowEvent(Uint8 what) const {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window_);
    event.window.event = what;
    return event;
  }

  static inline ZQApplication* app_ = nullptr;
  SDL_Window* window_ = nullptr;
};

TEST_F(SdlDesktopSmokeTest, KeypadKeysAreDigitsWithNumLockAndTheArrowBlockWithout) {
  struct Row {
    SDL_Keycode key;
    bool num_lock;
    const char* text;  // what SDL types for the key, if anything
    uint32_t virtual_key;
    // The left arrow and keypad 4 without NumLock both give kVkLeft, and only this flag tells them
    // apart: true for the arrow, false for the keypad.
    bool extended;
    uint32_t character;
  };
  const Row rows[] = {
      {SDLK_KP_4, true, "4", host::kVkNumpad0 + 4, false, '4'},
      {SDLK_KP_0, true, "0", host::kVkNumpad0, false, '0'},
      {SDLK_KP_PERIOD, true, ",", host::kVkDecimal, false, ','},  // a Brazilian keypad
      {SDLK_KP_4, false, nullptr, host::kVkLeft, false, 0},
      {SDLK_KP_6, false, nullptr, host::kVkRight, false, 0},
      {SDLK_KP_8, false, nullptr, host::kVkUp, false, 0},
      {SDLK_KP_2, false, nullptr, host::kVkDown, false, 0},
      {SDLK_KP_7, false, nullptr, host::kVkHome, false, 0},
      {SDLK_KP_1, false, nullptr, host::kVkEnd, false, 0},
      {SDLK_KP_9, false, nullptr, host::kVkPrior, false, 0},
      {SDLK_KP_3, false, nullptr, host::kVkNext, false, 0},
      {SDLK_KP_0, false, nullptr, host::kVkInsert, false, 0},
      {SDLK_KP_PERIOD, false, nullptr, host::kVkDelete, false, 0},
      {SDLK_KP_5, false, nullptr, host::kVkClear, false, 0},
      // Keys that NumLock leaves as they are.
      {SDLK_KP_PLUS, false, "+", host::kVkAdd, false, '+'},
      {SDLK_KP_ENTER, false, nullptr, host::kVkReturn, true, 13},
      {SDLK_LEFT, true, nullptr, host::kVkLeft, true, 0},
      {SDLK_HOME, false, nullptr, host::kVkHome, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(row.key)) + (row.num_lock ? " with NumLock" : " without NumLock"));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window_);
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = row.key;
    key.key.keysym.scancode = SDL_GetScancodeFromKey(row.key);
    // NumLock is told through the event's own modifiers, so the keyboard's real lock state is
    // neither read nor changed.
    key.key.keysym.mod = row.num_lock ? KMOD_NUM : KMOD_NONE;
    std::vector<SDL_Event> events = {key};
    if (row.text) {
      // The text goes between the press and the release, where SDL puts it for a real key, so that
      // the display can join it to the press.
      SDL_Event text{};
      text.type = SDL_TEXTINPUT;
      text.text.windowID = key.key.windowID;
      SDL_strlcpy(text.text.text, row.text, sizeof(text.text.text));
      events.push_back(text);
    }
    // Copied from the press, so the release names the same window, key and modifiers.
    SDL_Event up = key;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    events.push_back(up);

    const std::vector<host::Message> messages = Deliver(events);
    // The text makes no message of its own: keypad 4 with NumLock sends three events and two
    // messages come out. The check also guards the indexing below.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, host::kWmKeyDown);
    EXPECT_EQ(messages[0].wparam, row.virtual_key);
    // Bit 24 of a key message's lparam is the extended-key flag.
    EXPECT_EQ((messages[0].lparam >> 24 & 1) != 0, row.extended);
    // For the decimal key the character is the comma SDL typed, not a point fixed by the virtual
    // key.
    EXPECT_EQ(messages[0].character, row.character);
    EXPECT_EQ(messages[1].message, host::kWmKeyUp);
    EXPECT_EQ(messages[1].wparam, row.virtual_key);
  }
}

// The order of the hooks is part of what is checked. A minimise from the front deactivates after
// the modal end; if the focus went first, "deactivated" comes first and is not repeated. A restore
// activates inside its modal pair.
TEST_F(SdlDesktopSmokeTest, TheDesktopsMinimiseAndRestoreTakeTheSystemCommandsPath) {
  app_->SetHook(ZQAppHook::kMinimized, Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("minimized"))));
  app_->SetHook(ZQAppHook::kRestored, Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("restored"))));
  app_->SetActivateHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("activated"))));
  app_->SetDeactivateHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("deactivated"))));
  app_->SetModalBeginHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("modal begin"))));
  app_->SetModalEndHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("modal end"))));
  using Hooks = std::vector<std::string>;
  struct Row {
    const char* name;
    std::vector<Uint8> events;
    bool minimized;
    Hooks hooks;
  };
  // The lists hold for a window that starts active and not minimised. A second minimise, or a
  // restore of a window that is not minimised, must add no hook.
  const Row rows[] = {
      {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, true, {"modal begin", "minimized", "modal end", "deactivated"}},
      {"minimised after the focus went",
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED},
       true,
       {"deactivated", "modal begin", "minimized", "modal end"}},
      {"minimised twice",
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED},
       true,
       {"modal begin", "minimized", "modal end", "deactivated"}},
      {"minimised and restored",
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
       false,
       {"modal begin", "minimized", "modal end", "deactivated", "modal begin", "restored", "activated", "modal end"}},
      {"restored without being minimised", {SDL_WINDOWEVENT_RESTORED}, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Bringing the window back at the end of the previous row runs hooks too, and those must not
    // count for this one.
    hooks_run.clear();
    std::vector<SDL_Event> events;
    for (const Uint8 what : row.events) events.push_back(WindowEvent(what));
    Deliver(events);
    EXPECT_EQ(host::IsMinimized(app_->Window()), row.minimized);
    // In these rows the program is active exactly when it is not minimised.
    EXPECT_EQ(app_->IsActive(), !row.minimized);
    EXPECT_EQ(hooks_run, row.hooks);
    // Back to the front for the next row.
    if (host::IsMinimized(app_->Window())) host::SendMessage(app_->Window(), host::kWmSysCommand, host::kScRestore);
    host::SetApplicationActive(true);
    // Stops the test here, since a row begun inactive would lack its "deactivated" and fail for
    // the wrong reason.
    ASSERT_TRUE(app_->IsActive());
  }
}

}  // namespace
