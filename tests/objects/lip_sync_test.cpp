// Lip-sync tables read into part sequences, and the words that say a number.
#include "game/objects/lip_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/objects/character.h"
#include "host/byte_order.h"

namespace {

// A table of the words given, each record's frame followed by 4 unused bytes.
std::vector<uint8_t> Table(uint16_t declared, const std::vector<int16_t>& frames, bool big_endian = false) {
  std::vector<uint8_t> out;
  // The reader gets the bytes alone, with no flag for their order, so the same table written both
  // ways must parse to the same frames.
  auto word = [&](uint32_t value) {
    if (big_endian) {
      host::AppendBe(out, value & 0xFFFF, 2);
    } else {
      host::AppendLe16(out, value & 0xFFFF);
    }
  };
  // A header of three words comes first, the third being the record count; it is passed in apart
  // from the records so that a case can declare more or fewer than follow.
  word(2);
  word(0);
  word(declared);
  for (int16_t frame : frames) {
    // The cast keeps the bits of a negative frame: -3 goes out as 0xFFFD.
    word(static_cast<uint16_t>(frame));
    word(0);
    word(0);
  }
  return out;
}

// The codes of a sequence: "hold", "loop", "end" and frame numbers with their x offset.
std::string Render(const std::vector<ZQAseqEntry>& entries) {
  std::string text;
  for (const ZQAseqEntry& entry : entries) {
    if (!text.empty()) text += ' ';
    if (entry.code == kAseqHold) {
      text += "hold";
    } else if (entry.code == kAseqLoop) {
      text += "loop";
    } else if (entry.code == kAseqEnd) {
      text += "end";
    } else {
      // The "!" marks a nonzero param. No expected text holds one, so a built frame with a param
      // fails its case.
      text += std::to_string(entry.code) + "@" + std::to_string(entry.x) + (entry.param ? "!" : "");
    }
  }
  return text;
}

// A part of five frames whose sequence shows each once after a hold; frame n lies at x = 10 n.
const std::vector<ZQAseqEntry> kPart{{0, 0, kAseqHold, 0}, {0, 0, 0, 50},  {10, 0, 1, 50},      {20, 0, 2, 50},
                                     {30, 0, 3, 50},       {40, 0, 4, 50}, {0, 0, kAseqLoop, 0}};

// The settle value indexes the part directly, while a record's frame n picks entry n + 1, past the
// leading hold: settle 3 shows frame 2, record 3 shows frame 3.
struct LipCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<ZQAseqEntry> part;
  int32_t settle;
  bool settle_entry;
  const char* expected;
};

// In the first case the records are 3, 1, 2, 4, 0. The first gives entry 1 whatever it says, the
// last gives nothing, and 1, 2, 4 between them give 1@10 2@20 4@40. With settle_entry set, the
// settle entry is added after these.
TEST(LipSyncTest, TablesBecomePartSequences) {
  // Holds the hold and frames 0 and 1, so frame 4 is valid for an animation of five frames but its
  // entry 5 is not there.
  const std::vector<ZQAseqEntry> short_part(kPart.begin(), kPart.begin() + 3);
  const LipCase cases[] = {
      {"five records give four entries, the first always entry 1", Table(5, {3, 1, 2, 4, 0}), kPart, 2, false,
       "hold 0@0 1@10 2@20 4@40 loop end"},
      {"frames outside the animation show entry 1", Table(4, {0, 5, -3, 0}), kPart, 1, false,
       "hold 0@0 0@0 0@0 loop end"},
      {"big-endian", Table(5, {3, 1, 2, 4, 0}, true), kPart, 2, false, "hold 0@0 1@10 2@20 4@40 loop end"},
      {"the settle entry ends a number's word", Table(3, {1, 3, 0}), kPart, 3, true, "hold 0@0 3@30 2@20 loop end"},
      {"one record is used", Table(1, {4}), kPart, 1, false, "hold 0@0 loop end"},
      {"no record: the settle entry alone", Table(0, {}), kPart, 4, false, "hold 3@30 loop end"},
      {"a count past the records is cut to them", Table(40, {1, 2, 3}), kPart, 1, false, "hold 0@0 2@20 loop end"},
      {"a negative count holds no record", Table(0xFFFF, {1, 2, 3}), kPart, 1, false, "hold 0@0 loop end"},
      {"too short for a header", {2, 0, 0}, kPart, 2, false, "hold 1@10 loop end"},
      {"entries past the sequence show entry 1", Table(4, {0, 1, 4, 0}), short_part, 4, true,
       "hold 0@0 1@10 0@0 0@0 loop end"},
  };
  for (const LipCase& c : cases) {
    const auto frames = ParseLipTable(c.bytes);
    EXPECT_EQ(Render(BuildLipSequence(frames, c.part, 5, c.settle, c.settle_entry)), c.expected) << c.name;
  }
}

// Offsets from the number base, as the cases show: 0 to 9 stand for themselves, 12 is 11, 15 is
// 14, 19 is 18, 10 is 19, 30 is 21, 100 is 28 and 200 is 29. So 1234 loses its thousand and
// becomes 129, 121, 104. An "x" or a space gives no word.
TEST(LipSyncTest, NumbersBecomeWords) {
  // Number words from 100, operator words from 200.
  const std::pair<const char*, std::vector<int32_t>> cases[] = {
      {"12+7=19", {111, 200, 107, 204, 118}},
      {"105", {128, 105}},
      {"0", {100}},
      {"1234", {129, 121, 104}},
      {"015", {114}},
      {"", {}},
      {"10", {119}},
      {"110", {128, 119}},
      {"00", {}},
      {"7-", {107, 201}},
      {"3 x 4 # 9", {103, 104, 205, 109}},
  };
  for (const auto& [text, ids] : cases) EXPECT_EQ(NumberToSoundIds(text, 100, 200), ids) << '"' << text << '"';
}

// With both bases 0 the two ranges overlap: the digit 2 and the operator "*" each give 2.
TEST(LipSyncTest, BasesStartAtZero) { EXPECT_EQ(NumberToSoundIds("2*", 0, 0), (std::vector<int32_t>{2, 2})); }

}  // namespace
