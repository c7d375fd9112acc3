/*
 * Checks the reading of resources from 16-bit NE files, first the table parser on bytes in memory,
 * then the reader and its streams on files. A test has the writer build a valid file and may then
 * overwrite single words to make damaged or unusual ones. A lookup goes by type name and id and
 * yields an offset and a length, where length 0 means missing. The reader tests delete a file
 * after a lookup to find out whether later reads use kept tables, a kept descriptor or the file's
 * path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/ne_reader.h"
#include "engine/platform/ne_table.h"
#include "host/files.h"
#include "tests/platform/rsc_fixture.h"

namespace {

using rsc::NEName;
using rsc::NEResource;

// Gathers chunks until one of size 0. Resources are padded to the file's alignment unit, so the
// result can be longer than what was written, and callers compare a prefix.
std::string Read(ZQIStream& stream) {
  std::string all;
  while (int32_t count = stream.ReadChunk()) all.append(reinterpret_cast<const char*>(stream.Data()), count);
  return all;
}

// Offsets in files written by the writer: the resource table follows the NE header at 0x80.
constexpr size_t kTableAt = 0xC0;
// The table starts with a 2-byte shift and an 8-byte type header, which puts the first record at
// 0xC0 + 10 = 0xCA. A record is 12 bytes: offset at +0, length at +2, id at +6.
constexpr size_t kFirstRecordAt = kTableAt + 2 + 8;

// If the writer fails, the test is marked as failed and gets an empty vector, which the parser
// rejects like other bad input.
std::vector<uint8_t> FileBytes(const std::vector<NEResource>& resources, const rsc::NEWriterOptions& options = {}) {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = rsc::WriteNEResourceFile(resources, options, error);
  EXPECT_TRUE(bytes) << error;
  return bytes ? *bytes : std::vector<uint8_t>();
}

void Patch(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  // A failed ASSERT returns from Patch alone; the calling test goes on with the bytes unpatched.
  ASSERT_LE(offset + 2, bytes.size());
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// The tables read from memory.

TEST(NETableTest, ListsNumberedAndNamedTypesAndIds) {
  const std::vector<NEResource> resources = {
      Resource("ASEQ", 3, "aseq 3"),
      Resource("BITMAP", 9, "bitmap"),
      {NEName::Number(0x20), NEName::Number(4), BytesOf("no standard name")},
      {NEName::Text("TEXT"), NEName::Text("INTRO"), BytesOf("named id")},
      Resource("TEXT", 2, "text 2"),
      Resource("ASEQ", 1, "aseq 1"),
  };
  const std::optional<NEResourceTable> table = ReadNEResourceTable(FileBytes(resources));
  ASSERT_TRUE(table);
  // Type 0x20 has no standard name and is left out. ASEQ, given twice, is listed once, in the
  // place where it first occurs.
  EXPECT_EQ(table->ListTypes(), (std::vector<std::string>{"ASEQ", "BITMAP", "TEXT"}));
  // Ids come in file order, not sorted. For TEXT the list holds just 2, since the INTRO entry has
  // a name instead of a number.
  EXPECT_EQ(table->ListIds("ASEQ"), (std::vector<int16_t>{3, 1}));
  EXPECT_EQ(table->ListIds("TEXT"), (std::vector<int16_t>{2}));
  EXPECT_EQ(table->ListIds("BITMAP"), (std::vector<int16_t>{9}));
  EXPECT_GT(table->Find("BITMAP", 9).length, 0);
  EXPECT_EQ(table->Find("ASEQ", 2).length, 0);
  EXPECT_EQ(table->Find("WAVE", 3).length, 0);
}

TEST(NETableTest, StandardNamesLookForNumbersAndStoredNamesMatchAsPrefixes) {
  const std::optional<NEResourceTable> table = ReadNEResourceTable(
      FileBytes({Resource("ICON", 1, "icon"), {NEName::Text("ASEQ"), NEName::Number(1), BytesOf("a")}}));
  ASSERT_TRUE(table);
  EXPECT_GT(table->Find("ICON", 1).length, 0);  // type 14
  // Standard names are matched by case: "icon" is not turned into a type number, so it is looked
  // up as a stored name, and none exists.
  EXPECT_EQ(table->Find("icon", 1).length, 0);  // a name of its own
  EXPECT_GT(table->Find("ASEQ", 1).length, 0);
  // A stored name matches when it is a prefix of the requested one: ASEQ answers for ASEQ2, but a
  // request for ASE finds nothing.
  EXPECT_GT(table->Find("ASEQ2", 1).length, 0);
  EXPECT_EQ(table->Find("ASE", 1).length, 0);
  EXPECT_EQ(table->ListIds("ASEQX"), (std::vector<int16_t>{1}));
}

TEST(NETableTest, IdsMatchWithBitFifteenCleared) {
  std::vector<uint8_t> bytes = FileBytes({Resource("WAVE", 5, "numbered"), Resource("WAVE", 6, "six")});
  // A numeric id has bit 15 set in the file, so 5 is stored as 0x8005. With the bit cleared, Find
  // still matches 5, but ListIds no longer reports it as a number.
  Patch(bytes, kFirstRecordAt + 6, 0x0005);  // now a name offset, not a number
  const std::optional<NEResourceTable> table = ReadNEResourceTable(bytes);
  ASSERT_TRUE(table);
  EXPECT_GT(table->Find("WAVE", 5).length, 0);
  EXPECT_EQ(table->ListIds("WAVE"), (std::vector<int16_t>{6}));
}

TEST(NETableTest, NameTableVariant) {
  const std::vector<NEResource> resources = {
      Resource("ASEQ", 4, "aseq four"),
      Resource("RRGB", 1, "palette"),
      Resource("CURSOR", 2, "cursor"),
      Resource("ASEQ", 8, "aseq eight"),
  };
  const std::vector<uint8_t> bytes = FileBytes(resources, {true, {}});
  // The low byte of the first type in the table: the name table comes ahead of the resources. It
  // does not appear among the listed types.
  EXPECT_EQ(bytes[kTableAt + 2], 0x0F);
  const std::optional<NEResourceTable> table = ReadNEResourceTable(bytes);
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->HasNameTable());
  EXPECT_EQ(table->ListTypes(), (std::vector<std::string>{"ASEQ", "RRGB", "CURSOR"}));
  EXPECT_EQ(table->ListIds("ASEQ"), (std::vector<int16_t>{4, 8}));
  EXPECT_EQ(table->ListIds("CURSOR"), (std::vector<int16_t>{2}));
  const NEResourceLocation eight = table->Find("ASEQ", 8);
  ASSERT_GT(eight.length, 0);
  // Compares ten bytes because the stored length includes the padding.
  EXPECT_EQ(std::string(bytes.begin() + eight.offset, bytes.begin() + eight.offset + 10), "aseq eight");
  EXPECT_EQ(table->Find("ASEQ2", 4).length, 0);  // names in the table match exactly
  // Id 4 exists under ASEQ but not under RRGB; type and id have to match in the same entry.
  EXPECT_EQ(table->Find("RRGB", 4).length, 0);
}

TEST(NETableTest, DamagedHeadersAreNotResourceFiles) {
  struct Damage {
    size_t offset;
    uint16_t value;
  };
  // In order: a wrong MZ signature, a relocation offset just below the 0x40 that marks a newer
  // header, a wrong NE signature, a header offset beyond the file, and a resident name table
  // placed at the resource table's own offset, which leaves no room for resources.
  for (const Damage& damage :
       {Damage{0, 0x4D5B}, Damage{24, 0x3F}, Damage{0x80, 0x4E46}, Damage{0x3C, 0xFFF0}, Damage{0x80 + 38, 0x40}}) {
    std::vector<uint8_t> bytes = FileBytes({Resource("ASEQ", 1, "one")});
    Patch(bytes, damage.offset, damage.value);
    EXPECT_FALSE(ReadNEResourceTable(bytes)) << damage.offset;
  }
  EXPECT_FALSE(ReadNEResourceTable({}));
}

TEST(NETableTest, ResourcesOutsideTheFileAreMissing) {
  const std::vector<NEResource> resources = {Resource("ASEQ", 1, "one"), Resource("ASEQ", 2, Pattern(100))};
  // One 12-byte record after the first. Its offset and length count alignment units, not bytes.
  const size_t second_record = kFirstRecordAt + 12;
  struct Damage {
    size_t offset;
    uint16_t value;
  };
  // In order: an offset beyond the file, a length that runs past its end, a shift of 31 that makes
  // the units huge, and a record count larger than the file can hold. The table still opens in
  // these cases; the resource is what goes missing.
  for (const Damage& damage : {Damage{second_record, 0xFFFF}, Damage{second_record + 2, 0x200}, Damage{kTableAt, 31},
                               Damage{kTableAt + 4, 0xFFFF}}) {
    std::vector<uint8_t> bytes = FileBytes(resources);
    Patch(bytes, damage.offset, damage.value);
    const std::optional<NEResourceTable> table = ReadNEResourceTable(bytes);
    ASSERT_TRUE(table) << damage.offset;
    EXPECT_EQ(table->Find("ASEQ", 2).length, 0) << damage.offset;
  }
  // A record of 2^31 bytes or more cannot be delivered, even where its padding
  // would cover the rest of the file.
  std::vector<uint8_t> huge = FileBytes(resources);
  Patch(huge, kTableAt, 31);
  Patch(huge, second_record, 0);
  // Offset 0 and length 1 at shift 31 give 1 << 31 = 2147483648 bytes, one more than a signed
  // 32-bit length can hold.
  Patch(huge, second_record + 2, 1);
  const std::optional<NEResourceTable> huge_table = ReadNEResourceTable(huge);
  ASSERT_TRUE(huge_table);
  EXPECT_EQ(huge_table->Find("ASEQ", 2).length, 0);

  // The last resource's padding need not be in the file.
  std::vector<uint8_t> bytes = FileBytes({Resource("ASEQ", 1, Pattern(20))});
  // The 20 bytes are padded to 32; cutting 5 leaves 27, and that is the length reported. The data
  // itself is still complete.
  bytes.resize(bytes.size() - 5);
  const std::optional<NEResourceTable> table = ReadNEResourceTable(bytes);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Find("ASEQ", 1).length, 27);
}

// The reader over files: it chooses the file, keeps its tables and streams
// resources from it.

class NEReaderTest : public DataFolderTest {};

TEST_F(NEReaderTest, ShiftFourPlacesAndSizesResources) {
  // The options ask for no name table and a fixed shift of 4, so units are 16 bytes.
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
  const std::string path =
      WriteResourceFile("big.rsc", {Resource("WAVE", 1, Pattern(2 << 20)), Resource("WAVE", 2, "x")});
  // Offsets and lengths are 16-bit unit counts, at most 65535. 2 MB is 131072 units at shift 4 and
  // 65536 at shift 5, still one too many; shift 6 needs 32768. The one-byte resource below
  // therefore takes up a full 64 bytes.
  EXPECT_EQ(ReadFile("big.rsc")[kTableAt], 6);
  ZQIStreamDLL16 stream(2, "WAVE", path);
  EXPECT_EQ(stream.TotalSize(), 64);
  ASSERT_EQ(stream.ReadChunk(), 64);
  EXPECT_EQ(stream.Data()[0], 'x');
}

TEST_F(NEReaderTest, FilesThatAreNotResourceFilesContributeNothing) {
  const std::string path = WriteFile("bad.rsc", "not a resource file at all");
  EXPECT_FALSE(IsNEResourceFile(path));
  EXPECT_TRUE(ListNETypes(path).empty());
  EXPECT_FALSE(FindNEResource(path, "ASEQ", 1).found);
  // A stream on a resource that cannot be found can still be constructed; its first read returns
  // 0.
  ZQIStreamDLL16 stream(1, "ASEQ", path);
  EXPECT_EQ(stream.ReadChunk(), 0);
  EXPECT_FALSE(IsNEResourceFile("D:\\absent.rsc"));
  EXPECT_TRUE(IsNEResourceFile(WriteResourceFile("good.rsc", {Resource("ASEQ", 1, "one")})));
}

TEST_F(NEReaderTest, NameTableVariantStreamsResourcesByTheirTableNames) {
  const std::string path =
      WriteResourceFile("nt.rsc", {Resource("RRGB", 1, "palette"), Resource("ASEQ", 8, "aseq eight")}, {true, {}});
  EXPECT_EQ(ListNETypes(path), (std::vector<std::string>{"RRGB", "ASEQ"}));
  ZQIStreamDLL16 stream(8, "ASEQ", path);
  EXPECT_EQ(Read(stream).substr(0, 10), "aseq eight");
}

TEST_F(NEReaderTest, ChunkedStreamTakesOverTheKeptDescriptor) {
  // With the header cache on, the reader keeps the tables and the open descriptor of its current
  // file between calls.
  EnableResourceHeaderCache();
  const std::string contents = Pattern(9000);
  const std::string path = WriteResourceFile("a.rsc", {Resource("WAVE", 1, contents), Resource("WAVE", 2, "two")});
  ASSERT_TRUE(FindNEResource(path, "WAVE", 1).found);  // the file is now current, its descriptor open
  ASSERT_TRUE(host::RemoveFile(path));                 // only that descriptor still reaches it

  // The final 0 selects the chunked form, which takes the descriptor with it and reads as it goes.
  ZQIStreamDLL16 chunked(1, "WAVE", path, 0);
  EXPECT_EQ(Read(chunked).substr(0, 9000), contents);
  // The reader kept its tables but gave its descriptor away.
  EXPECT_TRUE(FindNEResource(path, "WAVE", 2).found);
  ZQIStreamDLL16 whole(2, "WAVE", path);
  // The size, 16 after padding, comes from the kept tables. Reading needs the file, which can no
  // longer be opened by path, so the read returns 0.
  EXPECT_EQ(whole.TotalSize(), 16);
  EXPECT_EQ(whole.ReadChunk(), 0);
}

TEST_F(NEReaderTest, WholeStreamReadsThroughTheReadersDescriptor) {
  EnableResourceHeaderCache();
  const std::string path = WriteResourceFile("a.rsc", {Resource("TEXT", 1, "first"), Resource("TEXT", 2, "second")});
  ASSERT_TRUE(FindNEResource(path, "TEXT", 1).found);
  ASSERT_TRUE(host::RemoveFile(path));
  // Without the fourth argument the stream borrows the reader's descriptor instead of taking it,
  // so a second stream can still read the deleted file.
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
  // The file is already deleted, so this succeeds only if the path is recognised, regardless of
  // case, as the current file.
  EXPECT_TRUE(FindNEResource("D:\\FIRST.RSC", "TEXT", 1).found);  // the same file, named in another case
  ASSERT_TRUE(FindNEResource(second, "TEXT", 1).found);
  // The reader keeps one file at a time. Looking in the second dropped the first one's tables, and
  // the deleted file cannot be opened again.
  EXPECT_FALSE(FindNEResource(first, "TEXT", 1).found);
}

TEST_F(NEReaderTest, WithoutTheHeaderCacheNothingIsKept) {
  const std::string path = WriteResourceFile("a.rsc", {Resource("TEXT", 1, "first")});
  ASSERT_TRUE(FindNEResource(path, "TEXT", 1).found);
  ASSERT_TRUE(host::RemoveFile(path));
  // Without EnableResourceHeaderCache a lookup opens the file afresh, so the same request that
  // worked before the deletion now finds nothing.
  EXPECT_FALSE(FindNEResource(path, "TEXT", 1).found);
}
