#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/ne_reader.h"
#include "engine/platform/ne_table.h"
#include "host/files.h"
#include "tests/platform/rsc_fixture.h"

namespace {

using rsc::NEName;
using rsc::NEResource;

std::string Read(ZQIStream& stream) {
  std::string all;
  while (int32_t count = stream.ReadChunk()) all.append(reinterpret_cast<const char*>(stream.Data()), count);
  return all;
}

// Offsets in files written by the writer: the resource table follows the NE header at 0x80.
constexpr size_t kTableAt = 0xC0;
constexpr size_t kFirstRecordAt = kTableAt + 2 + 8;

}  // namespace

class NEReaderTest : public DataFolderTest {};

TEST_F(NEReaderTest, ShiftFourPlacesAndSizesResources) {
  const std::string path = WriteResourceFile("a.rsc", {Resource("ASEQ", 1, Pattern(400))}, {false, 4});
  EXPECT_EQ(ReadFile("a.rsc")[kTableAt], 4);
  // Point the resource at offset field 0x10, length field 3: file offset 256, 48 bytes.
  PatchWord("a.rsc", kFirstRecordAt, 0x10);
  PatchWord("a.rsc", kFirstRecordAt + 2, 3);
  const ZQNEResource found = FindNEResource(path, "ASEQ", 1);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.offset, 256u);
  EXPECT_EQ(found.length, 48);
  ZQIStreamDLL16 stream(1, "ASEQ", path, 0);
  EXPECT_EQ(stream.TotalSize(), 48);
  const std::vector<uint8_t> file = ReadFile("a.rsc");
  EXPECT_EQ(Read(stream), std::string(file.begin() + 256, file.begin() + 304));
}

TEST_F(NEReaderTest, ChoosesTheShiftThatFits) {
  // 2 MB of data cannot be addressed in 16-byte units.
  const std::string path = WriteResourceFile("big.rsc", {Resource("WAVE", 1, Pattern(2 << 20)), Resource("WAVE", 2, "x")});
  EXPECT_EQ(ReadFile("big.rsc")[kTableAt], 6);
  ZQIStreamDLL16 stream(2, "WAVE", path);
  EXPECT_EQ(stream.TotalSize(), 64);
  ASSERT_EQ(stream.ReadChunk(), 64);
  EXPECT_EQ(stream.Data()[0], 'x');
}

TEST_F(NEReaderTest, ListsNumberedAndNamedTypesAndIds) {
  std::vector<NEResource> resources = {
      Resource("ASEQ", 3, "aseq 3"),
      Resource("BITMAP", 9, "bitmap"),
      {NEName::Number(0x20), NEName::Number(4), BytesOf("no standard name")},
      {NEName::Text("TEXT"), NEName::Text("INTRO"), BytesOf("named id")},
      Resource("TEXT", 2, "text 2"),
      Resource("ASEQ", 1, "aseq 1"),
  };
  const std::string path = WriteResourceFile("a.rsc", resources);
  EXPECT_EQ(ListNETypes(path), (std::vector<std::string>{"ASEQ", "BITMAP", "TEXT"}));
  EXPECT_EQ(ListNEIds(path, "ASEQ"), (std::vector<int16_t>{3, 1}));
  EXPECT_EQ(ListNEIds(path, "TEXT"), (std::vector<int16_t>{2}));
  EXPECT_EQ(ListNEIds(path, "BITMAP"), (std::vector<int16_t>{9}));
  EXPECT_TRUE(FindNEResource(path, "BITMAP", 9).found);
  EXPECT_FALSE(FindNEResource(path, "ASEQ", 2).found);
  EXPECT_FALSE(FindNEResource(path, "WAVE", 3).found);
  EXPECT_TRUE(IsNEResourceFile(path));
}

TEST_F(NEReaderTest, StandardNamesLookForNumbersAndStoredNamesMatchAsPrefixes) {
  const std::string path =
      WriteResourceFile("a.rsc", {Resource("ICON", 1, "icon"), {NEName::Text("ASEQ"), NEName::Number(1), BytesOf("a")}});
  EXPECT_TRUE(FindNEResource(path, "ICON", 1).found);  // type 14
  EXPECT_FALSE(FindNEResource(path, "icon", 1).found);  // a name of its own
  EXPECT_TRUE(FindNEResource(path, "ASEQ", 1).found);
  EXPECT_TRUE(FindNEResource(path, "ASEQ2", 1).found);
  EXPECT_FALSE(FindNEResource(path, "ASE", 1).found);
  EXPECT_EQ(ListNEIds(path, "ASEQX"), (std::vector<int16_t>{1}));
}

TEST_F(NEReaderTest, IdsMatchWithBitFifteenCleared) {
  const std::string path = WriteResourceFile("a.rsc", {Resource("WAVE", 5, "numbered"), Resource("WAVE", 6, "six")});
  PatchWord("a.rsc", kFirstRecordAt + 6, 0x0005);  // now a name offset, not a number
  EXPECT_TRUE(FindNEResource(path, "WAVE", 5).found);
  EXPECT_EQ(ListNEIds(path, "WAVE"), (std::vector<int16_t>{6}));
}

TEST_F(NEReaderTest, NameTableVariant) {
  const std::vector<NEResource> resources = {
      Resource("ASEQ", 4, "aseq four"),
      Resource("RRGB", 1, "palette"),
      Resource("CURSOR", 2, "cursor"),
      Resource("ASEQ", 8, "aseq eight"),
  };
  const std::string path = WriteResourceFile("nt.rsc", resources, {true, {}});
  EXPECT_EQ(ReadFile("nt.rsc")[kTableAt + 2], 0x0F);
  EXPECT_EQ(ListNETypes(path), (std::vector<std::string>{"ASEQ", "RRGB", "CURSOR"}));
  EXPECT_EQ(ListNEIds(path, "ASEQ"), (std::vector<int16_t>{4, 8}));
  EXPECT_EQ(ListNEIds(path, "CURSOR"), (std::vector<int16_t>{2}));
  ZQIStreamDLL16 stream(8, "ASEQ", path);
  EXPECT_EQ(Read(stream).substr(0, 10), "aseq eight");
  EXPECT_FALSE(FindNEResource(path, "ASEQ2", 4).found);  // names in the table match exactly
  EXPECT_FALSE(FindNEResource(path, "RRGB", 4).found);
}

TEST_F(NEReaderTest, DamagedHeadersContributeNothing) {
  const std::vector<NEResource> resources = {Resource("ASEQ", 1, "one")};
  struct Damage {
    size_t offset;
    uint16_t value;
  };
  for (const Damage& damage : {Damage{0, 0x4D5B}, Damage{24, 0x3F}, Damage{0x80, 0x4E46}, Damage{0x3C, 0xFFF0},
                               Damage{0x80 + 38, 0x40}}) {
    const std::string path = WriteResourceFile("bad.rsc", resources);
    PatchWord("bad.rsc", damage.offset, damage.value);
    EXPECT_FALSE(IsNEResourceFile(path)) << damage.offset;
    EXPECT_TRUE(ListNETypes(path).empty());
    EXPECT_FALSE(FindNEResource(path, "ASEQ", 1).found);
    ZQIStreamDLL16 stream(1, "ASEQ", path);
    EXPECT_EQ(stream.ReadChunk(), 0);
  }
  EXPECT_FALSE(IsNEResourceFile("D:\\absent.rsc"));
}

TEST_F(NEReaderTest, ResourcesOutsideTheFileAreMissing) {
  const std::vector<NEResource> resources = {Resource("ASEQ", 1, "one"), Resource("ASEQ", 2, Pattern(100))};
  const size_t second_record = kFirstRecordAt + 12;
  struct Damage {
    size_t offset;
    uint16_t value;
  };
  for (const Damage& damage : {Damage{second_record, 0xFFFF}, Damage{second_record + 2, 0x200},
                               Damage{kTableAt, 31}, Damage{kTableAt + 4, 0xFFFF}}) {
    const std::string path = WriteResourceFile("bad.rsc", resources);
    PatchWord("bad.rsc", damage.offset, damage.value);
    EXPECT_TRUE(IsNEResourceFile(path));
    EXPECT_FALSE(FindNEResource(path, "ASEQ", 2).found) << damage.offset;
    EXPECT_EQ(ZQIStreamDLL16(2, "ASEQ", path).TotalSize(), 0);
  }
  // A record of 2^31 bytes or more cannot be delivered, even where its padding
  // would cover the rest of the file.
  const std::string huge = WriteResourceFile("huge.rsc", resources);
  PatchWord("huge.rsc", kTableAt, 31);
  PatchWord("huge.rsc", second_record, 0);
  PatchWord("huge.rsc", second_record + 2, 1);
  EXPECT_FALSE(FindNEResource(huge, "ASEQ", 2).found);
  EXPECT_EQ(FindNEResource(huge, "ASEQ", 2).length, 0);

  // The last resource's padding need not be in the file.
  const std::string path = WriteResourceFile("short.rsc", {Resource("ASEQ", 1, Pattern(20))});
  std::vector<uint8_t> bytes = ReadFile("short.rsc");
  WriteFile("short.rsc", std::string(bytes.begin(), bytes.end() - 5));
  EXPECT_EQ(FindNEResource(path, "ASEQ", 1).length, 27);
}

TEST_F(NEReaderTest, ChunkedStreamTakesOverTheKeptDescriptor) {
  EnableResourceHeaderCache();
  const std::string contents = Pattern(9000);
  const std::string path = WriteResourceFile("a.rsc", {Resource("WAVE", 1, contents), Resource("WAVE", 2, "two")});
  ASSERT_TRUE(FindNEResource(path, "WAVE", 1).found);  // the file is now current, its descriptor open
  ASSERT_TRUE(host::RemoveFile(path));                 // only that descriptor still reaches it

  ZQIStreamDLL16 chunked(1, "WAVE", path, 0);
  EXPECT_EQ(Read(chunked).substr(0, 9000), contents);
  // The reader kept its tables but gave its descriptor away.
  EXPECT_TRUE(FindNEResource(path, "WAVE", 2).found);
  ZQIStreamDLL16 whole(2, "WAVE", path);
  EXPECT_EQ(whole.TotalSize(), 16);
  EXPECT_EQ(whole.ReadChunk(), 0);
}

TEST_F(NEReaderTest, WholeStreamReadsThroughTheReadersDescriptor) {
  EnableResourceHeaderCache();
  const std::string path = WriteResourceFile("a.rsc", {Resource("TEXT", 1, "first"), Resource("TEXT", 2, "second")});
  ASSERT_TRUE(FindNEResource(path, "TEXT", 1).found);
  ASSERT_TRUE(host::RemoveFile(path));
  ZQIStreamDLL16 one(1, "TEXT", path);
  EXPECT_EQ(Read(one).substr(0, 5), "first");
  ZQIStreamDLL16 two(2, "TEXT", path);  // the descriptor stayed with the reader
  EXPECT_EQ(Read(two).substr(0, 6), "second");
}

TEST_F(NEReaderTest, SelectingAnotherFileLetsGoOfTheFirst) {
  EnableResourceHeaderCache();
  const std::string first = WriteResourceFile("first.rsc", {Resource("TEXT", 1, "first")});
  const std::string second = WriteResourceFile("second.rsc", {Resource("TEXT", 1, "second")});
  ASSERT_TRUE(FindNEResource(first, "TEXT", 1).found);
  ASSERT_TRUE(host::RemoveFile(first));
  EXPECT_TRUE(FindNEResource("D:\\FIRST.RSC", "TEXT", 1).found);  // the same file, named in another case
  ASSERT_TRUE(FindNEResource(second, "TEXT", 1).found);
  EXPECT_FALSE(FindNEResource(first, "TEXT", 1).found);
}

TEST_F(NEReaderTest, WithoutTheHeaderCacheNothingIsKept) {
  const std::string path = WriteResourceFile("a.rsc", {Resource("TEXT", 1, "first")});
  ASSERT_TRUE(FindNEResource(path, "TEXT", 1).found);
  ASSERT_TRUE(host::RemoveFile(path));
  EXPECT_FALSE(FindNEResource(path, "TEXT", 1).found);
}
