#include "game/base/text_resource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/file_cache.h"
#include "engine/platform/resource_registry.h"
#include "game/base/resource_folders.h"
#include "tests/game/game_fixture.h"
#include "tests/support/lend_service.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class TextResourceTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    CreateFileCacheLock();
    LendService(&ZQServices::load_resource, OpenResourceStream);
  }
  void TearDown() override {
    GameFolderTest::TearDown();
    DeleteFileCacheLock();
  }
};

// Each resource is padded with zeros to the file's unit of 16 bytes, which
// the resource's length counts; the text is what comes before the padding.
TEST_F(TextResourceTest, ATextEndsAtItsFirstZeroOrItsResourcesEnd) {
  struct Case {
    uint16_t id;
    std::string stored;
    std::optional<std::string> read;
  };
  const std::vector<Case> cases = {
      {1, "sixteen letters!", "sixteen letters!"},  // fills its unit: no zero follows
      {2, "curto", "curto"},                        // padding zeros follow
      {3, "dezessete letras!", "dezessete letras!"},
      {4, "linha 1\r\nlinha 2\r\n", "linha 1\r\nlinha 2\r\n"},
      {5, std::string("antes\0depois", 12), "antes"},
      {6, std::string(32, '\0'), ""},
      {7, "Voc\x88 acertou.", "Voc\x88 acertou."},  // Mac Roman bytes stay as they are
      {99, "", std::nullopt},                       // no such resource
  };
  std::vector<rsc::NEResource> resources;
  for (const Case& c : cases) {
    if (c.read) resources.push_back(GameResource("TEXT", c.id, Bytes(c.stored)));
  }
  // A resource after the texts, so that reading past one would find more letters.
  resources.push_back(GameResource("TEXT", 100, Bytes("XXXXXXXXXXXXXXXX")));
  WriteResourceFile("Data/RSC/texts.rsc", resources);
  ASSERT_TRUE(SetUpResourceFolders());
  for (const Case& c : cases) EXPECT_EQ(ReadTextResource(static_cast<int16_t>(c.id)), c.read) << c.id;
}

TEST_F(TextResourceTest, WithoutTheLoaderEveryTextIsMissing) {
  WriteResourceFile("Data/RSC/texts.rsc", {GameResource("TEXT", 1, Bytes("x"))});
  ASSERT_TRUE(SetUpResourceFolders());
  ResetServices();
  EXPECT_EQ(ReadTextResource(1), std::nullopt);
}

TEST(TextResourceBytes, StopAtTheFirstZero) {
  const uint8_t filled[] = {'a', 'b', 'c'};
  const uint8_t padded[] = {'a', 0, 'c', 0};
  EXPECT_EQ(TextFromResourceBytes(filled), "abc");
  EXPECT_EQ(TextFromResourceBytes(padded), "a");
  EXPECT_EQ(TextFromResourceBytes({}), "");
}

}  // namespace
