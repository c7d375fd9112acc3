#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/wave_data.h"
#include "tests/support/wave_files.h"

namespace {

ZQWaveFormat Parse(const std::vector<uint8_t>& bytes) {
  return ParseWaveFormat(std::span<const uint8_t>(bytes.data(), std::min<size_t>(bytes.size(), 1024)),
                         static_cast<int32_t>(bytes.size()));
}

std::vector<uint8_t> Chunk(const char* tag, uint32_t size, size_t body) {
  std::vector<uint8_t> chunk(tag, tag + 4);
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(size >> (8 * i)));
  chunk.resize(chunk.size() + body, 0);
  return chunk;
}

void ExpectFormat(const ZQWaveFormat& format, int32_t offset, int32_t length, uint32_t rate) {
  EXPECT_EQ(format.data_offset, offset);
  EXPECT_EQ(format.data_length, length);
  EXPECT_EQ(format.rate, rate);
}

void ExpectRefused(const ZQWaveFormat& format) {
  EXPECT_EQ(format.data_length, 0);
  EXPECT_EQ(format.rate, 0u);
}

}  // namespace

TEST(WaveFormatTest, RiffChunksAreWalkedToTheFirstDataAfterFmt) {
  const std::vector<uint8_t> samples = SamplePattern(3000);
  ExpectFormat(Parse(RiffWave(samples, 22050)), 44, 3000, 22050);

  // A list chunk between "fmt " and "data" moves the samples on.
  const std::vector<uint8_t> list = Chunk("LIST", 10, 10);
  ExpectFormat(Parse(RiffWave(samples, 11025, list)), 44 + 18, 3000, 11025);

  // A "data" chunk before "fmt " does not count.
  std::vector<uint8_t> early = RiffWave(samples, 8000);
  const std::vector<uint8_t> stray = Chunk("data", 4, 4);
  early.insert(early.begin() + 12, stray.begin(), stray.end());
  ExpectFormat(Parse(early), 44 + 12, 3000, 8000);
}

TEST(WaveFormatTest, RiffWalkStaysInsideTheHeadAndTheStream) {
  const std::vector<uint8_t> samples = SamplePattern(2000);
  // The data chunk claims more than the file holds: cut to the file.
  std::vector<uint8_t> long_claim = RiffWave(samples, 22050);
  long_claim[40] = 0xFF;
  long_claim[41] = 0xFF;
  ExpectFormat(Parse(long_claim), 44, 2000, 22050);

  // A chunk size that would wrap a 32-bit offset back onto the chunk itself.
  const std::vector<uint8_t> wrapping = Chunk("LIST", 0xFFFFFFF8u, 0);
  ExpectRefused(Parse(RiffWave(samples, 22050, wrapping)));

  // The data chunk header beyond the first 1024 bytes.
  const std::vector<uint8_t> padding = Chunk("JUNK", 1000, 1000);
  ExpectRefused(Parse(RiffWave(samples, 22050, padding)));

  // Cut inside the "fmt " chunk, and cut before the data chunk header.
  const std::vector<uint8_t> whole = RiffWave(samples, 22050);
  ExpectRefused(Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + 26)));
  ExpectRefused(Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + 40)));
}

TEST(WaveFormatTest, SndResourcesOfBothFormatsAndHeaders) {
  const std::vector<uint8_t> samples = SamplePattern(700);
  struct Case {
    int format;
    SndHeader header;
    int32_t offset;
  };
  for (const Case& c : {Case{1, SndHeader::kStandard, 42}, Case{1, SndHeader::kExtended, 84},
                        Case{2, SndHeader::kStandard, 36}, Case{2, SndHeader::kExtended, 78}}) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " offset " << c.offset);
    const std::vector<uint8_t> resource = SndResource(c.format, c.header, samples, 11025);
    ASSERT_EQ(resource.size(), static_cast<size_t>(c.offset) + samples.size());
    ExpectFormat(Parse(resource), c.offset, 700, 11025);
    // Rates of 32768 and above are unsigned.
    ExpectFormat(Parse(SndResource(c.format, c.header, samples, 44100)), c.offset, 700, 44100);
    // Shorter than its header: refused; a length beyond the resource: cut.
    ExpectRefused(Parse(std::vector<uint8_t>(resource.begin(), resource.begin() + c.offset - 1)));
    ExpectFormat(Parse(std::vector<uint8_t>(resource.begin(), resource.begin() + c.offset + 10)), c.offset, 10, 11025);
  }
}

TEST(WaveFormatTest, AnythingElseIsEmpty) {
  for (const std::string& text : {std::string(""), std::string("R"), std::string("RIFF"), std::string("RIFF....WAVX"),
                                  std::string("\x00\x03 snd", 6), std::string(2000, 'x')}) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ExpectRefused(Parse(bytes));
  }
}
