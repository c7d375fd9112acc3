#pragma once
// Resource files and folders for the tests of streams, resource files and the
// file cache: files are written into a temporary folder that stands for drive
// D, and the process-wide state of those modules is cleared after each test.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/rsc/ne_writer.h"

std::vector<uint8_t> BytesOf(std::string_view text);
// A resource of a type given by name (standard names become numbers) and a numbered id.
rsc::NEResource Resource(std::string_view type, uint16_t id, std::string_view data);
// `count` bytes that differ from position to position.
std::string Pattern(size_t count, unsigned seed = 0);

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the folder; returns its engine path "D:\<name>".
  std::string WriteFile(const std::string& name, std::string_view contents) const;
  std::string WriteResourceFile(const std::string& name, const std::vector<rsc::NEResource>& resources,
                                const rsc::NEWriterOptions& options = {}) const;
  // The bytes of a file below the folder.
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  void PatchWord(const std::string& name, size_t offset, uint16_t value) const;

  TempFolder folder_;
};
