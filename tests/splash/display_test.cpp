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
#include "splash/sdl_window_backend.h"
#include "splash/window.h"
#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::cVSXInputEvent;
using splash_test::FakeBackend;
using splash_test::StoreFixture;

// Drives the library object the way a host does: ask for a splash, feed keys and clicks to a fake
// backend, then remove the splash and look at what is left in the host's buffer, the store and the
// backend. The record lasts 60 s, so a removal that comes back promptly shows that the input ended
// the splash, not the clock. Tests share state through the fixture's store and backend, and a
// display call needs a matching removal before the next one has effect. The later tests check the
// address hand-back and the window layout without a splash cycle.
constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 50;

// Members are destroyed in reverse order, so library_ goes first. That order matters: the
// library's callbacks capture this fixture and use backend_ and f_, and a splash may still be up
// when the library is destroyed.
class SplashDisplay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lumiscreen::WriteApp(f_.store.Registry(), "App", 1));
    WriteRecord(60000);
    library_ = std::make_unique<lumiscreen::cVSXObject>(lumiscreen::cVSXOptions{
        [this] { return std::make_unique<FakeBackend>(backend_); }, [this] { return f_.StorePath(); }});
  }

  // Writes record "A" again under the same name, so a test can shorten the display time after
  // SetUp. Hot spots 1 and 2 overlap from x = 30 to 40, which lets a click at x = 35 show which
  // one wins. Hot spot 3 has an empty address, so a click there has nothing to open.
  void WriteRecord(uint32_t duration_ms) {
    lumiscreen::RecordSpec spec = f_.Eligible("A");
    lumiscreen_tools::JpegSpec picture;
    picture.width = kPictureWidth;
    picture.height = kPictureHeight;
    spec.image_name = f_.WritePicture("a.jpg", picture);
    spec.duration_ms = duration_ms;
    spec.hotspots = {
        {"1", "http://one.example/", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, std::nullopt, std::nullopt},
        {"2", "http://two.example/", {{30, 0}, {80, 0}, {80, 40}, {30, 40}}, std::nullopt, std::nullopt},
        {"3", "", {{85, 0}, {100, 0}, {100, 40}, {85, 40}}, std::nullopt, std::nullopt},
    };
    ASSERT_TRUE(lumiscreen::WriteRecord(f_.store.Registry(), spec));
  }

  // A point on the check box, below the picture.
  static std::pair<int, int> CheckBoxPoint() {
    lumiscreen::cVSXWindowLayout layout = lumiscreen::SplashWindowLayout(kPictureWidth, kPictureHeight);
    return {5, layout.check_box.top + layout.check_box.height / 2};
  }

  // Reopens the store before reading, so the value comes from the store and not from state kept by
  // the fixture. A missing value reads as 99, which cannot be mistaken for the 0 or 1 that the
  // tests expect.
  uint32_t ActiveValue() {
    f_.Reopen();
    auto app =
        f_.store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\App");
    return f_.store.Registry().ReadNumber(*app, "Active").value_or(99);
  }

  // Only the first byte of the stored counter is returned, enough for the one or two views a test
  // makes. A missing counter reads as four zero bytes and so as 0 views.
  uint32_t ViewsOfA() {
    f_.Reopen();
    auto key = f_.store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\A");
    std::vector<uint8_t> views = f_.store.Registry().ReadBinary(*key, "NumViews").value_or(std::vector<uint8_t>(4));
    return views[0];
  }

  StoreFixture f_;
  FakeBackend::Shared backend_;
  std::unique_ptr<lumiscreen::cVSXObject> library_;
};

// One splash cycle: the input is sent once the window is up and must end the splash itself, or the
// removal waits out the 60 s.
struct Sequence {
  const char* name;
  std::function<void(FakeBackend::Shared&)> input;
  std::string handed_back;  // "" when no address was handed back
  uint32_t active_after;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Sequence& c, std::ostream* out) { *out << c.name; }

// Written out by hand because the table below needs it outside the fixture: a gap of 6 pixels
// under the picture, then half of the 13 pixel row, 50 + 6 + 6 = 62. The test compares it with
// CheckBoxPoint(), so a layout change fails there instead of making clicks miss the box.
const std::pair<int, int> kBox = {5, kPictureHeight + 13 / 2 + 6};

const Sequence kSequences[] = {
    {"EscEnds", [](FakeBackend::Shared& b) { b.Key(27); }, "", 1},
    {"SpaceEnds", [](FakeBackend::Shared& b) { b.Key(32); }, "", 1},
    {"ClickInAHotSpot", [](FakeBackend::Shared& b) { b.Click(10, 10); }, "http://one.example/", 1},
    {"OverlapGoesToTheFirstHotSpot", [](FakeBackend::Shared& b) { b.Click(35, 10); }, "http://one.example/", 1},
    {"ClickInTheSecondHotSpot", [](FakeBackend::Shared& b) { b.Click(70, 10); }, "http://two.example/", 1},
    {"PressInOneReleaseInAnotherActivatesNothing",
     [](FakeBackend::Shared& b) {
       // The press lands in hot spot 1 and the release in hot spot 2, so neither gets a whole
       // click. The key is then needed to end the splash.
       b.Press(10, 10);
       b.Release(70, 10);
       b.Key(27);
     },
     "", 1},
    {"HotSpotWithoutAddressDoesNotEnd",
     [](FakeBackend::Shared& b) {
       // x = 90 lies in hot spot 3, whose address is empty. If this click ended the splash with an
       // address, or the next one did, handed_back would not be "".
       b.Click(90, 10);
       b.Click(70, 45);  // outside every hot spot
       b.Key(27);
     },
     "", 1},
    {"TickedCheckBoxSwitchesOffOnce",
     [](FakeBackend::Shared& b) {
       b.Click(kBox.first, kBox.second);
       b.Key(27);
     },
     "", 0},
    {"CheckBoxTickedTwiceChangesNothing",
     [](FakeBackend::Shared& b) {
       // The second click takes the tick away again, so the value stays 1. What counts is the
       // box's state at the end, not that it was touched.
       b.Click(kBox.first, kBox.second);
       b.Click(kBox.first, kBox.second);
       b.Key(32);
     },
     "", 1},
    {"CheckBoxReleasedElsewhereStaysEmpty",
     [](FakeBackend::Shared& b) {
       // The box needs press and release on it, as a hot spot does. The release point is inside
       // hot spot 1, which must not take it as a click either.
       b.Press(kBox.first, kBox.second);
       b.Release(10, 10);
       b.Key(27);
     },
     "", 1},
    {"OtherKeysDoNothing",
     [](FakeBackend::Shared& b) {
       // The click afterwards proves that the splash was still open: had one of these keys ended
       // it, no address would come back.
       for (int key : {9, 13, 97, 0}) b.Key(key);
       b.Click(10, 10);
     },
     "http://one.example/", 1},
};

class SplashSequences : public SplashDisplay, public testing::WithParamInterface<Sequence> {};

// The buffer is given to the library before the display and filled in by the time the removal
// returns, so buffer and size must stay alive across the whole cycle.
TEST_P(SplashSequences, EndsAndLeavesTheExpectedResult) {
  ASSERT_EQ(kBox, CheckBoxPoint());
  char buffer[64];
  // Filled with 'x' so that the zero checked below can only come from HandleHotspotsLocally, which
  // empties the buffer before anything is shown.
  std::memset(buffer, 'x', sizeof buffer);
  int size = sizeof buffer;
  library_->HandleHotspotsLocally(buffer, &size);
  EXPECT_EQ(buffer[0], 0);

  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  GetParam().input(backend_);
  library_->RemoveSplashScreen();  // returns only because the input ended the splash (its time is 60 s)

  EXPECT_EQ(std::string(buffer), GetParam().handed_back);
  EXPECT_EQ(size, static_cast<int>(GetParam().handed_back.size()));
  EXPECT_EQ(ActiveValue(), GetParam().active_after);
  EXPECT_EQ(ViewsOfA(), 1u);
  EXPECT_FALSE(backend_.window_open);
}

INSTANTIATE_TEST_SUITE_P(KeysAndClicks, SplashSequences, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique, so the names in the table have to
                           // keep to that.
                           return std::string(param_info.param.name);
                         });

TEST_F(SplashDisplay, RemoveWaitsForTheDisplayTimeAndTheCheckBoxAppliesOnce) {
  WriteRecord(300);
  // The clock starts before the display call, so the measured time covers the full 300 ms of the
  // splash. Only a lower bound is checked, as a loaded machine may take longer.
  auto start = std::chrono::steady_clock::now();
  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  auto [x, y] = CheckBoxPoint();
  backend_.Click(x, y);
  library_->RemoveSplashScreen();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(ActiveValue(), 0u);
  EXPECT_EQ(ViewsOfA(), 1u);
  EXPECT_EQ(library_->LastDisplayResult(), 0);
}

// Another connection holds a transaction on the store at the moment the ticked box should be
// written, so the write cannot succeed. The result must then be -1 and Active must keep its old
// value 1.
TEST_F(SplashDisplay, ACheckBoxThatCannotBeAppliedIsReported) {
  library_ = std::make_unique<lumiscreen::cVSXObject>(lumiscreen::cVSXOptions{
      [this] { return std::make_unique<FakeBackend>(backend_); }, [this] { return f_.StorePath(); }, 200});
  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  auto [x, y] = CheckBoxPoint();
  backend_.Click(x, y);
  {
    // The transaction begins only once the window is up, and the removal stays inside this block,
    // so the store is held for the whole end of the splash. Leaving the block ends the transaction
    // before its connection, and ActiveValue() can read again.
    lumiscreen::cVSXRegistry other_host;
    ASSERT_TRUE(other_host.Open(f_.StorePath()));
    lumiscreen::cVSXRegistry::Transaction held(other_host);
    ASSERT_TRUE(held.Began());
    backend_.Key(27);
    library_->RemoveSplashScreen();
  }
  EXPECT_EQ(library_->LastDisplayResult(), -1);
  EXPECT_EQ(ActiveValue(), 1u);
}

TEST_F(SplashDisplay, FifteenBitDisplayShowsTheSplashAtSixteenBits) {
  // Each pair is the reported depth and the depth used: 15 is rounded up to 16, 32 is drawn as 24,
  // and an unknown 0 falls back to 8.
  for (auto [reported, used] : {std::pair{0, 8}, {8, 8}, {15, 16}, {16, 16}, {24, 24}, {32, 24}}) {
    FakeBackend::Shared shared;
    shared.depth = reported;
    FakeBackend backend(shared);
    EXPECT_EQ(lumiscreen::ColorDepth(backend), used) << reported;
  }
  backend_.depth = 15;
  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  backend_.Key(27);
  library_->RemoveSplashScreen();
  EXPECT_EQ(ViewsOfA(), 1u);
}

// Walks through failures before any window exists: no display, an unreadable picture, a null name
// and an unknown one. None may draw a frame or leave the removal waiting.
TEST_F(SplashDisplay, FailedDisplayReturnsAndRemoveReturnsAtOnce) {
  backend_.open_fails = true;  // no display to show a window on
  library_->DisplaySplashScreen("App", false);
  library_->RemoveSplashScreen();
  EXPECT_TRUE(backend_.frames.empty());
  EXPECT_EQ(ViewsOfA(), 0u);
  EXPECT_EQ(library_->LastDisplayResult(), -1);

  backend_.open_fails = false;
  f_.folder.Write("a.jpg", "not a picture");
  library_->DisplaySplashScreen("App", false);
  library_->RemoveSplashScreen();
  EXPECT_TRUE(backend_.frames.empty());
  EXPECT_EQ(library_->LastDisplayResult(), -1);

  library_->DisplaySplashScreen(nullptr, false);
  library_->DisplaySplashScreen("Unknown", true);
  library_->RemoveSplashScreen();
  // A removal with nothing to remove must simply return.
  library_->RemoveSplashScreen();
  EXPECT_TRUE(backend_.frames.empty());
}

// A view is counted only for a splash whose window was made.
TEST_F(SplashDisplay, AWindowThatCannotBeMadeCountsNoView) {
  backend_.create_fails = true;
  library_->DisplaySplashScreen("App", false);
  library_->RemoveSplashScreen();
  EXPECT_EQ(library_->LastDisplayResult(), -1);
  EXPECT_EQ(ViewsOfA(), 0u);
  // Besides the counter, the list of recent splashes and the last one seen must stay empty, or a
  // later "last splash" request would name one that nobody saw.
  EXPECT_TRUE(f_.store.RecentlySeen().empty());
  EXPECT_EQ(f_.store.ReadLastSeen(), "");

  backend_.create_fails = false;
  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  backend_.Key(27);
  library_->RemoveSplashScreen();
  EXPECT_EQ(ViewsOfA(), 1u);
}

TEST_F(SplashDisplay, SecondDisplayBeforeTheRemovalDoesNothing) {
  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  // Both calls come while the first splash is up. The view count of 1 shows that neither started
  // another nor queued one for later.
  library_->DisplaySplashScreen("App", false);
  library_->DisplaySplashScreen("Other", true);
  backend_.Key(27);
  library_->RemoveSplashScreen();
  EXPECT_EQ(ViewsOfA(), 1u);
  // Then a new cycle works as the first.
  library_->DisplaySplashScreen("App", false);
  // Sent without waiting for the window; it must still end this second splash.
  backend_.Key(27);
  library_->RemoveSplashScreen();
  EXPECT_EQ(ViewsOfA(), 2u);
}

// The first cycle makes "A" the last splash seen; the second shows it again by passing true. Two
// frames but one view tell showing apart from counting.
TEST_F(SplashDisplay, LastSplashIsShownWithoutRecordingAView) {
  library_->DisplaySplashScreen("App", false);
  backend_.Key(27);
  library_->RemoveSplashScreen();
  library_->DisplaySplashScreen("App", true);
  ASSERT_TRUE(backend_.WaitForWindow());
  backend_.Key(27);
  library_->RemoveSplashScreen();
  EXPECT_EQ(ViewsOfA(), 1u);
  EXPECT_EQ(backend_.frames.size(), 2u);
}

TEST_F(SplashDisplay, DestroyingTheLibraryEndsASplashStillShown) {
  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  library_.reset();  // the host unloads the library without removing the splash (60 s)
  EXPECT_FALSE(backend_.window_open);
}

// HandleHotspotsLocally is not called here, so the address goes to the browser. The fake one
// appends its arguments, so a second start would show up as an extra line.
TEST_F(SplashDisplay, HotSpotOpensTheBrowserUnlessTheHostTakesAddresses) {
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  f_.folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + f_.folder.File("opened") + "\"\n");
  ::chmod(f_.folder.File("bin/xdg-open").c_str(), 0755);
  ::setenv("PATH", (f_.folder.File("bin") + ":" + saved_path).c_str(), 1);

  library_->DisplaySplashScreen("App", false);
  ASSERT_TRUE(backend_.WaitForWindow());
  backend_.Click(70, 10);
  library_->RemoveSplashScreen();
  // The browser runs as a separate process and may write after the removal has returned, so the
  // file is polled for up to 200 x 10 ms = 2 s.
  for (int i = 0; i < 200 && f_.folder.Read("opened").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(f_.folder.Read("opened"), "http://two.example/\n");
}

// The address has 20 characters and needs 21 bytes with its terminator. At 21 it fits and size
// becomes 20; at 20 it is cut to 19 characters and size becomes -1, the sign of an incomplete
// address.
TEST(HandBack, BufferBoundaries) {
  const std::string address = "http://a.example/xyz";  // 20 characters
  struct Case {
    int buffer_size;
    int size_before;
    int size_after;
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
    SCOPED_TRACE(c.buffer_size);
    // The 16 extra bytes serve as a guard area and also make room for the 10 bytes of "unchanged"
    // when the stated size is 1.
    std::vector<char> buffer(static_cast<size_t>(c.buffer_size) + 16, 'x');
    std::strcpy(buffer.data(), "unchanged");
    int size = c.size_before;
    lumiscreen::HandBackUrl(buffer.data(), &size, address);
    EXPECT_EQ(size, c.size_after);
    EXPECT_EQ(std::string(buffer.data()), c.contents);
    // Nothing is written past the buffer's size (nor past what the test wrote there).
    for (size_t i = static_cast<size_t>(std::max(c.buffer_size, 10)); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 'x');
  }
  int size = 10;
  lumiscreen::HandBackUrl(nullptr, &size, address);
  EXPECT_EQ(size, -1);
  size = 10;
  lumiscreen::HandBackUrl(nullptr, &size, "");
  EXPECT_EQ(size, 10);  // no address: nothing
  lumiscreen::HandBackUrl(nullptr, nullptr, address);
}

// Three cycles on one library object, each with a new buffer, so the library must be given the
// current one before every display. At size 10 the address is cut to 9 characters plus the
// terminator.
TEST_F(SplashDisplay, HandBackThroughTheLibrary) {
  struct Case {
    int size;
    int x;
    int size_after;
    std::string contents;
  } cases[] = {
      {10, 10, -1, "http://on"},  // 19 characters do not fit in 10
      {100, 10, 19, "http://one.example/"},
      {100, -1, 0, ""},  // nothing clicked
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(static_cast<size_t>(c.size), 'x');
    int size = c.size;
    library_->HandleHotspotsLocally(buffer.data(), &size);
    library_->DisplaySplashScreen("App", false);
    ASSERT_TRUE(backend_.WaitForWindow());
    if (c.x >= 0) {
      backend_.Click(c.x, 10);
    } else {
      backend_.Key(27);
    }
    library_->RemoveSplashScreen();
    EXPECT_EQ(size, c.size_after);
    EXPECT_EQ(std::string(buffer.data()), c.contents);
    backend_.frames.clear();
  }
}

TEST(SplashWindow, CentredOnTheScreenButNeverStartingBeforeIt) {
  // Half of what is left over: (1024 - 200) / 2 = 412. The first argument shifts the result, and
  // an oversized window starts there too, instead of at 30 + (1024 - 1500) / 2 = -208.
  EXPECT_EQ(lumiscreen::CentredStart(0, 1024, 200), 412);
  EXPECT_EQ(lumiscreen::CentredStart(30, 1024, 200), 442);  // a panel takes the screen's first 30 pixels
  EXPECT_EQ(lumiscreen::CentredStart(0, 1024, 1024), 0);
  EXPECT_EQ(lumiscreen::CentredStart(30, 1024, 1500), 30);
}

TEST(SplashWindow, LayoutAndCheckBoxText) {
  lumiscreen::cVSXWindowLayout layout = lumiscreen::SplashWindowLayout(400, 300);
  EXPECT_EQ(layout.client_width, 400);
  // The picture's 300 rows, a gap of 6, the check box row of 13 and 7 rows below it make 326.
  EXPECT_EQ(layout.client_height, 326);
  EXPECT_EQ(layout.check_box, (lumiscreen::cVSXRect{0, 306, 400, 13}));

  for (bool inactive : {false, true}) {
    FakeBackend::Shared shared;
    lumiscreen::cVSXWindow window(std::make_unique<FakeBackend>(shared), nullptr);
    ASSERT_TRUE(window.CreateSplashWindow(400, 300, inactive));
    EXPECT_EQ(window.CheckBoxText(),
              inactive ? lumiscreen_resources::kActivateText : lumiscreen_resources::kCheckBoxText);
    window.ShowSplashWindow(nullptr);
    EXPECT_EQ(shared.width, 400);
    EXPECT_EQ(shared.height, 326);
    ASSERT_EQ(shared.frames.size(), 1u);
    // The check box row holds the box and dark text pixels on the dialog colour.
    const std::vector<uint32_t>& frame = shared.frames[0];
    int dark = 0;
    // Rows 306 to 318 are the check box row. Counting starts at x = 20 to leave out the box
    // itself, so the dark pixels found belong to the text.
    for (int y = 306; y < 319; ++y) {
      for (int x = 20; x < 400; ++x) dark += (frame[static_cast<size_t>(y * 400 + x)] & 0xFF) < 0x60;
    }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(frame[static_cast<size_t>(320 * 400 + 200)], lumiscreen::kDialogFaceColor);
  }
}

}  // namespace
