// The library's object driven as a host drives it, with a window backend the
// test sends keys and clicks to: sequences of input and what they leave
// behind (address handed back, Active switched, view recorded).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "resources/lumiscreen_resources.h"
#include "splash/display.h"
#include "splash/library.h"
#include "splash/window.h"
#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::cVSXInputEvent;
using splash_test::FakeBackend;
using splash_test::StoreFixture;

constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 50;

class SplashDisplay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lumiscreen::writeApp(f.store.registry(), "App", 1));
    writeRecord(60000);
    library = std::make_unique<lumiscreen::cVSXObject>(lumiscreen::cVSXOptions{
        [this] { return std::make_unique<FakeBackend>(backend); }, [this] { return f.storePath(); }});
  }

  void writeRecord(uint32_t durationMs) {
    lumiscreen::RecordSpec spec = f.eligible("A");
    lumiscreen_tools::JpegSpec picture;
    picture.width = kPictureWidth;
    picture.height = kPictureHeight;
    spec.imageName = f.writePicture("a.jpg", picture);
    spec.durationMs = durationMs;
    spec.hotspots = {
        {"1", "http://one.example/", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, std::nullopt, std::nullopt},
        {"2", "http://two.example/", {{30, 0}, {80, 0}, {80, 40}, {30, 40}}, std::nullopt, std::nullopt},
        {"3", "", {{85, 0}, {100, 0}, {100, 40}, {85, 40}}, std::nullopt, std::nullopt},
    };
    ASSERT_TRUE(lumiscreen::writeRecord(f.store.registry(), spec));
  }

  // A point on the check box, below the picture.
  static std::pair<int, int> checkBoxPoint() {
    lumiscreen::cVSXWindowLayout layout = lumiscreen::splashWindowLayout(kPictureWidth, kPictureHeight);
    return {5, layout.checkBox.top + layout.checkBox.height / 2};
  }

  uint32_t activeValue() {
    f.reopen();
    auto app = f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\App");
    return f.store.registry().readNumber(*app, "Active").value_or(99);
  }

  uint32_t viewsOfA() {
    f.reopen();
    auto key = f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\A");
    std::vector<uint8_t> views = f.store.registry().readBinary(*key, "NumViews").value_or(std::vector<uint8_t>(4));
    return views[0];
  }

  StoreFixture f;
  FakeBackend::Shared backend;
  std::unique_ptr<lumiscreen::cVSXObject> library;
};

struct Sequence {
  const char* name;
  std::function<void(FakeBackend::Shared&)> input;
  std::string handedBack;  // "" when no address was handed back
  uint32_t activeAfter;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Sequence& c, std::ostream* out) { *out << c.name; }

const std::pair<int, int> kBox = {5, kPictureHeight + 13 / 2 + 6};

const Sequence kSequences[] = {
    {"EscEnds", [](FakeBackend::Shared& b) { b.key(27); }, "", 1},
    {"SpaceEnds", [](FakeBackend::Shared& b) { b.key(32); }, "", 1},
    {"ClickInAHotSpot", [](FakeBackend::Shared& b) { b.click(10, 10); }, "http://one.example/", 1},
    {"OverlapGoesToTheFirstHotSpot", [](FakeBackend::Shared& b) { b.click(35, 10); }, "http://one.example/", 1},
    {"ClickInTheSecondHotSpot", [](FakeBackend::Shared& b) { b.click(70, 10); }, "http://two.example/", 1},
    {"PressInOneReleaseInAnotherActivatesNothing",
     [](FakeBackend::Shared& b) {
       b.press(10, 10);
       b.release(70, 10);
       b.key(27);
     },
     "", 1},
    {"HotSpotWithoutAddressDoesNotEnd",
     [](FakeBackend::Shared& b) {
       b.click(90, 10);
       b.click(70, 45);  // outside every hot spot
       b.key(27);
     },
     "", 1},
    {"TickedCheckBoxSwitchesOffOnce",
     [](FakeBackend::Shared& b) {
       b.click(kBox.first, kBox.second);
       b.key(27);
     },
     "", 0},
    {"CheckBoxTickedTwiceChangesNothing",
     [](FakeBackend::Shared& b) {
       b.click(kBox.first, kBox.second);
       b.click(kBox.first, kBox.second);
       b.key(32);
     },
     "", 1},
    {"CheckBoxReleasedElsewhereStaysEmpty",
     [](FakeBackend::Shared& b) {
       b.press(kBox.first, kBox.second);
       b.release(10, 10);
       b.key(27);
     },
     "", 1},
    {"OtherKeysDoNothing",
     [](FakeBackend::Shared& b) {
       for (int key : {9, 13, 97, 0}) b.key(key);
       b.click(10, 10);
     },
     "http://one.example/", 1},
};

class SplashSequences : public SplashDisplay, public testing::WithParamInterface<Sequence> {};

TEST_P(SplashSequences, EndsAndLeavesTheExpectedResult) {
  ASSERT_EQ(kBox, checkBoxPoint());
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  int size = sizeof buffer;
  library->handleHotspotsLocally(buffer, &size);
  EXPECT_EQ(buffer[0], 0);

  library->displaySplashScreen("App", false);
  ASSERT_TRUE(backend.waitForWindow());
  GetParam().input(backend);
  library->removeSplashScreen();  // returns only because the input ended the splash (its time is 60 s)

  EXPECT_EQ(std::string(buffer), GetParam().handedBack);
  EXPECT_EQ(size, static_cast<int>(GetParam().handedBack.size()));
  EXPECT_EQ(activeValue(), GetParam().activeAfter);
  EXPECT_EQ(viewsOfA(), 1u);
  EXPECT_FALSE(backend.windowOpen);
}

INSTANTIATE_TEST_SUITE_P(KeysAndClicks, SplashSequences, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(SplashDisplay, RemoveWaitsForTheDisplayTimeAndTheCheckBoxAppliesOnce) {
  writeRecord(300);
  auto start = std::chrono::steady_clock::now();
  library->displaySplashScreen("App", false);
  ASSERT_TRUE(backend.waitForWindow());
  auto [x, y] = checkBoxPoint();
  backend.click(x, y);
  library->removeSplashScreen();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(activeValue(), 0u);
  EXPECT_EQ(viewsOfA(), 1u);
}

TEST_F(SplashDisplay, FailedDisplayReturnsAndRemoveReturnsAtOnce) {
  backend.openFails = true;  // no display to show a window on
  library->displaySplashScreen("App", false);
  library->removeSplashScreen();
  EXPECT_TRUE(backend.frames.empty());
  EXPECT_EQ(viewsOfA(), 0u);

  backend.openFails = false;
  f.folder.Write("a.jpg", "not a picture");
  library->displaySplashScreen("App", false);
  library->removeSplashScreen();
  EXPECT_TRUE(backend.frames.empty());

  library->displaySplashScreen(nullptr, false);
  library->displaySplashScreen("Unknown", true);
  library->removeSplashScreen();
  library->removeSplashScreen();
  EXPECT_TRUE(backend.frames.empty());
}

TEST_F(SplashDisplay, SecondDisplayBeforeTheRemovalDoesNothing) {
  library->displaySplashScreen("App", false);
  ASSERT_TRUE(backend.waitForWindow());
  library->displaySplashScreen("App", false);
  library->displaySplashScreen("Other", true);
  backend.key(27);
  library->removeSplashScreen();
  EXPECT_EQ(viewsOfA(), 1u);
  // Then a new cycle works as the first.
  library->displaySplashScreen("App", false);
  backend.key(27);
  library->removeSplashScreen();
  EXPECT_EQ(viewsOfA(), 2u);
}

TEST_F(SplashDisplay, LastSplashIsShownWithoutRecordingAView) {
  library->displaySplashScreen("App", false);
  backend.key(27);
  library->removeSplashScreen();
  library->displaySplashScreen("App", true);
  ASSERT_TRUE(backend.waitForWindow());
  backend.key(27);
  library->removeSplashScreen();
  EXPECT_EQ(viewsOfA(), 1u);
  EXPECT_EQ(backend.frames.size(), 2u);
}

TEST_F(SplashDisplay, DestroyingTheLibraryEndsASplashStillShown) {
  library->displaySplashScreen("App", false);
  ASSERT_TRUE(backend.waitForWindow());
  library.reset();  // the host unloads the library without removing the splash (60 s)
  EXPECT_FALSE(backend.windowOpen);
}

TEST_F(SplashDisplay, HotSpotOpensTheBrowserUnlessTheHostTakesAddresses) {
  std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  f.folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + f.folder.File("opened") + "\"\n");
  ::chmod(f.folder.File("bin/xdg-open").c_str(), 0755);
  ::setenv("PATH", (f.folder.File("bin") + ":" + savedPath).c_str(), 1);

  library->displaySplashScreen("App", false);
  ASSERT_TRUE(backend.waitForWindow());
  backend.click(70, 10);
  library->removeSplashScreen();
  for (int i = 0; i < 200 && f.folder.Read("opened").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(f.folder.Read("opened"), "http://two.example/\n");
}

TEST(HandBack, BufferBoundaries) {
  const std::string address = "http://a.example/xyz";  // 20 characters
  struct Case {
    int bufferSize;
    int sizeBefore;
    int sizeAfter;
    std::string contents;
  } cases[] = {
      {100, 100, 20, address},
      {21, 21, 20, address},
      {20, 20, -1, address.substr(0, 19)},
      {10, 10, -1, address.substr(0, 9)},
      {1, 1, -1, ""},
      {10, 0, -1, "unchanged"},  // a size of 0 or less is no buffer
      {10, -5, -1, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    std::vector<char> buffer(static_cast<size_t>(c.bufferSize) + 16, 'x');
    std::strcpy(buffer.data(), "unchanged");
    int size = c.sizeBefore;
    lumiscreen::handBackUrl(buffer.data(), &size, address);
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_EQ(std::string(buffer.data()), c.contents);
    // Nothing is written past the buffer's size (nor past what the test wrote there).
    for (size_t i = static_cast<size_t>(std::max(c.bufferSize, 10)); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 'x');
  }
  int size = 10;
  lumiscreen::handBackUrl(nullptr, &size, address);
  EXPECT_EQ(size, -1);
  size = 10;
  lumiscreen::handBackUrl(nullptr, &size, "");
  EXPECT_EQ(size, 10);  // no address: nothing
  lumiscreen::handBackUrl(nullptr, nullptr, address);
}

TEST_F(SplashDisplay, HandBackThroughTheLibrary) {
  struct Case {
    int size;
    int x;
    int sizeAfter;
    std::string contents;
  } cases[] = {
      {10, 10, -1, "http://on"},  // 19 characters do not fit in 10
      {100, 10, 19, "http://one.example/"},
      {100, -1, 0, ""},  // nothing clicked
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(static_cast<size_t>(c.size), 'x');
    int size = c.size;
    library->handleHotspotsLocally(buffer.data(), &size);
    library->displaySplashScreen("App", false);
    ASSERT_TRUE(backend.waitForWindow());
    if (c.x >= 0) {
      backend.click(c.x, 10);
    } else {
      backend.key(27);
    }
    library->removeSplashScreen();
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_EQ(std::string(buffer.data()), c.contents);
    backend.frames.clear();
  }
}

TEST(SplashWindow, LayoutAndCheckBoxText) {
  lumiscreen::cVSXWindowLayout layout = lumiscreen::splashWindowLayout(400, 300);
  EXPECT_EQ(layout.clientWidth, 400);
  EXPECT_EQ(layout.clientHeight, 326);
  EXPECT_EQ(layout.checkBox, (lumiscreen::cVSXRect{0, 306, 400, 13}));

  for (bool inactive : {false, true}) {
    FakeBackend::Shared shared;
    lumiscreen::cVSXWindow window(std::make_unique<FakeBackend>(shared), nullptr);
    ASSERT_TRUE(window.createSplashWindow(400, 300, inactive));
    EXPECT_EQ(window.checkBoxText(), inactive ? lumiscreen_resources::kActivateText
                                              : lumiscreen_resources::kCheckBoxText);
    window.showSplashWindow(nullptr);
    EXPECT_EQ(shared.width, 400);
    EXPECT_EQ(shared.height, 326);
    ASSERT_EQ(shared.frames.size(), 1u);
    // The check box row holds the box and dark text pixels on the dialog colour.
    const std::vector<uint32_t>& frame = shared.frames[0];
    int dark = 0;
    for (int y = 306; y < 319; ++y) {
      for (int x = 20; x < 400; ++x) dark += (frame[static_cast<size_t>(y * 400 + x)] & 0xFF) < 0x60;
    }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(frame[static_cast<size_t>(320 * 400 + 200)], lumiscreen::kDialogFaceColor);
  }
}

}  // namespace
