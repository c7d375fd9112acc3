// The Smacker player over movies that the movie writer makes: every frame's
// pixels, palette and sound as the writer was given them, the changed
// rectangles, goto, pacing, and the files it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/byte_order.h"
#include "host/clock.h"
#include "host/movie/changed_rects.h"
#include "host/movie/ffmpeg_movies.h"
#include "host/movie/smacker_player.h"
#include "tests/movie/movie_fixtures.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/temp_folder.h"

namespace {

class SmackerPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseFfmpegMovies();
    host::UseFakeClock();
  }
  void TearDown() override { host::UseRealClock(); }
};

// What the player shows of a frame: its pixels written into a buffer of the movie's size, and its palette.
struct ShownFrame {
  std::vector<uint8_t> pixels;
  smk::Palette palette{};
  bool new_palette = false;
  std::string rects;
};

// Each successful call of SmackerToBufferRect puts the next changed rectangle into the last_rect
// fields, until none is left, so reading them here uses them up. A rectangle is written as
// left,top and then width x height, with spaces between rectangles.
std::string RectsText(host::SmackerHandle& movie) {
  std::string text;
  while (host::SmackerToBufferRect(movie)) {
    if (!text.empty()) text += " ";
    text += std::to_string(movie.last_rect_left) + "," + std::to_string(movie.last_rect_top) + " " +
            std::to_string(movie.last_rect_width) + "x" + std::to_string(movie.last_rect_height);
  }
  return text.empty() ? "none" : text;
}

// Shows the current frame without moving on. The buffer place is given before SmackerDoFrame,
// which decodes into it, and the rectangles are read after. Callers pass the same buffer for
// successive frames, since what a frame leaves unchanged need not be written again.
ShownFrame Show(host::SmackerHandle& movie, std::vector<uint8_t>& buffer) {
  ShownFrame shown;
  // The palette of the current frame is there before its pixels are decoded. The player raises
  // `new_palette`; lowering it is left to the caller, and without that the next frame would look
  // like a palette change too.
  std::memcpy(shown.palette.data(), movie.palette, shown.palette.size());
  shown.new_palette = movie.new_palette != 0;
  movie.new_palette = 0;
  const auto width = static_cast<int32_t>(movie.width), height = static_cast<int32_t>(movie.height);
  host::SmackerToBuffer(movie, 0, 0, width, width, height, buffer.data(), false);
  host::SmackerDoFrame(movie);
  shown.pixels = buffer;
  shown.rects = RectsText(movie);
  return shown;
}

// Expects a movie still at its first frame. The 0xEE filling makes pixels the player leaves out
// stand out, and the last frame is not followed by SmackerNextFrame, which would wrap round to
// frame 0.
std::vector<ShownFrame> ShowAll(host::SmackerHandle& movie) {
  std::vector<uint8_t> buffer(static_cast<size_t>(movie.width) * movie.height, 0xEE);
  std::vector<ShownFrame> frames;
  for (uint32_t i = 0; i < movie.frames; ++i) {
    EXPECT_EQ(movie.frame, i);
    frames.push_back(Show(movie, buffer));
    if (i + 1 < movie.frames) host::SmackerNextFrame(movie);
  }
  return frames;
}

// The samples a 16-bit player device gets for the writer's PCM samples.
std::vector<int16_t> AsPlayed(const smk::SoundTrack& sound) {
  std::vector<int16_t> samples;
  if (sound.bits == 8) {
    // Eight-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
    // 32512.
    for (uint8_t sample : sound.samples) samples.push_back(static_cast<int16_t>((sample - 128) * 256));
  } else {
    for (size_t i = 0; i + 1 < sound.samples.size(); i += 2) {
      samples.push_back(static_cast<int16_t>(host::LoadLe16(sound.samples.data() + i)));
    }
  }
  return samples;
}

struct RoundTripCase {
  const char* name;
  MovieRecipe recipe;
};

class RoundTripTest : public SmackerPlayerTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, EveryFrameDecodesAsWritten) {
  // Has to exist before the movie opens, since opening is when the player asks for a device.
  CapturedMovieSound sound;
  const smk::Movie written = MakeMovie(GetParam().recipe);
  auto movie = host::SmackerOpenMemory(MovieBytes(written));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->width, written.width);
  EXPECT_EQ(movie->height, written.height);
  ASSERT_EQ(movie->frames, written.frames.size());
  EXPECT_EQ(movie->milliseconds100_per_frame, 100000 / GetParam().recipe.fps);

  const std::vector<ShownFrame> shown = ShowAll(*movie);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(shown[i].pixels, written.frames[i].pixels);
    EXPECT_EQ(shown[i].palette, smk::ShownPalette(written.frames[i].palette));
    const bool palette_changed = i == 0 || written.frames[i].palette != written.frames[i - 1].palette;
    EXPECT_EQ(shown[i].new_palette, palette_changed);
  }
  if (written.sound) {
    EXPECT_EQ(sound.Get().rate, written.sound->rate);
    EXPECT_EQ(sound.Get().channels, written.sound->channels);
    // The sound as written, up to the movie's end.
    const uint64_t movie_samples = uint64_t{written.frames.size()} * written.sound->rate *
                                   smk::HundredthsPerFrame(written.rate_field) / 100000 * written.sound->channels;
    std::vector<int16_t> expected = AsPlayed(*written.sound);
    // Cuts to the movie's length and does not pad. At 15 frames a second, 6 frames of 6666
    // hundredths at 11025 Hz make 4409 samples a channel, 8818 for two; multiplying by the
    // channels after the division keeps the pairs whole.
    expected.resize(std::min<size_t>(expected.size(), movie_samples));
    EXPECT_EQ(sound.Get().samples, expected);
  } else {
    EXPECT_EQ(sound.Get().opens, 0) << "a movie without sound opens no device";
  }
}

// The palette changes cover two frames in a row and the last frame; the smallest picture is just
// two blocks of 4 x 4. The names become part of the test names, where gtest allows no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Movies, RoundTripTest,
    ::testing::Values(RoundTripCase{"Silent", {.frames = 5}},
                      RoundTripCase{"PaletteChanges", {.frames = 7, .palette_changes = {2, 3, 6}}},
                      RoundTripCase{"EightBitMono", {.frames = 6, .sound_bits = 8}},
                      RoundTripCase{
                          "SixteenBitStereo",
                          {.frames = 6, .fps = 15, .sound_bits = 16, .sound_channels = 2, .sound_rate = 11025}},
                      RoundTripCase{"Small", {.width = 8, .height = 4, .frames = 3}},
                      RoundTripCase{"Wide", {.width = 640, .height = 48, .frames = 4, .palette_changes = {1}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SmackerPlayerTest, ChangedRectanglesFollowTheBlocksThatChanged) {
  const smk::Movie written = MakeMovie({.width = 32, .height = 24, .frames = 4, .palette_changes = {3}});
  auto movie = host::SmackerOpenMemory(MovieBytes(written));
  ASSERT_NE(movie, nullptr);
  const std::vector<ShownFrame> shown = ShowAll(*movie);
  // The first frame and a palette change show the whole frame; otherwise the
  // square's old and new places (the top 8 rows) and, on even frames, the patch.
  EXPECT_EQ(shown[0].rects, "0,0 32x24");
  // The square is 8 wide and moves 4 to the right a frame: columns 0 to 8 and 4 to 12 join to 12
  // wide here, and 4 to 12 with 8 to 16 in frame 2, where the patch from (20, 12) to the corner is
  // added.
  EXPECT_EQ(shown[1].rects, "0,0 12x8");
  EXPECT_EQ(shown[2].rects, "4,0 12x8 20,12 12x12");
  EXPECT_EQ(shown[3].rects, "0,0 32x24");
}

TEST_F(SmackerPlayerTest, FramesLandClippedAtTheBufferPlace) {
  const smk::Movie written = MakeMovie({.width = 8, .height = 8, .frames = 1});
  auto movie = host::SmackerOpenMemory(MovieBytes(written));
  ASSERT_NE(movie, nullptr);
  struct Case {
    int32_t left, top;
    bool bottom_up;
    const char* rects;
  };
  // The rectangles are cut to the 12 x 12 buffer: at (-4, -2) 4 columns and 6 rows of the 8 x 8
  // frame remain, at (8, 9) 4 columns and 3 rows, and at column 20 nothing.
  for (const Case& c : {Case{2, 3, false, "2,3 8x8"}, Case{-4, -2, false, "0,0 4x6"}, Case{8, 9, true, "8,9 4x3"},
                        Case{20, 0, false, "none"}}) {
    SCOPED_TRACE(c.rects);
    // A buffer of 12 x 12 with 16 bytes per row; what lies outside the frame keeps its bytes.
    std::vector<uint8_t> buffer(16 * 12, 0xEE);
    host::SmackerToBuffer(*movie, c.left, c.top, 16, 12, 12, buffer.data(), c.bottom_up);
    host::SmackerGoto(*movie, 0);  // a new place: the whole frame again
    host::SmackerDoFrame(*movie);
    EXPECT_EQ(RectsText(*movie), c.rects);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Goes back from a buffer byte to the movie pixel. With `bottom_up` the last row in memory
        // is the top one, so the frame at row 9 lands in memory rows 2 to 0, while its rectangle
        // is still counted from the top. Columns 12 to 15 are padding and must keep their filling.
        const int movie_x = x - c.left, movie_y = (c.bottom_up ? 11 - y : y) - c.top;
        const bool inside = x < 12 && movie_x >= 0 && movie_x < 8 && movie_y >= 0 && movie_y < 8;
        const uint8_t expected = inside ? written.frames[0].pixels[movie_y * 8 + movie_x] : 0xEE;
        ASSERT_EQ(buffer[y * 16 + x], expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(SmackerPlayerTest, GotoClampsRewindsAndShowsTheWholeFrame) {
  const smk::Movie written = MakeMovie({.frames = 6, .palette_changes = {2}});
  auto movie = host::SmackerOpenMemory(MovieBytes(written));
  ASSERT_NE(movie, nullptr);
  std::vector<uint8_t> buffer(32 * 24);
  // Goes forward, back, past the end and to the start, each from where the last one left off. The
  // palette changes at frame 2, so frames 4 and 1 differ in it, and a palette kept from the
  // earlier place would show.
  for (uint32_t target : {4u, 1u, 99u, 0u}) {
    SCOPED_TRACE(target);
    host::SmackerGoto(*movie, target);
    const uint32_t expected = std::min(target, 5u);
    EXPECT_EQ(movie->frame, expected);
    const ShownFrame shown = Show(*movie, buffer);
    EXPECT_TRUE(shown.new_palette);
    EXPECT_EQ(shown.rects, "0,0 32x24");
    EXPECT_EQ(shown.pixels, written.frames[expected].pixels);
    EXPECT_EQ(shown.palette, smk::ShownPalette(written.frames[expected].palette));
  }
  // Past the last frame the movie starts again.
  host::SmackerGoto(*movie, 5);
  host::SmackerNextFrame(*movie);
  EXPECT_EQ(movie->frame, 0u);
  EXPECT_EQ(Show(*movie, buffer).pixels, written.frames[0].pixels);
}

// SmackerWait returns true while the current frame is not yet due. Counted from the first showing
// at 0 ms, frame 1 is due at 100, so 99 still waits.
TEST_F(SmackerPlayerTest, FramesAreDueByTheClockWithoutSound) {
  auto movie = host::SmackerOpenMemory(MovieBytes({.frames = 8, .fps = 10}));
  ASSERT_NE(movie, nullptr);
  std::vector<uint8_t> buffer(32 * 24);
  auto show_next = [&] {
    Show(*movie, buffer);
    host::SmackerNextFrame(*movie);
  };
  EXPECT_FALSE(host::SmackerWait(*movie)) << "the first frame is due at once";
  show_next();
  host::AdvanceFakeClock(99);
  EXPECT_TRUE(host::SmackerWait(*movie));
  host::AdvanceFakeClock(1);
  EXPECT_FALSE(host::SmackerWait(*movie));
  show_next();
  // A little late: the next frame keeps its time, so the pace catches up.
  host::AdvanceFakeClock(150);
  // The clock stands at 250 and the frame was due at 200. The next stays due at 300 rather than
  // 350, hence the steps of 49 and 1 below.
  EXPECT_FALSE(host::SmackerWait(*movie));
  show_next();
  host::AdvanceFakeClock(49);
  EXPECT_TRUE(host::SmackerWait(*movie));
  host::AdvanceFakeClock(1);
  EXPECT_FALSE(host::SmackerWait(*movie));
  show_next();
  // After a long gap the pace starts afresh from the frame shown then: no burst of frames.
  host::AdvanceFakeClock(5000);
  // At 5300 the old timetable is far behind; the next frame is due 100 ms after this showing, at
  // 5400, instead of at once.
  EXPECT_FALSE(host::SmackerWait(*movie));
  show_next();
  EXPECT_TRUE(host::SmackerWait(*movie));
  host::AdvanceFakeClock(100);
  EXPECT_FALSE(host::SmackerWait(*movie));
}

TEST_F(SmackerPlayerTest, FramesFollowTheSoundWhileItPlays) {
  CapturedMovieSound sound(/*paced_by_clock=*/true);
  // 10 frames a second, 8000 samples a second: 800 samples a frame.
  auto movie = host::SmackerOpenMemory(MovieBytes({.frames = 8, .fps = 10, .sound_bits = 16}));
  ASSERT_NE(movie, nullptr);
  std::vector<uint8_t> buffer(32 * 24);
  EXPECT_FALSE(host::SmackerWait(*movie));
  Show(*movie, buffer);
  host::SmackerNextFrame(*movie);
  EXPECT_EQ(sound.Get().samples.size(), 1600u) << "the frame's sound and the next frame's are queued";
  host::AdvanceFakeClock(99);
  EXPECT_TRUE(host::SmackerWait(*movie));
  host::AdvanceFakeClock(1);
  EXPECT_FALSE(host::SmackerWait(*movie));
  Show(*movie, buffer);
  host::SmackerNextFrame(*movie);
  // The device stops (paused): the frames wait for it, until a stall of
  // several frame times gives the pace back to the clock.
  host::SmackerPauseSound(*movie, true);
  EXPECT_TRUE(sound.Get().paused);
  host::AdvanceFakeClock(300);
  // By the clock alone the frame would be due after 100 ms, so this wait comes from the stopped
  // device. A stall of 300 ms is still borne and one of 600 is not; the limit lies somewhere
  // between.
  EXPECT_TRUE(host::SmackerWait(*movie));
  host::AdvanceFakeClock(300);
  EXPECT_FALSE(host::SmackerWait(*movie));
}

TEST_F(SmackerPlayerTest, SoundAtAnUnplayableRateStaysSilentAndThePicturesPlay) {
  struct Case {
    uint32_t rate;
    int opens;
  };
  // Rates of 1000 and 192000 open a device, 500 and 200000 do not, and the movie opens and plays
  // in all four cases. A fresh capture per case starts `opens` from zero and, declared first,
  // outlives the movie.
  for (const Case& c : {Case{500, 0}, Case{200000, 0}, Case{1000, 1}, Case{192000, 1}}) {
    CapturedMovieSound sound;
    auto movie = host::SmackerOpenMemory(MovieBytes({.frames = 2, .sound_bits = 8, .sound_rate = c.rate}));
    ASSERT_NE(movie, nullptr) << c.rate;
    EXPECT_EQ(sound.Get().opens, c.opens) << c.rate;
    EXPECT_EQ(ShowAll(*movie).size(), 2u) << c.rate;
  }
}

TEST_F(SmackerPlayerTest, TheSoundCanGoToTheProgramsWaveDevice) {
  FakeWaveOut device;
  // Samples of two channels become the device's 8-bit mono, one buffer a run.
  auto sound = host::OpenWaveOutMovieSound(8000, 2);
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(device.IsOpen());
  EXPECT_EQ(device.Rate(), 8000u);
  // Ten values are five pairs, and Queued and Played count pairs. A pair is averaged and its high
  // byte moved to an unsigned middle of 128, rounding down: 256 and 0 average 128 and give 128,
  // while -256 and 0 average -128 and give 127.
  const int16_t samples[] = {-32768, -32768, 32767, 32767, 256, 0, -256, 0, 0, 0};
  sound->Queue(samples);
  sound->Queue(std::span<const int16_t>(samples, 4));
  EXPECT_EQ(device.Queued(), 2);
  EXPECT_EQ(sound->Queued(), 7u);
  EXPECT_EQ(sound->Played(), 0u);
  device.Play(1);
  // Played moves on when the device finishes a buffer: the first held five pairs, and the two of
  // the second are still waiting.
  EXPECT_EQ(sound->Played(), 5u);
  EXPECT_EQ(device.PlayedBytes(), (std::vector<uint8_t>{0, 255, 128, 127, 128}));
  sound->SetPaused(true);
  EXPECT_TRUE(device.IsPaused());
  sound->SetPaused(false);
  sound->Clear();
  EXPECT_EQ(device.Queued(), 0);
  EXPECT_EQ(sound->Queued(), 0u);
  sound.reset();

  // The player paces the frames by that device.
  host::SetMovieSoundFactory(host::OpenWaveOutMovieSound);
  auto movie = host::SmackerOpenMemory(MovieBytes({.frames = 8, .fps = 10, .sound_bits = 16, .sound_channels = 2}));
  ASSERT_NE(movie, nullptr);
  std::vector<uint8_t> buffer(32 * 24);
  EXPECT_FALSE(host::SmackerWait(*movie));
  Show(*movie, buffer);
  host::SmackerNextFrame(*movie);
  EXPECT_EQ(device.Queued(), 2) << "the frame's sound and the next frame's";
  host::AdvanceFakeClock(300);
  EXPECT_TRUE(host::SmackerWait(*movie)) << "the frame's sound is still to be played";
  device.Play(1);
  EXPECT_FALSE(host::SmackerWait(*movie));
  movie.reset();
  EXPECT_FALSE(device.IsOpen());
  host::SetMovieSoundFactory(nullptr);

  // Without the device the sound is played by the clock.
  device.FailOpens(true);
  EXPECT_NE(host::OpenWaveOutMovieSound(8000, 1), nullptr);
}

TEST_F(SmackerPlayerTest, RefusesWhatIsNoPlayableMovie) {
  const std::vector<uint8_t> good = MovieBytes({.frames = 3});
  // Overwrites four bytes in little-endian order in a copy, so each patched case has one wrong
  // field and `good` stays whole. `at` must leave room for four bytes.
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    bytes[at + 2] = static_cast<uint8_t>(value >> 16);
    bytes[at + 3] = static_cast<uint8_t>(value >> 24);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"not a movie", std::vector<uint8_t>(200, 'x')},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 104)},
      {"no frames", patched(12, 0)},
      {"no width", patched(4, 0)},
      {"no height", patched(8, 0)},
      {"too wide", patched(4, 4097)},
      {"too high", patched(8, 5000)},
      {"frames past the file", patched(12, 0x00FFFFFF)},
      {"trees past the file", patched(52, 0x7FFFFFFF)},
      {"frame past the file", patched(104, 0x10000)},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 8)},
  };
  for (const Case& c : cases) EXPECT_EQ(host::SmackerOpenMemory(c.bytes), nullptr) << c.name;
  EXPECT_NE(host::SmackerOpenMemory(good), nullptr);
}

// A positive field counts milliseconds and a negative one hundredths of a millisecond with the
// sign turned; zero falls back to 10 frames a second. So 33 gives 3300 and -6667 gives 6667.
TEST_F(SmackerPlayerTest, TheRateFieldGivesTheFrameTime) {
  const std::vector<uint8_t> good = MovieBytes({.frames = 2});
  struct Case {
    int32_t field;
    uint32_t hundredths;
  };
  for (const Case& c : {Case{100, 10000}, Case{-6667, 6667}, Case{0, 10000}, Case{33, 3300}}) {
    std::vector<uint8_t> bytes = good;
    // The cast to unsigned comes before the shift, so a negative field is written as its two's
    // complement bytes, lowest first.
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.field) >> (8 * i));
    auto movie = host::SmackerOpenMemory(bytes);
    ASSERT_NE(movie, nullptr) << c.field;
    EXPECT_EQ(movie->milliseconds100_per_frame, c.hundredths) << c.field;
  }
}

TEST_F(SmackerPlayerTest, OpensFilesThroughThePathLayer) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = MovieBytes({.frames = 2});
  folder.Write("Movies/Intro.SMK", std::string(bytes.begin(), bytes.end()));
  // Any case, either separator.
  auto movie = host::SmackerOpen(folder.Path() + "\\movies\\intro.smk");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->frames, 2u);
  EXPECT_EQ(host::SmackerOpen(folder.Path() + "/Movies/missing.smk"), nullptr);
}

TEST(ChangedBlockRects, RunsAndColumnsMerge) {
  // Pictures of 12 x 12 (3 x 3 blocks); 'x' marks a block that differs.
  struct Case {
    const char* blocks;
    const char* rects;
  };
  // Neighbouring blocks in a row join to a run, and runs of the same columns in following rows
  // join downwards. In the last case the columns differ from row to row, so three rectangles
  // remain.
  for (const Case& c : {Case{"... ... ...", ""}, Case{"x.. ... ...", "0,0 4x4"}, Case{"xx. xx. ...", "0,0 8x8"},
                        Case{"x.x x.x ..x", "0,0 4x8 8,0 4x12"}, Case{"xxx .x. xxx", "0,0 12x4 4,4 4x4 0,8 12x4"}}) {
    std::vector<uint8_t> before(144, 0), after(144, 0);
    for (int block = 0; block < 9; ++block) {
      // The blanks between the rows of the text are skipped by adding `block / 3`. One pixel
      // inside the block is changed, at its second row and column: block 4 gives 48 + 4 + 13 = 65,
      // which is (5, 5).
      if (c.blocks[block + block / 3] == 'x') after[(block / 3) * 48 + (block % 3) * 4 + 13] = 1;
    }
    std::string text;
    for (const host::MovieRect& rect : host::ChangedBlockRects(before.data(), after.data(), 12, 12)) {
      if (!text.empty()) text += " ";
      text += std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.width) + "x" +
              std::to_string(rect.height);
    }
    EXPECT_EQ(text, c.rects) << c.blocks;
  }
}

TEST(ChangedBlockRects, ManyRectanglesBecomeTheirBoundingBox) {
  // A checkerboard of changed blocks on 64 x 64: 128 runs.
  std::vector<uint8_t> before(64 * 64, 0), after(64 * 64, 0);
  for (int by = 0; by < 16; ++by) {
    // Changed blocks touch at their corners alone, so nothing merges: 16 rows of 8 single blocks.
    // That many rectangles are given up for the one box around them.
    for (int bx = (by % 2); bx < 16; bx += 2) after[(by * 4 + 1) * 64 + bx * 4 + 1] = 1;
  }
  const auto rects = host::ChangedBlockRects(before.data(), after.data(), 64, 64);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].width, 64);
  EXPECT_EQ(rects[0].height, 64);
}

}  // namespace
