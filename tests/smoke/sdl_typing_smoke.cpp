// Typing on the real SDL display (run under Xvfb by with_xvfb.sh): plain
// keys, keys of accented letters, and dead keys composed with the next key
// by the input method that the display opens at the first key press, all
// arrive as the Mac Roman characters of what was typed. The first key typed
// is a dead key, which the input method opened by that key must take.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "host/display.h"
#include "host/message_queue.h"
#include "host/resource_image.h"
#include "host/sdl/sdl_display.h"
#include "host/window_constants.h"
#include "resources/program_resources.h"
#include "tests/smoke/the_sdl_window.h"
#include "tests/smoke/x11_keyboard.h"

namespace {

// The characters that reach the program's windows until `count` came (and
// at least for `at_least`) or a few seconds passed, in Mac Roman.
std::string TypedCharacters(size_t count, std::chrono::milliseconds at_least = {}) {
  std::string typed;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(3);
  while ((typed.size() < count || std::chrono::steady_clock::now() < start + at_least) &&
         std::chrono::steady_clock::now() < deadline) {
    host::PumpDisplay(20);
    host::Message message;
    while (host::TakeMessage(message)) {
      if (message.message == host::kWmKeyDown) host::TranslateMessage(message);
      if (message.message == host::kWmChar) typed += static_cast<char>(message.wparam);
      host::DispatchMessage(message);  // paints too, which would otherwise stay asked for
    }
  }
  return typed;
}

TEST(SdlTypingSmokeTest, PlainAccentedAndComposedKeysTypeTheirCharacters) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
  // The local input method of a UTF-8 locale, named as a user would.
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  setenv("XMODIFIERS", "@im=none", 1);
  const struct {
    std::vector<const char*> keys;
    std::string typed;  // Mac Roman
  } cases[] = {
      {{"dead_tilde", "a"}, "\x8B"},  // the first key of the run opens the method
      {{"j", "o", "dead_tilde", "a", "o"}, "jo\x8Bo"},
      {{"dead_acute", "e", "dead_circumflex", "o"}, "\x8E\x99"},
      {{"ccedilla", "aacute"}, "\x8D\x87"},  // keys of their own
      {{"dead_tilde", "space"}, "~"},
  };
  X11Keyboard keyboard;
  ASSERT_TRUE(keyboard.Connected());
  for (const auto& row : cases) {
    for (const char* key : row.keys) ASSERT_TRUE(keyboard.Provide(key)) << key;
  }

  setenv("TAMSEL_WINDOWED", "1", 1);
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseSdlDisplay();
  ZQApplication app(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  ASSERT_TRUE(host::IsDisplayOpen());
  // The start of the display leaves the user's modifiers as they were.
  ASSERT_NE(std::getenv("XMODIFIERS"), nullptr);
  EXPECT_STREQ(std::getenv("XMODIFIERS"), "@im=none");
  SDL_Window* window = TheSdlWindow();
  ASSERT_NE(window, nullptr);
  TypedCharacters(1);  // the window's first events

  for (const auto& row : cases) {
    std::string typed;
    for (const char* key : row.keys) {
      ASSERT_TRUE(keyboard.Press(window, key)) << key;
      // A player's keys come one by one, each read in a turn of its own.
      typed += TypedCharacters(0, std::chrono::milliseconds(60));
    }
    typed += TypedCharacters(row.typed.size() - std::min(row.typed.size(), typed.size()));
    EXPECT_EQ(typed, row.typed) << row.keys.front() << "...";
  }
}

}  // namespace
