/*
 * Checks how resources are found and read, from the program's installed image or from library
 * files, through blocks, size queries and streams. A block or stream made without a module uses
 * the shared default one, which stands for the program. The module lists its live blocks, and the
 * tests read that count to see who still holds a resource. Several tests delete a module while
 * blocks or streams made from it are still there, to fix what these may do afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/resource_module.h"
#include "engine/platform/search_path.h"
#include "engine/platform/stream.h"
#include "host/files.h"
#include "host/resource_image.h"
#include "tests/platform/rsc_fixture.h"

namespace {

// The compiled image of tests/platform/fixtures/modules.rc.
std::vector<uint8_t> ModuleImage() {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(host::ReadWholeFile(TAMSEL_TEST_MODULES_RES, bytes));
  return bytes;
}

// Takes the length from the caller, since resource data need not end in a zero byte and may
// contain one.
std::string Text(const uint8_t* data, uint32_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

class ResourceModuleTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    image_ = ModuleImage();
    // The image is used in place, not copied: a stream's data pointer lies inside `image_`. The
    // vector must therefore stay unchanged until TearDown installs an empty image.
    host::InstallProgramResources(image_);
  }
  void TearDown() override {
    FreeResourceTypeTables();
    host::InstallProgramResources({});
    DataFolderTest::TearDown();
  }
  std::vector<uint8_t> image_;
};

TEST(ResourceTypeNamesTest, StandardNamesMapBothWays) {
  EXPECT_EQ(ResourceTypeFromName("CURSOR"), 12);
  // CURSOR and ICON map to the group types 12 and 14, not to the single images 1 and 3. Names
  // compare with case, so "Bitmap" has no number and would be looked up as a type name.
  EXPECT_EQ(ResourceTypeFromName("BITMAP"), 2);
  EXPECT_EQ(ResourceTypeFromName("ICON"), 14);
  EXPECT_EQ(ResourceTypeFromName("RCDATA"), 10);
  EXPECT_EQ(ResourceTypeFromName("Bitmap"), std::nullopt);
  EXPECT_EQ(ResourceTypeFromName("ASEQ"), std::nullopt);
  EXPECT_STREQ(ResourceTypeName(5), "DIALOG");
  EXPECT_STREQ(ResourceTypeName(9), "ACCELERATOR");
  EXPECT_EQ(ResourceTypeName(15), nullptr);
}

TEST_F(ResourceModuleTest, BlocksFindStandardTypesByNumberAndOthersByName) {
  ZQResourceBlock bitmap(7, "BITMAP");
  EXPECT_EQ(bitmap.Status(), ZQResourceBlock::kOk);
  const uint8_t* data = nullptr;
  ASSERT_EQ(bitmap.Lock(data), ZQResourceBlock::kOk);
  EXPECT_EQ(Text(data, bitmap.Size()), "bitmap seven");
  EXPECT_EQ(bitmap.LockCount(), 1);
  EXPECT_EQ(bitmap.Unlock(), ZQResourceBlock::kOk);

  ZQResourceBlock aseq(5, "ASEQ");
  EXPECT_EQ(aseq.Status(), ZQResourceBlock::kOk);
  // "Bitmap" is no standard name, so it is searched for by name and missed, though id 7 exists
  // under type number 2.
  EXPECT_EQ(ZQResourceBlock(7, "Bitmap").Status(), ZQResourceBlock::kNotFound);
  EXPECT_EQ(ZQResourceBlock(6, "BITMAP").Status(), ZQResourceBlock::kNotFound);
  // Both blocks made without a module share the one default module.
  EXPECT_EQ(bitmap.Module(), aseq.Module());
  EXPECT_EQ(bitmap.Module(), ZQResourceModule::Default());
  // The two temporary blocks above ended with their statements; `bitmap` and `aseq` remain.
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 2);
}

TEST_F(ResourceModuleTest, LockCountsAndUnlockWithoutLock) {
  ZQResourceBlock block(1, "RCDATA");
  EXPECT_EQ(block.Unlock(), ZQResourceBlock::kUnlockWithoutLock);
  // An unlock without a lock is reported but still counted, so the count of a found block drops
  // below zero.
  EXPECT_EQ(block.LockCount(), -1);
  ZQResourceBlock missing(99, "RCDATA");
  // Starts as a non-null pointer, so that the check below shows a failed Lock clearing it.
  const uint8_t* data = reinterpret_cast<const uint8_t*>("x");
  EXPECT_EQ(missing.Lock(data), ZQResourceBlock::kLockFailed);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(missing.LockCount(), 0);
  EXPECT_EQ(missing.Unlock(), ZQResourceBlock::kUnlockWithoutLock);
}

TEST_F(ResourceModuleTest, ResourceSizeLeavesNoBlock) {
  const ZQResourceSize size = ResourceSize(1, "RCDATA");
  EXPECT_TRUE(size.found);
  // Ten characters of "rcdata one" and the zero byte that ends them.
  EXPECT_EQ(size.size, 11u);
  const ZQResourceSize missing = ResourceSize(2, "RCDATA");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.size, 0u);
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 0);
}

TEST_F(ResourceModuleTest, LibrariesAreFoundThroughTheSearchPath) {
  // Removes the program's resources, so that whatever is found below can come from a library
  // alone.
  host::InstallProgramResources({});
  WriteFile("Lib/modules.res", std::string(image_.begin(), image_.end()));
  WriteFile("Lib/broken.res", "not a resource image");
  AddSearchFolder("D:\\Lib");

  const ZQOwned<ZQResourceModule> library = MakeOwned<ZQResourceModule>("MODULES.RES");
  EXPECT_EQ(library->Error(), ZQResourceModule::kLoaded);
  EXPECT_TRUE(library->HasHandle());
  // A file that exists but cannot be parsed gives another error than one that is missing.
  EXPECT_EQ(MakeOwned<ZQResourceModule>("broken.res")->Error(), ZQResourceModule::kLoadFailed);
  EXPECT_EQ(MakeOwned<ZQResourceModule>("D:\\Lib\\absent.res")->Error(), ZQResourceModule::kFileNotFound);
  const ZQOwned<ZQResourceModule> broken = MakeOwned<ZQResourceModule>("broken.res");
  // A module that failed to load can still be asked; it finds nothing and does not fall back to
  // the program.
  EXPECT_EQ(ZQResourceBlock(5, "ASEQ", broken.get()).Status(), ZQResourceBlock::kNotFound);

  EXPECT_EQ(ZQResourceBlock(5, "ASEQ").Status(), ZQResourceBlock::kNotFound);  // not the program's
  auto block = std::make_unique<ZQResourceBlock>(5, "ASEQ", library.get());
  EXPECT_EQ(block->Status(), ZQResourceBlock::kOk);
  EXPECT_EQ(library->Blocks().Count(), 1);
  EXPECT_EQ(ResourceSize(5, "ASEQ", library.get()).size, 56u);
}

TEST_F(ResourceModuleTest, StreamsOfADeletedModuleDeliverNothing) {
  WriteFile("modules.res", std::string(image_.begin(), image_.end()));
  // With -1 the resource comes as one piece, with 16 in chunks; both ways must notice that the
  // module is gone.
  for (const int32_t chunk_size : {-1, 16}) {
    SCOPED_TRACE(chunk_size);
    auto library = MakeOwned<ZQResourceModule>("D:\\modules.res");
    ZQIStreamRes stream(5, "ASEQ", library.get(), chunk_size);
    ASSERT_EQ(stream.TotalSize(), 56);
    ASSERT_GT(stream.ReadChunk(), 0);
    // A whole stream keeps its block locked until it is closed. Closing it before the module goes
    // means that the later read cannot live on a block still held.
    stream.Close();
    library.reset();
    // The program's own resources hold ASEQ 5 too: a stream of the deleted library must not read them.
    EXPECT_EQ(stream.ReadChunk(), 0);
    std::unique_ptr<ZQIStream> clone(stream.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ReadChunk(), 0);
  }
}

TEST_F(ResourceModuleTest, BlocksOutliveTheirModule) {
  WriteFile("modules.res", std::string(image_.begin(), image_.end()));
  auto library = MakeOwned<ZQResourceModule>("D:\\modules.res");
  ZQResourceBlock block(1, "RCDATA", library.get());
  const uint8_t* data = nullptr;
  ASSERT_EQ(block.Lock(data), ZQResourceBlock::kOk);
  library.reset();
  // The block loses its link to the module but keeps its data and its lock, so the pointer taken
  // before stays readable and Unlock still succeeds.
  EXPECT_EQ(block.Module(), nullptr);
  EXPECT_EQ(Text(data, block.Size()), std::string("rcdata one", 11));
  EXPECT_EQ(block.Unlock(), ZQResourceBlock::kOk);
}

TEST_F(ResourceModuleTest, ResourceStreamsUseTheResourceInPlaceOrCopyIt) {
  ZQIStreamRes whole(5, "ASEQ");
  EXPECT_EQ(whole.TotalSize(), 56);
  ASSERT_EQ(whole.ReadChunk(), 56);
  EXPECT_EQ(Text(whole.Data(), 10), "aseq five,");
  EXPECT_GE(whole.Data(), image_.data());  // in place, inside the installed image
  EXPECT_LT(whole.Data(), image_.data() + image_.size());
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 1);  // locked until closed
  whole.Close();
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 0);

  uint8_t buffer[56];
  // With a buffer of the caller's the bytes are copied there, and no block stays behind after the
  // read.
  ZQIStreamRes copied(5, "ASEQ", nullptr, -1, buffer);
  ASSERT_EQ(copied.ReadChunk(), 56);
  EXPECT_EQ(copied.Data(), buffer);
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 0);

  ZQIStreamRes chunked(5, "ASEQ", nullptr, 16);
  std::string all;
  std::vector<int32_t> sizes;
  // Ends on the 0 that follows the last chunk. 56 bytes in chunks of 16 make three full ones and a
  // rest of 8.
  while (int32_t count = chunked.ReadChunk()) {
    sizes.push_back(count);
    all += Text(chunked.Data(), static_cast<uint32_t>(count));
  }
  EXPECT_EQ(sizes, (std::vector<int32_t>{16, 16, 16, 8}));
  EXPECT_EQ(all, "aseq five, which is longer than a chunk of sixteen bytes");
  std::unique_ptr<ZQIStream> clone(chunked.Clone());
  // The clone takes over the current chunk too: at the end of the stream that is the last one,
  // from offset 48.
  EXPECT_EQ(Text(clone->Data(), 8), all.substr(48));

  for (int16_t bad_id : {int16_t{0}, int16_t{-5}}) EXPECT_EQ(ZQIStreamRes(bad_id, "ASEQ").TotalSize(), 0);
  EXPECT_EQ(ZQIStreamRes(5, "").TotalSize(), 0);
  // -1 asks for the whole resource; -3 is no valid chunk size and leaves the stream empty.
  EXPECT_EQ(ZQIStreamRes(5, "ASEQ", nullptr, -3).TotalSize(), 0);
}
