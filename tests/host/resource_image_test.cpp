/*
 * Reads the resources embedded in the program, then cuts them short at every length to check that
 * parsing stays within the bytes it was given.
 */
#include <gtest/gtest.h>

#include "host/resource_image.h"
#include "resources/program_resources.h"

TEST(ResourceImageTest, ReadsTheProgramsVersionStrings) {
  // The lookups below read the installed image, so this has to come first.
  host::InstallProgramResources(EmbeddedProgramResources());
  EXPECT_EQ(host::ProgramVersionString("ProductName"), "Quorvane 6th Grade");
  EXPECT_EQ(host::ProgramVersionString("productversion"), "1.0");
  EXPECT_EQ(host::ProgramVersionString("NoSuchKey"), std::nullopt);
  const auto* version =
      host::ProgramResources().Find(host::ResourceName::Number(host::kResVersion), host::ResourceName::Number(1));
  ASSERT_NE(version, nullptr);
  // The block holds its strings under 040904E4, so another table's key finds nothing.
  EXPECT_EQ(host::QueryVersionString(version->data, "041604E4", "ProductName"), std::nullopt);
}

TEST(ResourceImageTest, TruncatedImagesKeepOnlyTheirSoundEntries) {
  auto image = EmbeddedProgramResources();
  host::ResourceImage whole;
  ASSERT_TRUE(whole.Load(image));
  size_t complete = whole.Entries().size();
  for (size_t cut = 0; cut < image.size(); ++cut) {
    host::ResourceImage partial;
    // The result is ignored, because a cut image may still yield some entries.
    partial.Load(image.first(cut));
    ASSERT_LE(partial.Entries().size(), complete);
    for (const auto& entry : partial.Entries()) {
      // Entries point into the caller's bytes rather than at copies, so their addresses can be
      // checked against the cut.
      ASSERT_GE(entry.data.data(), image.data());
      ASSERT_LE(entry.data.data() + entry.data.size(), image.data() + cut);
    }
  }
}

TEST(ResourceImageTest, VersionBlockWalkStaysInsideTheBlock) {
  const auto* version = [] {
    // Static, so that the entry returned outlives the lambda.
    static host::ResourceImage image;
    image.Load(EmbeddedProgramResources());
    return image.Find(host::ResourceName::Number(host::kResVersion), host::ResourceName::Number(1));
  }();
  ASSERT_NE(version, nullptr);
  for (size_t cut = 0; cut < version->data.size(); ++cut) {
    auto value = host::QueryVersionString(version->data.first(cut), "040904E4", "ProductVersion");
    if (value) {
      EXPECT_EQ(*value, "1.0");
    }
  }
}
