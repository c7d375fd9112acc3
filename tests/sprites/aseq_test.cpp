/*
 * Checks the ASEQ format from both ends: pictures are coded into runs and resources, and resource
 * bytes are parsed, written back and edited. Expected results are mostly compared as text, with
 * runs, whole resources and entry codes each turned into a short string. Reader cases start from
 * one sound hand-built resource and change a detail of it, so the reader's answer can be tied to
 * that change. Random resources, cut short or with bytes overwritten, are then parsed, and
 * whatever the reader accepts is drawn, hit-tested, dumped and written again. The editing cases
 * rest on two rules: a sequence keeps its end entry, and copies share data until one of them is
 * edited.
 */
#include "engine/script/aseq.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/sprite_renderer.h"
#include "host/byte_order.h"
#include "tests/sprites/sprite_fixtures.h"
#include "tools/aseq/aseq_dump.h"

namespace {

constexpr int kT = 200;  // the transparent index of the encoder cases

std::vector<uint8_t> Repeat(uint8_t value, size_t count) { return std::vector<uint8_t>(count, value); }
// Gives 1, 2, 1, 2 and so on. No two neighbours are equal, so no fill run can start and the
// encoder has to use literals.
std::vector<uint8_t> Alternating(size_t count) {
  std::vector<uint8_t> pixels;
  for (size_t i = 0; i < count; ++i) pixels.push_back(i % 2 ? 2 : 1);
  return pixels;
}
// The first vector is taken by value and extended, so a caller's own head bytes can be joined to
// several tails.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Run bytes grouped by run: "(0,250)" skip, "(255,k,c)" fill, "(n,p,...)" literal
// (the pixels of literals longer than six are left out).
std::string RunsText(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t kind = bytes[at];
    // A skip is 2 bytes (kind, count), a fill 3 (kind, colour, count), and a literal is its count
    // followed by that many pixels. Each size is at least 2, so the walk moves on: 1,1,255,2,4 is
    // read as a literal at 0 and a fill at 2.
    const size_t size = kind == kSkipRun ? 2 : kind == kFillRun ? 3 : size_t{1} + kind;
    text += "(" + std::to_string(kind);
    if (kind != kSkipRun && kind != kFillRun && kind > 6) {
      text += ",...)";
    } else {
      // The second bound keeps a run that is cut off at the end from being read past the vector;
      // its text just comes out shorter.
      for (size_t i = 1; i < size && at + i < bytes.size(); ++i) text += "," + std::to_string(bytes[at + i]);
      text += ")";
    }
    at += size;
  }
  return text;
}

TEST(AseqEncoderTest, RowsCodeIntoGreedyRunsOfAtMost250) {
  struct Case {
    const char* name;
    std::vector<uint8_t> pixels;
    int32_t transparent;
    const char* runs;
  };
  // Four equal pixels break off a literal, but three at the very end of the row stay in it: 7 7 7
  // is (3,7,7,7), while 5 5 5 followed by a transparent pixel is (255,5,3)(0,1). A fill longer
  // than 250 goes on as a fill even for a single pixel left over, so 251 nines end in (255,9,1).
  const Case cases[] = {
      {"640 transparent", Repeat(kT, 640), kT, "(0,250)(0,250)(0,140)"},
      {"1 2 2 2 2", {1, 2, 2, 2, 2}, kT, "(1,1)(255,2,4)"},
      {"7 7 7", {7, 7, 7}, kT, "(3,7,7,7)"},
      {"equal last three", {1, 2, 3, 3, 3}, kT, "(5,1,2,3,3,3)"},
      {"fill inside a literal", {1, 2, 3, 3, 3, 3, 4}, kT, "(2,1,2)(255,3,4)(1,4)"},
      {"fill before a skip", {5, 5, 5, 5, kT, kT, 9}, kT, "(255,5,4)(0,2)(1,9)"},
      {"fill of three with one left", {5, 5, 5, kT}, kT, "(255,5,3)(0,1)"},
      {"no transparent index", {0, 0, 0, 0}, -1, "(255,0,4)"},
      {"skip 249", Repeat(kT, 249), kT, "(0,249)"},
      {"skip 250", Repeat(kT, 250), kT, "(0,250)"},
      {"skip 251", Repeat(kT, 251), kT, "(0,250)(0,1)"},
      {"skip 500", Repeat(kT, 500), kT, "(0,250)(0,250)"},
      {"skip 501", Repeat(kT, 501), kT, "(0,250)(0,250)(0,1)"},
      {"fill 249", Repeat(9, 249), kT, "(255,9,249)"},
      {"fill 250", Repeat(9, 250), kT, "(255,9,250)"},
      {"fill 251", Repeat(9, 251), kT, "(255,9,250)(255,9,1)"},
      {"fill 500", Repeat(9, 500), kT, "(255,9,250)(255,9,250)"},
      {"fill 501", Repeat(9, 501), kT, "(255,9,250)(255,9,250)(255,9,1)"},
      {"literal 250", Alternating(250), kT, "(250,...)"},
      {"literal 251", Alternating(251), kT, "(250,...)(1,1)"},
      {"literal 500 then skip", Join(Alternating(500), {kT}), kT, "(250,...)(250,...)(0,1)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out{42};  // bytes already there stay
    // The encoder appends, and its result counts only the bytes it added; hence the size less one
    // here and the text taken from the second byte on.
    const size_t written = EncodeSpriteRow(out, c.pixels, c.transparent);
    EXPECT_EQ(out[0], 42) << c.name;
    EXPECT_EQ(written, out.size() - 1) << c.name;
    EXPECT_EQ(RunsText(std::vector<uint8_t>(out.begin() + 1, out.end())), c.runs) << c.name;
  }
}

TEST(AseqEncoderTest, RandomRowsDecodeToThemselves) {
  // A fixed seed repeats the same rows from run to run, so the round number in a failure is enough
  // to find the row again.
  std::mt19937 random(15);
  for (int round = 0; round < 300; ++round) {
    const IndexPicture picture = RandomPicture(random, 700, 1);
    std::vector<uint8_t> runs;
    EncodeSpriteRow(runs, picture.pixels, picture.transparent);
    for (size_t at = 0; at < runs.size();) {
      const uint8_t kind = runs[at];
      // The count sits in a different byte for each kind: after the kind for a skip, after the
      // colour for a fill, and in the kind byte itself for a literal.
      const size_t count_at = kind == kSkipRun ? at + 1 : kind == kFillRun ? at + 2 : at;
      ASSERT_GE(runs[count_at], 1) << "round " << round;
      ASSERT_LE(runs[count_at], kMaxRunPixels) << "round " << round;
      at += kind == kSkipRun ? 2 : kind == kFillRun ? 3 : size_t{1} + kind;
    }
    const std::optional<ZQSpriteFrame> frame = ZQSpriteFrame::FromRuns(picture.width, 1, runs);
    ASSERT_TRUE(frame) << "round " << round;
    std::vector<int16_t> expected;
    // Decoded rows use int16_t so that -1 can stand for a skipped pixel beside all 256 colours.
    // With a transparent index of -1 the comparison matches no pixel, and the whole row is
    // expected as colours.
    for (uint8_t p : picture.pixels) expected.push_back(p == picture.transparent ? -1 : p);
    EXPECT_EQ(frame->DecodeRow(0), expected) << "round " << round;
  }
}

TEST(AseqEncoderTest, OnePixelPicturesAreSixtyBytes) {
  // The head is 58 bytes: 10 of header, 4 of offset, 4 of position, 2 of entry count, four entries
  // of 8 and a frame header of 6. The one run adds 2, which makes 60. Codes are 16-bit
  // little-endian, so FC FF is -4, FE FF is -2 and FF FF is -1. The frame offset counts from the
  // end of the sequences, so it is 0.
  const std::vector<uint8_t> head{1, 0, 1, 0, 8,    0,    0, 0, 0, 0,  // counts, rate, byte order
                                  0, 0, 0, 0,                          // frame offset
                                  0, 0, 0, 0,                          // position
                                  4, 0,                                // entries
                                  0, 0, 0, 0, 0xFC, 0xFF, 0, 0,        // hold
                                  0, 0, 0, 0, 0,    0,    0, 0,        // frame 0
                                  0, 0, 0, 0, 0xFE, 0xFF, 0, 0,        // loop
                                  0, 0, 0, 0, 0xFF, 0xFF, 0, 0,        // end
                                  0, 0, 1, 0, 1,    0};                // frame header
  const uint8_t pixel = 7;
  // The same pixel 7 becomes a skip of one when 7 is the transparent index, and a literal of one
  // when there is none.
  EXPECT_EQ(EncodeSpritePicture(&pixel, 1, 1, 1, 7), Join(head, {0, 1}));
  EXPECT_EQ(EncodeSpritePicture(&pixel, 1, 1, 1, -1), Join(head, {1, 7}));
}

TEST(AseqEncoderTest, CanvasRectanglesAreCutToTheCanvas) {
  ZQMemCanvas canvas(4, 3, 8);
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(canvas.LockBits(bits, pitch));
  for (int y = 0; y < 3; ++y) {
    // Each value tells where it came from: row 1, column 2 holds 12, which the dump shows as 0c.
    // Rows are stepped by the pitch, which may be larger than the width.
    for (int x = 0; x < 4; ++x) bits[y * pitch + x] = static_cast<uint8_t>(10 * y + x);
  }
  canvas.UnlockBits();

  // The frame part of the dump of the picture.
  const auto picture_of = [&](const ZQRect& rect) -> std::string {
    // A rectangle with nothing to encode and a resource that fails to parse both come out as
    // "refused".
    const std::optional<ZQAseq> aseq = ParseAseq(EncodeSpriteFrame(canvas, rect, -1));
    if (!aseq) return "refused";
    const std::string dump = DumpAseq(*aseq, false);
    return dump.substr(dump.find("frame 0"));
  };
  EXPECT_EQ(picture_of(ZQRect::kEmpty),
            "frame 0 width 4 height 3\nrow 00 01 02 03\nrow 0a 0b 0c 0d\nrow 14 15 16 17\n");
  // Right and bottom are exclusive: cut to the 4 x 3 canvas, this leaves columns 2 to 3 of rows 1
  // to 2, which hold 12, 13, 22 and 23.
  EXPECT_EQ(picture_of(ZQRect(2, 1, 100, 100)), "frame 0 width 2 height 2\nrow 0c 0d\nrow 16 17\n");
  EXPECT_EQ(picture_of(ZQRect(-5, -5, 1, 1)), "frame 0 width 1 height 1\nrow 00\n");
  // This one lies wholly to the right of the canvas. The next two have no width and a right edge
  // left of the left edge; unlike kEmpty, which asks for the whole canvas, they are refused.
  EXPECT_EQ(picture_of(ZQRect(5, 0, 9, 3)), "refused");
  EXPECT_EQ(picture_of(ZQRect(1, 1, 1, 3)), "refused");
  EXPECT_EQ(picture_of(ZQRect(3, 2, 1, 1)), "refused");
  // A 32-bit canvas holds no palette indices, so nothing is encoded.
  ZQMemCanvas deep(4, 3, 32);
  EXPECT_TRUE(EncodeSpriteFrame(deep, ZQRect::kEmpty, -1).empty());
}

TEST(AseqPositionTest, TwelveBitCoordinatesDecodeSigned) {
  // This is not two's complement. Values up to 2048 stand for themselves, and above that the
  // coordinate is 2048 - bits: 2049 gives -1 and 4095 gives -2047.
  const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {2047, 2047}, {2048, 2048}, {2049, -1}, {4095, -2047}};
  for (const auto& [bits, value] : cases) {
    EXPECT_EQ(DecodeAseqCoordinate(bits), value) << bits;
    EXPECT_EQ(EncodeAseqCoordinate(value), bits) << value;
  }
  // The range is lopsided, -2047 to 2048, so one step beyond either end has no encoding.
  EXPECT_FALSE(EncodeAseqCoordinate(-2048));
  EXPECT_FALSE(EncodeAseqCoordinate(2049));
}

// A resource put together field by field, so that every field can be spoilt.
struct RawAseq {
  struct Frame {
    int16_t width, height;
    std::vector<uint8_t> runs;
  };
  struct Sequence {
    // Written as it stands, apart from the real number of entries, so that a case can make the two
    // disagree. The sequence and frame counts below work the same way.
    int16_t count;
    std::vector<ZQAseqEntry> entries;
  };
  bool big_endian = false;
  int16_t sequence_count = 2;
  int16_t frame_count = 2;
  uint8_t fps = 10;
  // x 4095 (-2047), y 258, z 7; the second record is never read.
  std::vector<uint8_t> positions{0xFF, 0x02, 0x1F, 7, 1, 2, 3, 4};
  // Between them the entries cover a negative coordinate, both frames, a hold, and an entry after
  // the end, which the dump is expected to keep.
  std::vector<Sequence> sequences{{3, {{0, 0, 0, 100}, {5, -3, 1, 50}, {0, 0, -1, 0}}},
                                  {3, {{0, 0, -4, 0}, {0, 0, -1, 0}, {9, 9, 9, 9}}}};
  // Stored in this order: frame 1 first, frame 0 after it.
  std::vector<Frame> stored{{2, 1, {255, 4, 2}}, {3, 2, {0, 1, 2, 5, 6, 3, 1, 2, 3}}};
  // Counted from the first stored frame. Frame 1 takes 6 bytes of header and 3 of runs, so frame 0
  // starts at 9.
  std::vector<uint32_t> offsets{9, 0};

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    // Puts out the low bytes of a value in the chosen order. Signed fields are first cast to 16
    // bits, so -1 goes out as FF FF.
    const auto field = [&](uint32_t value, int bytes) {
      big_endian ? host::AppendBe(out, value, bytes) : host::AppendLe(out, value, bytes);
    };
    field(static_cast<uint16_t>(sequence_count), 2);
    field(static_cast<uint16_t>(frame_count), 2);
    out.insert(out.end(), {fps, static_cast<uint8_t>(big_endian), 0, 0, 0, 0});
    for (uint32_t offset : offsets) field(offset, 4);
    // Positions are bytes and do not depend on the byte order. The third byte holds the high
    // digits of both coordinates: FF 02 1F gives x FFF, which is 4095, and y 102, which is 258.
    out.insert(out.end(), positions.begin(), positions.end());
    for (const Sequence& s : sequences) {
      field(static_cast<uint16_t>(s.count), 2);
      for (const ZQAseqEntry& e : s.entries) {
        for (int16_t value : {e.x, e.y, e.code, e.param}) field(static_cast<uint16_t>(value), 2);
      }
    }
    for (const Frame& f : stored) {
      field(0, 2);
      field(static_cast<uint16_t>(f.width), 2);
      field(static_cast<uint16_t>(f.height), 2);
      out.insert(out.end(), f.runs.begin(), f.runs.end());
    }
    return out;
  }
};

// The first dump line, with the counts and the byte order, is left out because it differs between
// the two orders. A skipled pixel is shown as "..".
constexpr char kRawDump[] =
    "position -2047 258 7\n"
    "sequence 0 entries 3\n"
    "entry 0 0 0 100\n"
    "entry 5 -3 1 50\n"
    "entry 0 0 -1 0\n"
    "sequence 1 entries 3\n"
    "entry 0 0 -4 0\n"
    "entry 0 0 -1 0\n"
    "entry 9 9 9 9\n"
    "frame 0 width 3 height 2\n"
    "row .. 05 06\n"
    "row 01 02 03\n"
    "frame 1 width 2 height 1\n"
    "row 04 04\n";

TEST(AseqReaderTest, BothByteOrdersReadAlikeWithoutChangingTheBytes) {
  for (const bool big_endian : {false, true}) {
    RawAseq raw;
    raw.big_endian = big_endian;
    const std::vector<uint8_t> bytes = raw.Bytes();
    // A copy for the comparison below: a reader that swapped fields in place would pass the first
    // parse and spoil the second.
    const std::vector<uint8_t> before = bytes;
    std::string error;
    const std::optional<ZQAseq> aseq = ParseAseq(bytes, &error);
    ASSERT_TRUE(aseq) << error;
    EXPECT_EQ(DumpAseq(*aseq, IsBigEndianAseq(bytes)),
              std::string("sequences 2 frames 2 fps 10 order ") + (big_endian ? "big" : "little") + "\n" + kRawDump);
    // Read again: the same, since reading swapped nothing in place.
    EXPECT_EQ(bytes, before);
    EXPECT_EQ(ParseAseq(bytes), aseq);
    // Written back little-endian, it has the flag byte 0 and reads the same again.
    const std::vector<uint8_t> little = WriteAseq(*aseq);
    // Byte 5 of the header is the byte order flag: 0 for little-endian, 1 for big-endian.
    EXPECT_EQ(little[5], 0);
    EXPECT_EQ(ParseAseq(little), aseq);
  }
}

TEST(AseqReaderTest, TheFirstFrameIsFoundPastEverySequenceAtItsOwnOffset) {
  for (const bool big_endian : {false, true}) {
    RawAseq raw;
    raw.big_endian = big_endian;
    const std::vector<uint8_t> bytes = raw.Bytes();
    // Sequences vary in length, so each must be walked to reach the frames: 10 of header, 8 of
    // offsets, 8 of positions and two sequences of 26 bytes end at 78, and frame 0 lies 9 further
    // on, at 87.
    const std::optional<ZQSpriteFrame> first = FindFirstFrame(bytes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 3);
    EXPECT_EQ(first->DecodeRow(1), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(bytes, raw.Bytes());
  }
  RawAseq none;
  // The offset table is emptied along with the count, so the positions and sequences still start
  // where the reader looks for them.
  none.frame_count = 0;
  none.offsets.clear();
  std::string error;
  EXPECT_FALSE(FindFirstFrame(none.Bytes(), &error));
  EXPECT_EQ(error, "it has no frames");
}

TEST(AseqReaderTest, UnsoundResourcesAreRefusedWithTheReason) {
  struct Case {
    const char* reason;
    void (*spoil)(RawAseq&);
  };
  // Each case breaks one thing in an otherwise sound resource, so the reason has to name exactly
  // that. The frames take 24 bytes in all: offset 1000 is outside them, while offset 20 is inside
  // but leaves 4 bytes for a 6-byte header. A fill count of 3 overruns the width 2 of frame 1, and
  // height 3 asks frame 0 for a row that has no bytes.
  const Case cases[] = {
      {"its sequence count is 0", [](RawAseq& r) { r.sequence_count = 0; }},
      {"its frame count is -1", [](RawAseq& r) { r.frame_count = -1; }},
      {"its frame offset table runs past the end", [](RawAseq& r) { r.frame_count = 30000; }},
      {"its position records run past the end", [](RawAseq& r) { r.sequence_count = 3000; }},
      {"sequence 0 has 0 entries", [](RawAseq& r) { r.sequences[0].count = 0; }},
      {"sequence 1 runs past the end", [](RawAseq& r) { r.sequences[1].count = 200; }},
      {"sequence 0 has no end entry", [](RawAseq& r) { r.sequences[0].entries[2].code = kAseqLoop; }},
      {"sequence 1 has no end entry",
       [](RawAseq& r) {
         // Count and entries shrink together, leaving only the hold. The frames still follow
         // directly, so the missing end entry is the sole fault.
         r.sequences[1].count = 1;
         r.sequences[1].entries.resize(1);
       }},
      {"frame 1 lies outside the data", [](RawAseq& r) { r.offsets[1] = 1000; }},
      {"frame 0: its header lies outside the data", [](RawAseq& r) { r.offsets[0] = 20; }},
      {"frame 0: its size -1 x 2 is not from 0 to 8192 a side", [](RawAseq& r) { r.stored[1].width = -1; }},
      {"frame 0: its size 3 x 9000 is not from 0 to 8192 a side", [](RawAseq& r) { r.stored[1].height = 9000; }},
      {"frame 1: row 0 covers more than the frame's width", [](RawAseq& r) { r.stored[0].runs[2] = 3; }},
      {"frame 0: row 1 runs past the end of the data", [](RawAseq& r) { r.stored[1].runs.pop_back(); }},
      {"frame 0: row 2 runs past the end of the data", [](RawAseq& r) { r.stored[1].height = 3; }},
  };
  for (const Case& c : cases) {
    RawAseq raw;
    c.spoil(raw);
    std::string error;
    EXPECT_FALSE(ParseAseq(raw.Bytes(), &error)) << c.reason;
    EXPECT_EQ(error, c.reason);
  }
  std::string error;
  // Nine zero bytes are one short of the header, and this is reported before the zero counts in
  // them.
  EXPECT_FALSE(ParseAseq(std::vector<uint8_t>(9, 0), &error));
  EXPECT_EQ(error, "it is shorter than its 10-byte header");
}

// Declared here because the next test already needs it.
void UseEverything(const ZQAseq& aseq);

// Only what the entries show must be sound: a frame that no entry shows may
// be anything (the table entry then has no frame), a frame may have a side of
// 0, and table entries at one offset share one frame.
TEST(AseqReaderTest, OnlyTheFramesEntriesShowMustBeSound) {
  struct Case {
    const char* frames_dump;
    void (*change)(RawAseq&);
  };
  // Frame 2 is named by no entry. It first points outside the data, then to offset 24, just past
  // the two sound frames, where a literal of three pixels has no pixels after it. Both leave the
  // table entry without a frame. Offset 9 is where frame 0 starts, so the third case shares that
  // frame.
  const Case cases[] = {
      {"frame 2 none\n",
       [](RawAseq& r) {
         r.frame_count = 3;
         r.offsets.push_back(1000);
       }},
      {"frame 2 none\n",
       [](RawAseq& r) {
         r.frame_count = 3;
         r.offsets.push_back(24);
         r.stored.push_back({2, 1, {3}});
       }},
      {"frame 2 as frame 0\n",
       [](RawAseq& r) {
         r.frame_count = 3;
         r.offsets.push_back(9);
       }},
  };
  // The two sound frames must dump exactly as before, with only the line for frame 2 added after
  // them.
  const std::string frames_of_raw = std::string(kRawDump).substr(std::string(kRawDump).find("frame 0"));
  for (const Case& c : cases) {
    RawAseq raw;
    c.change(raw);
    std::string error;
    const std::optional<ZQAseq> aseq = ParseAseq(raw.Bytes(), &error);
    ASSERT_TRUE(aseq) << c.frames_dump << error;
    const std::string dump = DumpAseq(*aseq, false);
    EXPECT_EQ(dump.substr(dump.find("frame 0")), frames_of_raw + c.frames_dump);
    UseEverything(*aseq);
  }
  RawAseq empty;
  // A row of width 0 takes no run bytes at all, so the runs are cleared with it.
  empty.stored[1].width = 0;
  empty.stored[1].runs.clear();
  empty.offsets[0] = 9;
  const std::optional<ZQAseq> aseq = ParseAseq(empty.Bytes());
  ASSERT_TRUE(aseq);
  EXPECT_EQ(aseq->Frame(0)->Width(), 0);
  UseEverything(*aseq);
}

// Rows of skip runs only, for frames whose size is what matters.
RawAseq::Frame SkipFrame(int16_t width, int16_t height) {
  RawAseq::Frame frame{width, height, {}};
  for (int16_t r = 0; r < height; ++r) {
    // A row 8192 wide becomes 32 skips of 250 and one of 192, which is 66 bytes; a width of 0 adds
    // none.
    for (int left = width; left > 0; left -= kMaxRunPixels) {
      frame.runs.insert(frame.runs.end(), {kSkipRun, static_cast<uint8_t>(std::min(left, kMaxRunPixels))});
    }
  }
  return frame;
}

TEST(AseqReaderTest, AFrameNamedManyTimesIsDecodedOnceAndDecodedSizeIsBounded) {
  // The largest frame, named by a full table: read once, shared by every entry.
  RawAseq many;
  // The largest count a signed 16-bit field can hold. All offsets are 0, so the whole table names
  // the single stored frame.
  many.frame_count = 32767;
  many.stored = {SkipFrame(kMaxFrameSide, 1000)};
  many.offsets.assign(32767, 0);
  std::string error;
  const std::optional<ZQAseq> aseq = ParseAseq(many.Bytes(), &error);
  ASSERT_TRUE(aseq) << error;
  EXPECT_EQ(aseq->FrameCount(), 32767);
  EXPECT_EQ(aseq->FrameSlot(32766), 0);
  // Compares pointers: the first and last table entries must have the very same frame, not equal
  // copies.
  EXPECT_EQ(aseq->Frame(32766), aseq->Frame(0));
  // Written back, the frame is stored once.
  EXPECT_LT(WriteAseq(*aseq).size(), many.Bytes().size() / 2 + 200000);

  // Nine distinct frames of that size are more than a reading decodes.
  RawAseq large;
  // Nine frames of 8192 x 1000 are 73,728,000 pixels, over the limit of 67,108,864. Eight, with
  // their run bytes, would come to 66,064,000 and still fit.
  large.frame_count = 9;
  large.offsets.clear();
  large.stored.clear();
  for (uint32_t j = 0, at = 0; j < 9; ++j) {
    large.stored.push_back(SkipFrame(kMaxFrameSide, 1000));
    // Every frame gets an offset of its own; equal offsets would share one frame and count only
    // once.
    large.offsets.push_back(at);
    at += static_cast<uint32_t>(6 + large.stored.back().runs.size());
  }
  EXPECT_FALSE(ParseAseq(large.Bytes(), &error));
  EXPECT_EQ(error, "its frames decode to more than 67108864 pixels and run bytes");
}

// Whatever a loaded resource holds, reading, drawing and hit-testing it stay inside its data.
void UseEverything(const ZQAseq& aseq) {
  // Static because this runs for thousands of parsed resources; what is drawn on the canvases is
  // not looked at.
  static ZQMemCanvas canvas8(64, 48, 8), canvas32(64, 48, 32);
  const ZQRemapTableRef colors = ZQColorRemapTable::Create(1, ZQPalette{});
  for (int32_t j = 0; j < aseq.FrameCount(); ++j) {
    // A table entry whose frame could not be read has none, and there is nothing to draw.
    if (!aseq.Frame(j)) continue;
    for (int32_t direction = 0; direction < 8; ++direction) {
      // The positions hang over the canvas edges on purpose, so that clipping has work to do in
      // all eight directions.
      BlitSprite(-3, 2, *aseq.Frame(j), canvas8, direction);
      BlitSpriteClipped(5, -4, *aseq.Frame(j), canvas32, ZQRect(1, 1, 40, 30), direction, {nullptr, colors.Get()});
      SpriteHitTest(*aseq.Frame(j), 0, 0, direction, 2, 3);
    }
  }
  // Parsing what was written must give an equal animation, including table entries that have no
  // frame.
  EXPECT_EQ(ParseAseq(WriteAseq(aseq, true)), aseq);
  DumpAseq(aseq, false);
}

TEST(AseqReaderTest, PrefixesAndCorruptionsAreRefusedOrReadSoundly) {
  std::mt19937 random(2024);
  for (int round = 0; round < 4; ++round) {
    // Odd rounds are written big-endian, so both byte orders are cut and corrupted.
    const std::vector<uint8_t> bytes = WriteAseq(RandomAseq(random), round % 2);
    // A prefix that cuts only into frames no entry shows reads without them.
    for (size_t length = 0; length < bytes.size(); ++length) {
      if (const std::optional<ZQAseq> aseq = ParseAseq(std::span<const uint8_t>(bytes).first(length))) {
        UseEverything(*aseq);
        for (int32_t n = 0; n < aseq->SequenceCount(); ++n) {
          for (const ZQAseqEntry& e : aseq->Entries(n)) {
            // Negative codes are commands and name no frame, and a code past the table has no
            // frame to check.
            if (e.code >= 0 && e.code < aseq->FrameCount()) {
              ASSERT_TRUE(aseq->Frame(e.code)) << "prefix of " << length;
            }
          }
        }
      }
    }
    for (int corruption = 0; corruption < 1000; ++corruption) {
      std::vector<uint8_t> spoilt = bytes;
      // One to four bytes get random values. A byte may happen to get its old value back, so a
      // spoilt copy can still be sound.
      for (int flips = std::uniform_int_distribution<int>(1, 4)(random); flips > 0; --flips) {
        spoilt[std::uniform_int_distribution<size_t>(0, spoilt.size() - 1)(random)] =
            static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
      }
      // Either answer is accepted here; what counts is that a resource which does parse can be
      // used throughout.
      if (const std::optional<ZQAseq> aseq = ParseAseq(spoilt)) UseEverything(*aseq);
    }
  }
}

TEST(AseqWriterTest, AnimationsSurviveWritingInBothOrders) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    const ZQAseq aseq = RandomAseq(random);
    const std::vector<uint8_t> little = WriteAseq(aseq), big = WriteAseq(aseq, true);
    EXPECT_EQ(big[5], 1);
    EXPECT_EQ(ParseAseq(little), aseq);
    EXPECT_EQ(ParseAseq(big), aseq);
    // Writing depends only on the content, not on the order it was read from, so a trip through
    // big-endian gives back the same bytes.
    EXPECT_EQ(WriteAseq(*ParseAseq(big)), little);
  }
}

// Sequences of an animation as "code,code,...|code,..." for the editing cases.
std::string Codes(const ZQAseq& aseq) {
  std::string text;
  for (int32_t n = 0; n < aseq.SequenceCount(); ++n) {
    if (n > 0) text += "|";
    for (size_t i = 0; i < aseq.Entries(n).size(); ++i)
      text += (i > 0 ? "," : "") + std::to_string(aseq.Entries(n)[i].code);
  }
  return text;
}

ZQAseq EditFixture() {
  std::vector<ZQSpriteFrame> frames;
  // The row has one run of each kind: a skip of one, a fill of two fives and a literal 6, which
  // decodes to -1, 5, 5, 6.
  frames.push_back(*ZQSpriteFrame::FromRuns(4, 1, std::vector<uint8_t>{0, 1, 255, 5, 2, 1, 6}));
  return *ZQAseq::Compose(10, {}, {{{0, 0, kAseqHold, 0}, {0, 0, 0, 0}, {0, 0, kAseqLoop, 0}, {0, 0, kAseqEnd, 0}}},
                          std::move(frames));
}

TEST(AseqEditingTest, EditsKeepEverySequenceEnded) {
  ZQAseq aseq = EditFixture();
  // The play length counts the entries before the end: hold, frame 0 and loop.
  EXPECT_EQ(aseq.PlayLength(0), 3);
  EXPECT_FALSE(aseq.SetEntry(0, 3, {0, 0, 0, 0}));  // the end entry stays
  // From -4,0,-2,-1 this gives -4,0,0,-1. The insertion makes it -4,0,0,-101,-1, and deleting
  // entry 0 leaves 0,0,-101,-1. Index 5 is refused because it would put an entry after the end.
  EXPECT_TRUE(aseq.SetEntry(0, 2, {0, 0, 0, 0}));
  EXPECT_TRUE(aseq.InsertEntry(0, 3, {0, 0, kAseqSoundCue, 7}));  // before the end
  EXPECT_FALSE(aseq.InsertEntry(0, 5, {}));
  EXPECT_TRUE(aseq.DeleteEntry(0, 0));
  EXPECT_FALSE(aseq.DeleteEntry(0, 3));
  EXPECT_EQ(Codes(aseq), "0,0,-101,-1");

  const ZQAseqEntry after_end[] = {{0, 0, 1, 0}, {1, 1, kAseqEnd, 5}, {0, 0, 2, 0}};
  // The result is the new number of sequences. Entries after the first end are dropped, while a
  // list without an end, even an empty one, gets one added.
  EXPECT_EQ(aseq.AddSequence(after_end), 2);
  EXPECT_EQ(aseq.AddSequence(std::span<const ZQAseqEntry>(after_end).first(1)), 3);
  EXPECT_EQ(aseq.AddSequence({}), 4);
  EXPECT_EQ(Codes(aseq), "0,0,-101,-1|1,-1|1,-1|-1");
  // A given end entry keeps its own position and param; it is not replaced by a blank one.
  EXPECT_EQ(aseq.Entries(1)[1], (ZQAseqEntry{1, 1, kAseqEnd, 5}));

  // With four sequences the last index is 3. The deletions then shift later sequences down, which
  // is why index 0 can be deleted twice.
  EXPECT_FALSE(aseq.DeleteSequence(4));
  EXPECT_TRUE(aseq.DeleteSequence(1));
  EXPECT_TRUE(aseq.DeleteSequence(0));
  EXPECT_TRUE(aseq.DeleteSequence(0));
  EXPECT_FALSE(aseq.DeleteSequence(0));  // never the only one
  EXPECT_EQ(Codes(aseq), "-1");
  EXPECT_EQ(ParseAseq(WriteAseq(aseq)), aseq);
}

TEST(AseqEditingTest, ColoursAreReplacedByTheFirstMatchingPairAndSkipsStay) {
  ZQAseq aseq = EditFixture();
  // For 5 the first pair wins and gives 9. The 6 becomes 0 and is not turned on into 3 by the pair
  // for 0, since a pixel is replaced once. The skipped pixel matches no pair, and the new 0 stays
  // a visible colour.
  const std::pair<uint8_t, uint8_t> pairs[] = {{5, 9}, {5, 7}, {0, 3}, {6, 0}};
  // The fixture has only frame 0, so index 1 is refused and nothing changes.
  EXPECT_FALSE(aseq.ReplaceColors(1, pairs));
  EXPECT_TRUE(aseq.ReplaceColors(ZQAseq::kAllFrames, pairs));
  EXPECT_EQ(aseq.Frame(0)->DecodeRow(0), (std::vector<int16_t>{-1, 9, 9, 0}));
}

TEST(AseqEditingTest, CopiesShareUntilOneOfThemEdits) {
  ZQAseqRef first(EditFixture());
  const ZQAseqRef second = first;
  EXPECT_TRUE(first.IsShared());
  // Equal addresses show that the copy refers to the same animation and duplicated nothing.
  EXPECT_EQ(&*first, &*second);

  // Edit gives first an animation of its own before the change, so second keeps its four entries.
  first.Edit().InsertEntry(0, 0, {0, 0, kAseqSoundCue, 3});
  EXPECT_FALSE(first.IsShared());
  EXPECT_EQ(Codes(*first), "-101,-4,0,-2,-1");
  EXPECT_EQ(Codes(*second), "-4,0,-2,-1");
  // The frames stay shared until colours change in them.
  EXPECT_EQ(first->Frame(0), second->Frame(0));
  const std::pair<uint8_t, uint8_t> pair[] = {{5, 9}};
  first.Edit().ReplaceColors(0, pair);
  // The changed frame is now a separate one, and the rows below confirm that second still has its
  // fives.
  EXPECT_NE(first->Frame(0), second->Frame(0));
  EXPECT_EQ(second->Frame(0)->DecodeRow(0), (std::vector<int16_t>{-1, 5, 5, 6}));
  EXPECT_EQ(first->Frame(0)->DecodeRow(0), (std::vector<int16_t>{-1, 9, 9, 6}));
}

}  // namespace
