/*
 * Checks the registry that decides which open resource file answers for a type and id. Opening a
 * file registers it under its name and activating it adds its entries to an index per type; the
 * first lookup sorts that index, and the order of equal ids settles who wins. A file has separate
 * counts of opens and activations and leaves the registry when both are zero. The registry
 * outlives a test, so the fixture notes the names it opens and takes them out again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/resource_registry.h"
#include "engine/platform/search_path.h"
#include "tests/platform/rsc_fixture.h"

namespace {

std::string Contents(ZQIStream* stream) {
  // A null stream and an empty one both give "", so tests for a missing resource compare the
  // stream itself with nullptr.
  const int32_t count = stream ? stream->ReadChunk() : 0;
  return count > 0 ? std::string(reinterpret_cast<const char*>(stream->Data()), static_cast<size_t>(count)) : "";
}

// The resource's text as the file answering (type, id) holds it, without its padding.
std::string Answer(int16_t id, std::string_view type) {
  std::unique_ptr<ZQIStream> stream(OpenResourceStream(id, type, -1));
  std::string text = Contents(stream.get());
  return text.substr(0, text.find('\0'));
}

}  // namespace

class ResourceRegistryTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    AddSearchFolder("D:\\RSC");
  }
  void TearDown() override {
    for (const auto& name : opened_) {
      // A name may have been opened several times, and an activated file stays registered after
      // its last close. Each round therefore takes away all activations and then one open, and
      // asks for the file again because the close may have removed it. The limit of 8 keeps a file
      // that will not go from hanging the run.
      for (int tries = 0; tries < 8 && FindResourceFile(name); ++tries) {
        while (FindResourceFile(name)->ActivationCount() > 0) DeactivateResourceFile(name);
        CloseResourceFile(name, false);
      }
    }
    DataFolderTest::TearDown();
  }
  void Open(const std::string& name, bool activate = true) {
    OpenResourceFile(name, activate);
    opened_.push_back(name);
  }
  std::vector<std::string> opened_;
};

TEST_F(ResourceRegistryTest, LaterFileAnswersUntilDeactivated) {
  WriteResourceFile("RSC/first.rsc", {Resource("WAVE", 5, "first")});
  WriteResourceFile("RSC/second.rsc", {Resource("WAVE", 5, "second")});
  Open("first.rsc");
  Open("second.rsc");
  EXPECT_EQ(Answer(5, "WAVE"), "second");
  EXPECT_EQ(FindResourceOwner(5, "WAVE"), FindResourceFile("second.rsc"));

  // Deactivation alone uncovers the older file; second.rsc is still open. Activating first.rsc
  // again later needs no new open either.
  DeactivateResourceFile("second.rsc");
  EXPECT_EQ(Answer(5, "WAVE"), "first");
  DeactivateResourceFile("first.rsc");
  EXPECT_EQ(OpenResourceStream(5, "WAVE", -1), nullptr);
  EXPECT_EQ(ResourceExists(5, "WAVE"), 0);
  ActivateResourceFile("first.rsc");
  EXPECT_EQ(ResourceExists(5, "WAVE"), 1);
}

TEST_F(ResourceRegistryTest, ExchangeSortDecidesBetweenEqualIds) {
  WriteResourceFile("RSC/a.rsc", {Resource("ASEQ", 5, "A5"), Resource("ASEQ", 3, "A3")});
  WriteResourceFile("RSC/b.rsc", {Resource("ASEQ", 5, "B5")});
  Open("a.rsc");
  Open("b.rsc");
  ZQResourceTypeIndex* index = FindResourceTypeIndex("ASEQ");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->entries.size(), 3u);
  ZQResourceFile* a = FindResourceFile("a.rsc");
  ZQResourceFile* b = FindResourceFile("b.rsc");
  // Before the first lookup: the last-opened batch first.
  EXPECT_EQ(index->entries[0].file, b);
  EXPECT_EQ(Answer(5, "ASEQ"), "A5");
  EXPECT_TRUE(index->sorted);
  const std::vector<std::pair<int16_t, ZQResourceFile*>> expected = {{3, a}, {5, a}, {5, b}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(index->entries[i].id, expected[i].first);
    EXPECT_EQ(index->entries[i].file, expected[i].second);
  }
  EXPECT_EQ(FindResourceTypeIndex("aseq"), nullptr);  // type names compare exactly
}

TEST_F(ResourceRegistryTest, RefusesIdsOutsideOneTo32767AndUnknownTypes) {
  WriteResourceFile("RSC/a.rsc", {Resource("TEXT", 1, "one"), Resource("TEXT", 32767, "last")});
  Open("a.rsc");
  EXPECT_EQ(Answer(32767, "TEXT"), "last");
  EXPECT_EQ(Answer(1, "TEXT"), "one");
  // 32768 wraps to -32768 in 16 bits. The 2 is a valid id that the file does not hold, and it must
  // fail in the same way.
  for (int16_t id : {int16_t{0}, static_cast<int16_t>(32768), int16_t{-1}, int16_t{2}}) {
    EXPECT_EQ(OpenResourceStream(id, "TEXT", -1), nullptr) << id;
    EXPECT_EQ(ResourceExists(id, "TEXT"), 0) << id;
  }
  EXPECT_EQ(OpenResourceStream(1, "", -1), nullptr);
  EXPECT_EQ(OpenResourceStream(1, "NFNT", -1), nullptr);
}

TEST_F(ResourceRegistryTest, OneFileForNamesDifferingInCase) {
  WriteResourceFile("RSC/Cursors.rsc", {Resource("ASEQ", 1000, "arrow")});
  Open("cursors.rsc");
  Open("CURSORS.RSC");
  ZQResourceFile* file = FindResourceFile("Cursors.RSC");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->OpenCount(), 2);
  EXPECT_EQ(file->ActivationCount(), 2);
  // The second activation raises the count but adds no second set of entries.
  EXPECT_EQ(FindResourceTypeIndex("ASEQ")->entries.size(), 1u);
  EXPECT_EQ(Answer(1000, "ASEQ"), "arrow");
}

TEST_F(ResourceRegistryTest, FileStaysWhileOpenOrActivated) {
  WriteResourceFile("RSC/a.rsc", {Resource("TEXT", 7, "seven")});
  Open("a.rsc");                  // open 1, active 1
  ActivateResourceFile("a.rsc");  // another user: active 2
  std::unique_ptr<ZQIStream> early(OpenResourceStream(7, "TEXT", -1));
  // With true the close also takes back one activation: 2 becomes 1, and that one keeps the file
  // registered.
  CloseResourceFile("a.rsc", true);  // open 0, active 1
  ZQResourceFile* file = FindResourceFile("a.rsc");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ActivationCount(), 1);
  EXPECT_EQ(Answer(7, "TEXT"), "seven");

  // Opened without activating, so the counts are 1 and 1. The two deactivations then bring the
  // second to 0 and leave it there, and the last close removes the file. `file` must not be used
  // after that.
  OpenResourceFile("a.rsc", false);
  DeactivateResourceFile("a.rsc");
  DeactivateResourceFile("a.rsc");  // not below 0
  EXPECT_EQ(file->ActivationCount(), 0);
  CloseResourceFile("a.rsc", false);
  EXPECT_EQ(FindResourceFile("a.rsc"), nullptr);
  EXPECT_EQ(FindResourceTypeIndex("TEXT"), nullptr);
  // A stream opened before keeps working: it holds the file's name, not its entry.
  EXPECT_EQ(Contents(early.get()).substr(0, 5), "seven");
  CloseResourceFile("a.rsc", true);  // an unregistered name: nothing happens
}

TEST_F(ResourceRegistryTest, MissingOrInvalidFilesRegisterWithoutEntries) {
  WriteFile("RSC/junk.rsc", "not a resource file at all");
  Open("junk.rsc");
  Open("absent.rsc");
  EXPECT_NE(FindResourceFile("junk.rsc"), nullptr);
  EXPECT_NE(FindResourceFile("absent.rsc"), nullptr);
  // No entries means no index for the type at all, not an empty one.
  EXPECT_EQ(FindResourceTypeIndex("ASEQ"), nullptr);
}

TEST_F(ResourceRegistryTest, BatchThatWouldOverflowAnIndexIsDropped) {
  auto many = [](uint16_t first, uint16_t count) {
    std::vector<rsc::NEResource> resources;
    // A numbered type: names of named types must lie in the first 32 KB of a resource table.
    for (uint16_t id = first; id < first + count; ++id) resources.push_back(Resource("BITMAP", id, "x"));
    resources.push_back(Resource("RCDATA", first, "t"));
    return resources;
  };
  WriteResourceFile("RSC/a.rsc", many(1, 5000));
  WriteResourceFile("RSC/b.rsc", many(10001, 3000));
  WriteResourceFile("RSC/c.rsc", many(20001, 300));
  Open("a.rsc");
  Open("b.rsc");
  Open("c.rsc");
  // 5000 and 3000 fit, but 300 more would pass the limit, so c.rsc's bitmaps are dropped as a
  // whole, not cut to what fits. The limit counts per type: its single RCDATA entry is still
  // added.
  EXPECT_EQ(FindResourceTypeIndex("BITMAP")->entries.size(), 8000u);
  EXPECT_EQ(FindResourceOwner(20001, "BITMAP"), nullptr);
  EXPECT_EQ(FindResourceOwner(12000, "BITMAP"), FindResourceFile("b.rsc"));
  EXPECT_EQ(FindResourceOwner(20001, "RCDATA"), FindResourceFile("c.rsc"));  // other types are not affected
}
